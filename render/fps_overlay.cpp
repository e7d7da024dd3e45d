#include "fps_overlay.h"

#include "bitmap_font.h"
#include "gl.h"

#include <algorithm>

namespace FpsOverlay {
namespace {

constexpr int Margin = 8;   // from the window's corner to the box
constexpr int Padding = 4;  // from the box's edge to the text

} // namespace

Box boxFor(const std::vector<std::string> &lines)
{
    Box box;
    box.x = Margin;
    box.y = Margin;
    int textWidth = 0;
    for (const std::string &line : lines)
        textWidth = std::max(textWidth, BitmapFont::textWidth(line));
    const int textHeight = lines.empty() ? 0
        : static_cast<int>(lines.size() - 1) * BitmapFont::LineHeight + BitmapFont::GlyphHeight;
    box.width = textWidth + 2 * Padding;
    box.height = textHeight + 2 * Padding;
    return box;
}

void draw(int width, int height, const std::vector<std::string> &lines)
{
    if (lines.empty() || width <= 0 || height <= 0)
        return;
    const Box box = boxFor(lines);

    glPushAttrib(GL_CURRENT_BIT | GL_ENABLE_BIT | GL_TRANSFORM_BIT | GL_VIEWPORT_BIT | GL_COLOR_BUFFER_BIT
                 | GL_POLYGON_BIT);
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0.0, double(width), 0.0, double(height), -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();

    glViewport(0, 0, width, height);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glDisable(GL_POLYGON_SMOOTH);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_LSB_FIRST, GL_FALSE);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);

    glColor3f(0, 0, 0);
    glRecti(box.x, box.y, box.x + box.width, box.y + box.height);

    // First line at the top of the box. A raster position outside the window is invalid and
    // draws nothing, which is right for a window too small for the text.
    glColor3f(1, 1, 1);
    int lineY = box.y + box.height - Padding - BitmapFont::GlyphHeight;
    for (const std::string &line : lines) {
        glRasterPos2i(box.x + Padding, lineY);
        BitmapFont::drawLine(line);
        lineY -= BitmapFont::LineHeight;
    }

    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glPopClientAttrib();
    glPopAttrib();
}

} // namespace FpsOverlay
