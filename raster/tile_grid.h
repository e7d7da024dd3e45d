#ifndef ORRERY_RASTER_TILE_GRID_H
#define ORRERY_RASTER_TILE_GRID_H

#include "pixel_rect.h"

#include <cstdint>
#include <vector>

// The tiles of an image that a frame changes. A tile is redrawn whole, so what a frame draws
// into it does not depend on what was there before.
class TileGrid
{
public:
    static constexpr int Size = 16;

    TileGrid() = default;
    TileGrid(int width, int height);

    int width() const { return imageWidth; }
    int height() const { return imageHeight; }

    void mark(const PixelRect &rect);  // every tile rect touches, within the image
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

    int columns = 0;
    int rows = 0;

private:
    int imageWidth = 0;
    int imageHeight = 0;
    std::vector<std::uint8_t> tiles;
};

#endif
