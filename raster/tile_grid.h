#ifndef ORRERY_RASTER_TILE_GRID_H
#define ORRERY_RASTER_TILE_GRID_H

#include "pixel_rect.h"

#include <cstdint>
#include <cstring>
#include <vector>

// The tiles of an image that a frame changes. A tile is redrawn whole, so what a frame draws
// into it does not depend on what was there before.
class TileGrid
{
public:
    // Small enough that a moving outline's ring, not its whole box, is what changes.
    static constexpr int Size = 8;

    TileGrid() = default;
    TileGrid(int width, int height);

    int width() const { return imageWidth; }
    int height() const { return imageHeight; }

    void mark(const PixelRect &rect);  // every tile rect touches, within the image
    void markTile(int column, int row)  // nothing outside the image
    {
        if (column >= 0 && row >= 0 && column < columns && row < rows)
            tiles[static_cast<size_t>(row) * columns + column] = 1;
    }
    void markAll();
    void clear();
    void add(const TileGrid &other);   // of the same size

    bool marked(int column, int row) const { return tiles[static_cast<size_t>(row) * columns + column] != 0; }
    bool anyMarked(const PixelRect &rect) const;
    bool empty() const;
    // The tile's pixels, cut to the image.
    PixelRect tile(int column, int row) const;
    // The tiles' columns and rows that rect touches, within the image (empty when it touches none).
    PixelRect tilesTouched(const PixelRect &rect) const;

    // The marked tiles as few rectangles: runs along each row of tiles, joined with the run
    // below when it spans the same columns.
    std::vector<PixelRect> rectangles() const;

    // Calls draw(clip) for the parts of rect in marked tiles: once for rect when all the tiles it
    // touches are marked, else once for each marked one.
    template <typename Draw>
    void forMarkedParts(const PixelRect &rect, Draw draw) const
    {
        const PixelRect touched = tilesTouched(rect);
        bool all = !touched.empty();
        for (int row = touched.y0; all && row < touched.y1; ++row) {
            for (int column = touched.x0; all && column < touched.x1; ++column)
                all = marked(column, row);
        }
        if (all) {
            draw(rect);
            return;
        }
        for (int row = touched.y0; row < touched.y1; ++row) {
            for (int column = touched.x0; column < touched.x1; ++column) {
                if (marked(column, row))
                    draw(rect.intersected(tile(column, row)));
            }
        }
    }

    // Calls f(rect) for each run of marked tiles along a row of tiles, in pixels.
    template <typename F>
    void forEachRun(F f) const
    {
        for (int row = 0; row < rows; ++row) {
            const std::uint8_t *marks = &tiles[static_cast<size_t>(row) * columns];
            for (int column = nextMarked(marks, 0); column < columns; column = nextMarked(marks, column)) {
                const int start = column;
                column = nextUnmarked(marks, column);
                f(PixelRect{ start * Size, row * Size, column * Size, (row + 1) * Size }.intersected(
                    { 0, 0, imageWidth, imageHeight }));
            }
        }
    }

    int columns = 0;
    int rows = 0;

private:
    // The first marked (unmarked) tile of a row at or after column, or columns; most of a row is
    // unmarked, so it looks at eight tiles at a time.
    int nextMarked(const std::uint8_t *marks, int column) const
    {
        for (std::uint64_t eight; column + 8 <= columns; column += 8) {
            std::memcpy(&eight, marks + column, 8);
            if (eight != 0)
                break;
        }
        while (column < columns && !marks[column])
            ++column;
        return column;
    }
    int nextUnmarked(const std::uint8_t *marks, int column) const
    {
        while (column < columns && marks[column])
            ++column;
        return column;
    }

    int imageWidth = 0;
    int imageHeight = 0;
    std::vector<std::uint8_t> tiles;
};

#endif
