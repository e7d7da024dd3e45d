#include "tile_grid.h"

#include <algorithm>

TileGrid::TileGrid(int width, int height)
    : columns((width + Size - 1) / Size), rows((height + Size - 1) / Size), imageWidth(width), imageHeight(height),
      tiles(static_cast<size_t>(columns) * rows, 0)
{
}

PixelRect TileGrid::tilesTouched(const PixelRect &rect) const
{
    const PixelRect inside = rect.intersected({ 0, 0, imageWidth, imageHeight });
    if (inside.empty())
        return {};
    return { inside.x0 / Size, inside.y0 / Size, (inside.x1 - 1) / Size + 1, (inside.y1 - 1) / Size + 1 };
}

void TileGrid::mark(const PixelRect &rect)
{
    const PixelRect t = tilesTouched(rect);
    for (int row = t.y0; row < t.y1; ++row)
        std::fill_n(tiles.begin() + static_cast<long>(row) * columns + t.x0, t.width(), 1);
}

void TileGrid::markAll()
{
    std::fill(tiles.begin(), tiles.end(), 1);
}

void TileGrid::clear()
{
    std::fill(tiles.begin(), tiles.end(), 0);
}

void TileGrid::add(const TileGrid &other)
{
    const size_t count = std::min(tiles.size(), other.tiles.size());
    std::uint8_t *to = tiles.data();
    const std::uint8_t *from = other.tiles.data();
    for (size_t i = 0; i < count; ++i)
        to[i] |= from[i];
}

bool TileGrid::anyMarked(const PixelRect &rect) const
{
    const PixelRect t = tilesTouched(rect);
    for (int row = t.y0; row < t.y1; ++row) {
        for (int column = t.x0; column < t.x1; ++column) {
            if (marked(column, row))
                return true;
        }
    }
    return false;
}

bool TileGrid::empty() const
{
    return std::find(tiles.begin(), tiles.end(), 1) == tiles.end();
}

PixelRect TileGrid::tile(int column, int row) const
{
    return PixelRect{ column * Size, row * Size, (column + 1) * Size, (row + 1) * Size }.intersected(
        { 0, 0, imageWidth, imageHeight });
}

std::vector<PixelRect> TileGrid::rectangles() const
{
    std::vector<PixelRect> done;
    std::vector<PixelRect> open;  // runs of the row above, in tiles, that may still grow down
    for (int row = 0; row < rows; ++row) {
        std::vector<PixelRect> runs;
        const std::uint8_t *marks = &tiles[static_cast<size_t>(row) * columns];
        for (int column = nextMarked(marks, 0); column < columns; column = nextMarked(marks, column)) {
            const int start = column;
            column = nextUnmarked(marks, column);
            runs.push_back({ start, row, column, row + 1 });
        }
        std::vector<PixelRect> next;
        for (PixelRect run : runs) {
            auto above = std::find_if(open.begin(), open.end(),
                                      [&run](const PixelRect &r) { return r.x0 == run.x0 && r.x1 == run.x1; });
            if (above != open.end()) {
                run.y0 = above->y0;
                open.erase(above);
            }
            next.push_back(run);
        }
        done.insert(done.end(), open.begin(), open.end());
        open = next;
    }
    done.insert(done.end(), open.begin(), open.end());
    for (PixelRect &r : done)
        r = PixelRect{ r.x0 * Size, r.y0 * Size, r.x1 * Size, r.y1 * Size }.intersected({ 0, 0, imageWidth, imageHeight });
    return done;
}

std::vector<PixelRect> TileGrid::boxes() const
{
    struct Run
    {
        PixelRect tiles;  // in tile units
        int parent;       // union-find: the run that stands for its group
    };
    std::vector<Run> runs;
    auto find = [&runs](int i) {
        while (runs[i].parent != i)
            i = runs[i].parent = runs[runs[i].parent].parent;
        return i;
    };
    size_t previousRowStart = 0;
    for (int row = 0; row < rows; ++row) {
        const size_t rowStart = runs.size();
        size_t above = previousRowStart;
        const std::uint8_t *marks = &tiles[static_cast<size_t>(row) * columns];
        for (int column = nextMarked(marks, 0); column < columns; column = nextMarked(marks, column)) {
            const int start = column;
            column = nextUnmarked(marks, column);
            const int self = static_cast<int>(runs.size());
            runs.push_back({ { start, row, column, row + 1 }, self });
            // Joined with every run of the row above that it touches, corners included; those
            // lie in order along the row, so the search goes on from where the last one stopped.
            while (above < rowStart && runs[above].tiles.x1 < start)
                ++above;
            for (size_t other = above; other < rowStart && runs[other].tiles.x0 <= column; ++other)
                runs[find(self)].parent = find(static_cast<int>(other));
        }
        previousRowStart = rowStart;
    }
    struct Group
    {
        PixelRect box;
        long tiles = 0;
        bool seen = false;
    };
    std::vector<Group> groups(runs.size());
    for (size_t i = 0; i < runs.size(); ++i) {
        Group &group = groups[static_cast<size_t>(find(static_cast<int>(i)))];
        const PixelRect &run = runs[i].tiles;
        group.box = group.seen ? PixelRect{ std::min(group.box.x0, run.x0), std::min(group.box.y0, run.y0),
                                            std::max(group.box.x1, run.x1), std::max(group.box.y1, run.y1) }
                               : run;
        group.tiles += run.width();
        group.seen = true;
    }
    const PixelRect image{ 0, 0, imageWidth, imageHeight };
    auto inPixels = [&image](const PixelRect &t) {
        return PixelRect{ t.x0 * Size, t.y0 * Size, t.x1 * Size, t.y1 * Size }.intersected(image);
    };
    std::vector<PixelRect> found;
    for (size_t i = 0; i < runs.size(); ++i) {
        const Group &group = groups[static_cast<size_t>(find(static_cast<int>(i)))];
        const bool sparse = static_cast<long>(group.box.width()) * group.box.height() > 4 * group.tiles;
        if (sparse)
            found.push_back(inPixels(runs[i].tiles));
        else if (static_cast<int>(i) == find(static_cast<int>(i)))
            found.push_back(inPixels(group.box));
    }
    return found;
}
