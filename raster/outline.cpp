#include "outline.h"

#include "unit_circle.h"

#include <cmath>
#include <map>
#include <memory>

Outline::Outline(float radius) : radius(radius)
{
    const float width = radius * 0.1f;
    reach = 0;
    for (const auto &loop : unitCircleLoops()) {
        for (size_t i = 0; i < loop.size(); ++i) {
            const UnitCircleVertex &a = loop[i];
            const UnitCircleVertex &b = loop[(i + 1) % loop.size()];
            Edge edge;
            edge.x0 = radius * a.x;
            edge.y0 = radius * a.y;
            edge.x1 = radius * b.x;
            edge.y1 = radius * b.y;
            edge.segment = SmoothSegment(edge.x0, -edge.y0, edge.x1, -edge.y1, width);
            const PixelRect box = edge.segment.bounds();
            reach = std::fmax(reach, std::fmax(std::fmax(-box.x0, box.x1), std::fmax(-box.y0, box.y1)));
            // A centre anywhere within its pixel moves the box by a pixel at most.
            footprint.push_back({ box.x0, box.y0, box.x1 + 1, box.y1 + 1 });
            edges.push_back(edge);
        }
    }
}

const Outline &Outline::ofRadius(float radius)
{
    static std::map<float, std::unique_ptr<Outline>> made;
    std::unique_ptr<Outline> &outline = made[radius];
    if (!outline)
        outline.reset(new Outline(radius));
    return *outline;
}

PixelRect Outline::bounds(float x, float y, int height) const
{
    // A pixel more all round, so that float rounding at the edges of a segment's box cannot
    // reach beyond it.
    const int r = static_cast<int>(std::ceil(reach)) + 1;
    const int cx = static_cast<int>(std::floor(x));
    const int cy = static_cast<int>(std::floor(height - y));
    return { cx - r, cy - r, cx + r + 1, cy + r + 1 };
}

// The segments of a body at (x, y) in an image of width x height, in image coordinates. The
// renderer leaves out a segment whose two ends lie beyond one edge of the window, but draws one
// that crosses an edge whole, so its smoothing reaches in from beyond.
template <typename Visit>
void Outline::forEachShownSegment(float x, float y, int width, int height, Visit visit) const
{
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    for (const Edge &edge : edges) {
        const float x0 = x + edge.x0, x1 = x + edge.x1;
        const float y0 = y + edge.y0, y1 = y + edge.y1;
        if ((x0 < 0 && x1 < 0) || (x0 > w && x1 > w) || (y0 < 0 && y1 < 0) || (y0 > h && y1 > h))
            continue;
        visit(edge.segment.movedBy(x, h - y));
    }
}

void Outline::markTiles(TileGrid &tiles, float x, float y) const
{
    constexpr int Size = TileGrid::Size;
    const int cx = static_cast<int>(std::floor(x));
    const int cy = static_cast<int>(std::floor(static_cast<float>(tiles.height()) - y));
    // Floor division by the tile size, which also holds for a centre beyond the top or left edge.
    const int column = cx >= 0 ? cx / Size : -((Size - 1 - cx) / Size);
    const int row = cy >= 0 ? cy / Size : -((Size - 1 - cy) / Size);
    const int placeX = cx - column * Size;
    const int placeY = cy - row * Size;
    if (tilesByPlace.empty())
        tilesByPlace.resize(Size * Size);
    std::vector<std::pair<int, int>> &offsets = tilesByPlace[static_cast<size_t>(placeY * Size + placeX)];
    if (offsets.empty()) {
        // The footprint placed in a grid whose tile (0, 0) holds the centre's pixel at its place.
        const int span = static_cast<int>(std::ceil(reach)) / Size + 3;
        TileGrid grid(2 * span * Size, 2 * span * Size);
        for (const PixelRect &box : footprint) {
            const int shift = span * Size;
            grid.mark({ box.x0 + placeX + shift, box.y0 + placeY + shift, box.x1 + placeX + shift, box.y1 + placeY + shift });
        }
        for (int r = 0; r < grid.rows; ++r) {
            for (int k = 0; k < grid.columns; ++k) {
                if (grid.marked(k, r))
                    offsets.emplace_back(k - span, r - span);
            }
        }
    }
    for (const auto &offset : offsets)
        tiles.markTile(column + offset.first, row + offset.second);
}

void Outline::draw(GreyImage &image, const TileGrid &tiles, float x, float y, bool whole) const
{
    if (whole) {
        // In one call: every segment, in order.
        shown.clear();
        forEachShownSegment(x, y, image.width, image.height,
                            [&](const SmoothSegment &segment) { shown.push_back(segment); });
        drawSmoothSegments(image, shown.data(), static_cast<int>(shown.size()));
        return;
    }
    forEachShownSegment(x, y, image.width, image.height, [&](const SmoothSegment &segment) {
        tiles.forMarkedParts(segment.bounds(),
                             [&](const PixelRect &clip) { drawSmoothSegment(image, clip, segment); });
    });
}
