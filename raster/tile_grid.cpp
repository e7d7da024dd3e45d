/*
 * Keeps one byte for each tile, row after row, 0 or 1. Pixel rectangles become half-open ranges of
 * tiles through tilesTouched, which marking and asking share; on the way back they are multiplied
 * by Size and cut to the image, as the last column and row may be partial.
 */
#include "tile_grid.h"

#include <algorithm>

// Rounds up, so a width of 20 gives (20 + 7) / 8 = 3 columns, the last 4 pixels wide.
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
    // x1 and y1 are exclusive, so the last pixel is one before: x from 5 to 16 touches tiles 0 and
    // 1, and (16 - 1) / 8 + 1 = 2 ends the range there.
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
    // Or keeps each mark at 0 or 1, which empty() relies on when it looks for a 1.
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
        // A run with the same columns as an open rectangle takes over its top and so grows it:
        // columns 2 to 5 in rows 0 and 1, then 2 to 6 in row 2, give two rectangles.
        for (PixelRect run : runs) {
            auto above = std::find_if(open.begin(), open.end(),
                                      [&run](const PixelRect &r) { return r.x0 == run.x0 && r.x1 == run.x1; });
            if (above != open.end()) {
                run.y0 = above->y0;
                open.erase(above);
            }
            next.push_back(run);
        }
        // What is still open found no match in this row and cannot grow further.
        done.insert(done.end(), open.begin(), open.end());
        open = next;
    }
    done.insert(done.end(), open.begin(), open.end());
    for (PixelRect &r : done)
        r = PixelRect{ r.x0 * Size, r.y0 * Size, r.x1 * Size, r.y1 * Size }.intersected({ 0, 0, imageWidth, imageHeight });
    return done;
}
