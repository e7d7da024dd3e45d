/*
 * Lays lines of text out in a box held to the picture's bottom-left corner and paints the part of
 * it within a clip. Measuring and painting both go through boxFor, so the area a caller marks as
 * changed is the one the text is drawn in.
 */
#include "text_box.h"

#include "bitmap_font.h"

#include <algorithm>
#include <cstring>

namespace TextBox {
namespace {

constexpr int Margin = 8;   // from the picture's corner to the box
constexpr int Padding = 4;  // from the box's edge to the text

} // namespace

PixelRect boxFor(const std::vector<std::string> &lines, int height)
{
    if (lines.empty())
        return {};
    int textWidth = 0;
    for (const std::string &line : lines)
        textWidth = std::max(textWidth, BitmapFont::textWidth(line));
    // The last line adds only its glyphs' height, not a whole line step. The early return for no
    // lines keeps size() - 1 from wrapping round.
    const int textHeight = static_cast<int>(lines.size() - 1) * BitmapFont::LineHeight + BitmapFont::GlyphHeight;
    const int bottom = height - Margin;
    return { Margin, bottom - textHeight - 2 * Padding, Margin + textWidth + 2 * Padding, bottom };
}

void draw(GreyImage &image, const PixelRect &clip, const std::vector<std::string> &lines)
{
    const PixelRect box = boxFor(lines, image.height);
    const PixelRect area = box.intersected(clip).intersected({ 0, 0, image.width, image.height });
    if (area.empty())
        return;
    for (int y = area.y0; y < area.y1; ++y)
        std::memset(image.row(y) + area.x0, 0, static_cast<size_t>(area.width()));
    // The first line at the top of the box.
    for (size_t i = 0; i < lines.size(); ++i) {
        const int top = box.y0 + Padding + static_cast<int>(i) * BitmapFont::LineHeight;
        for (size_t k = 0; k < lines[i].size(); ++k) {
            const int left = box.x0 + Padding + static_cast<int>(k) * BitmapFont::Advance;
            // Only the loop's range is cut to the area; left and top stay whole, so x - left and y
            // - top are still the glyph's own coordinates when the clip starts in its middle.
            const PixelRect glyph = PixelRect{ left, top, left + BitmapFont::GlyphWidth, top + BitmapFont::GlyphHeight }
                                        .intersected(area);
            for (int y = glyph.y0; y < glyph.y1; ++y) {
                for (int x = glyph.x0; x < glyph.x1; ++x) {
                    if (BitmapFont::lit(lines[i][k], x - left, y - top))
                        image.row(y)[x] = 255;
                }
            }
        }
    }
}

} // namespace TextBox
