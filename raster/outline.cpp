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

void Outline::draw(GreyImage &image, const PixelRect &clip, float x, float y) const
{
    const float width = static_cast<float>(image.width);
    const float height = static_cast<float>(image.height);
    for (const Edge &edge : edges) {
        // The renderer leaves out a segment whose two ends lie beyond one edge of the window, but
        // draws one that crosses an edge whole, so its smoothing reaches in from beyond.
        const float x0 = x + edge.x0, x1 = x + edge.x1;
        const float y0 = y + edge.y0, y1 = y + edge.y1;
        if ((x0 < 0 && x1 < 0) || (x0 > width && x1 > width) || (y0 < 0 && y1 < 0) || (y0 > height && y1 > height))
            continue;
        drawSmoothSegment(image, clip, edge.segment.movedBy(x, height - y));
    }
}
