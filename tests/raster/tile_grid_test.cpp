/*
 * Checks that the two ways TileGrid reports its marked tiles, merged rectangles and runs, agree
 * with asking for each tile in turn. Everything is expanded to sets of pixels, so the shapes may
 * be cut up in different ways and still compare equal. A table of marking patterns drives the main
 * test, and a shorter one covers combining and clearing grids.
 */
#include "tile_grid.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <utility>

namespace {

using Pixels = std::set<std::pair<int, int>>;

Pixels pixelsOf(const std::vector<PixelRect> &rects)
{
    // The set swallows pixels that two rectangles share; area() below counts them twice, which is
    // how an overlap shows.
    Pixels pixels;
    for (const PixelRect &r : rects) {
        for (int y = r.y0; y < r.y1; ++y) {
            for (int x = r.x0; x < r.x1; ++x)
                pixels.insert({ x, y });
        }
    }
    return pixels;
}

Pixels pixelsOfMarkedTiles(const TileGrid &grid)
{
    Pixels pixels;
    for (int row = 0; row < grid.rows; ++row) {
        for (int column = 0; column < grid.columns; ++column) {
            if (grid.marked(column, row))
                pixels.merge(pixelsOf({ grid.tile(column, row) }));
        }
    }
    return pixels;
}

long area(const std::vector<PixelRect> &rects)
{
    long sum = 0;
    for (const PixelRect &r : rects)
        sum += static_cast<long>(r.width()) * r.height();
    return sum;
}

} // namespace

// What the grids below are marked with: a ring like a moving outline's, a diagonal chain, tiles
// cut by the image's edges, all, none.
struct GridCase
{
    const char *name;
    int width;
    int height;
    std::function<void(TileGrid &)> mark;
};

const GridCase gridCases[] = {
    { "none", 100, 60, [](TileGrid &) {} },
    { "all, edge tiles cut", 100, 60, [](TileGrid &g) { g.markAll(); } },
    { "one pixel", 100, 60, [](TileGrid &g) { g.mark({ 37, 21, 38, 22 }); } },
    { "beyond the edges", 100, 60, [](TileGrid &g) { g.mark({ -20, -20, 5, 5 }); g.mark({ 95, 55, 200, 200 }); } },
    { "ring", 200, 200,
      [](TileGrid &g) {
          // The four bars share their corners, so some tiles are marked twice.
          g.mark({ 50, 50, 110, 58 });
          g.mark({ 50, 102, 110, 110 });
          g.mark({ 50, 50, 58, 110 });
          g.mark({ 102, 50, 110, 110 });
      } },
    { "diagonal chain", 200, 200,
      [](TileGrid &g) {
          // The marks run from (0, 0) to (152, 152) in steps of 8 both ways.
          for (int i = 0; i < 20; ++i)
              g.mark({ 8 * i, 8 * i, 8 * i + 1, 8 * i + 1 });
      } },
};

TEST(TileGrid, RectanglesAndRunsCoverTheMarkedTilesAndNothingElseOnce)
{
    for (const GridCase &c : gridCases) {
        TileGrid grid(c.width, c.height);
        c.mark(grid);
        const Pixels marked = pixelsOfMarkedTiles(grid);
        const auto rectangles = grid.rectangles();
        EXPECT_EQ(pixelsOf(rectangles), marked) << c.name;
        // Two rectangles sharing one pixel would give an area one larger than the set's size, even
        // though the pixel sets above still match.
        EXPECT_EQ(area(rectangles), static_cast<long>(marked.size())) << c.name << ": rectangles overlap";
        long runs = 0;
        Pixels runPixels;
        grid.forEachRun([&](const PixelRect &run) {
            ++runs;
            runPixels.merge(pixelsOf({ run }));
        });
        EXPECT_EQ(runPixels, marked) << c.name;
        // Rectangles may join runs but must not come out more numerous than them.
        EXPECT_GE(runs, static_cast<long>(rectangles.size())) << c.name;

        EXPECT_EQ(grid.empty(), marked.empty()) << c.name;
    }
}

TEST(TileGrid, AddAndClear)
{
    TileGrid a(64, 64), b(64, 64);
    a.mark({ 0, 0, 1, 1 });
    b.mark({ 63, 63, 64, 64 });
    a.add(b);
    EXPECT_TRUE(a.marked(0, 0));
    EXPECT_TRUE(a.marked(a.columns - 1, a.rows - 1));
    // The queried rectangle reaches past the 64-pixel edge and must still find the corner tile
    // that came from b.
    EXPECT_TRUE(a.anyMarked({ 60, 60, 70, 70 }));
    EXPECT_FALSE(a.anyMarked({ 20, 20, 30, 30 }));
    a.clear();
    EXPECT_TRUE(a.empty());
}
