#ifndef ORRERY_RASTER_BITMAP_FONT_H
#define ORRERY_RASTER_BITMAP_FONT_H

#include <string>

// A tiny built-in font for status text (no font files, no X fonts). Glyphs are 5 x 7 dots, each
// dot Scale x Scale pixels; it knows the digits, space, '-', '.', '%', ':' and the letters a-z;
// anything else draws as a box.
namespace BitmapFont {

constexpr int Scale = 2;
constexpr int GlyphWidth = 5 * Scale;
constexpr int GlyphHeight = 7 * Scale;
constexpr int Advance = 6 * Scale;      // one dot column between glyphs
constexpr int LineHeight = 9 * Scale;   // two dot rows between lines

int textWidth(const std::string &line);

// Whether pixel (x, y) of the glyph for c is lit, x from the left and y from the top, both within
// GlyphWidth x GlyphHeight.
bool lit(char c, int x, int y);

} // namespace BitmapFont

#endif
