#ifndef ORRERY_BITMAP_FONT_H
#define ORRERY_BITMAP_FONT_H

#include <string>

// A tiny built-in font for status text, drawn with glBitmap (OpenGL 1.1, no font files, no X
// fonts). Glyphs are 5 x 7 dots, each dot Scale x Scale pixels; it knows the digits, space,
// '-', '.', '%', ':' and the letters a-z; anything else draws as a box.
namespace BitmapFont {

constexpr int Scale = 2;
constexpr int GlyphWidth = 5 * Scale;
constexpr int GlyphHeight = 7 * Scale;
constexpr int Advance = 6 * Scale;      // one dot column between glyphs
constexpr int LineHeight = 9 * Scale;   // two dot rows between lines

int textWidth(const std::string &line);

// Draws one line from the current raster position, which must be valid (glRasterPos inside the
// viewport); expects GL_UNPACK_ALIGNMENT 1 and the colour set by the caller.
void drawLine(const std::string &line);

} // namespace BitmapFont

#endif
