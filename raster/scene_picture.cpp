#include "scene_picture.h"

#include "body.h"
#include "dot.h"
#include "outline.h"
#include "satellite.h"
#include "scene.h"
#include "text_box.h"

#include <cmath>
#include <cstring>

namespace {

// Where the OpenGL build puts a satellite's dot: in orbit, rotated about the body's centre by
// its angle (in float, as glRotatef makes the matrix) and moved out by the orbit's radius.
void dotCentre(const Satellite &satellite, float &x, float &y)
{
    const Body *body = satellite.orbitBody;
    if (!body) {
        x = satellite.x;
        y = satellite.y;
        return;
    }
    const float orbit = body->radius + 10.0f;
    const double radians = satellite.angle * M_PI / 180.0;
    x = std::cos(static_cast<float>(radians)) * orbit + body->x;
    y = std::sin(static_cast<float>(radians)) * orbit + body->y;
}

void fill(GreyImage &image, const PixelRect &rect, std::uint8_t level)
{
    for (int y = rect.y0; y < rect.y1; ++y)
        std::memset(image.row(y) + rect.x0, level, static_cast<size_t>(rect.width()));
}

// A run of tiles is a few times eight pixels wide: eight at a time, without a call for each row.
void clearRun(GreyImage &image, const PixelRect &run)
{
    const int words = run.width() / 8;
    for (int y = run.y0; y < run.y1; ++y) {
        std::uint8_t *row = image.row(y) + run.x0;
        for (int i = 0; i < words; ++i)
            std::memset(row + 8 * i, 0, 8);
        std::memset(row + 8 * words, 0, static_cast<size_t>(run.width() - 8 * words));
    }
}

void copyRun(GreyImage &to, const GreyImage &from, const PixelRect &run)
{
    const int words = run.width() / 8;
    for (int y = run.y0; y < run.y1; ++y) {
        std::uint8_t *out = to.row(y) + run.x0;
        const std::uint8_t *in = from.row(y) + run.x0;
        for (int i = 0; i < words; ++i)
            std::memcpy(out + 8 * i, in + 8 * i, 8);
        std::memcpy(out + 8 * words, in + 8 * words, static_cast<size_t>(run.width() - 8 * words));
    }
}

} // namespace

ScenePicture::ScenePicture(int width, int height)
    : outlines(width, height), picture(width, height), outlinesChanged(width, height), pictureChanged(width, height)
{
}

void ScenePicture::redrawAll()
{
    whole = true;
}

void ScenePicture::draw(const Scene &scene, const std::vector<std::string> &lines)
{
    outlinesChanged.clear();
    pictureChanged.clear();
    if (whole) {
        outlinesChanged.markAll();
        pictureChanged.markAll();
        whole = false;
    }
    findMovedBodies(scene);
    redrawOutlines(scene);
    pictureChanged.add(outlinesChanged);
    findMovedDots(scene);
    findChangedText(lines);
    compose();
}

// An outline's pixels depend on its exact position: any move redraws where it was and where it is.
void ScenePicture::findMovedBodies(const Scene &scene)
{
    const int count = scene.bodies.count();
    moved.assign(static_cast<size_t>(count), false);
    for (int i = count; i < static_cast<int>(drawnBodies.size()); ++i)
        drawnBodies[i].outline->markTiles(outlinesChanged, drawnBodies[i].x, drawnBodies[i].y);
    drawnBodies.resize(static_cast<size_t>(count), DrawnBody{ NAN, NAN, NAN, {}, nullptr });
    for (int i = 0; i < count; ++i) {
        const Body &body = *scene.bodies.at(i);
        DrawnBody &drawn = drawnBodies[i];
        if (drawn.x == body.x && drawn.y == body.y && drawn.radius == body.radius)
            continue;
        if (drawn.outline)
            drawn.outline->markTiles(outlinesChanged, drawn.x, drawn.y);
        const Outline &outline =
            drawn.outline && drawn.radius == body.radius ? *drawn.outline : Outline::ofRadius(body.radius);
        drawn = { body.x, body.y, body.radius, outline.bounds(body.x, body.y, outlines.height), &outline };
        outline.markTiles(outlinesChanged, body.x, body.y);
        moved[i] = true;
    }
}

// Blending makes a pixel depend on every outline over it, in order: a changed tile is cleared and
// gets all of them again.
void ScenePicture::redrawOutlines(const Scene &scene)
{
    outlinesChanged.forEachRun([this](const PixelRect &run) { clearRun(outlines, run); });
    for (int i = 0; i < scene.bodies.count(); ++i) {
        const Body &body = *scene.bodies.at(i);
        // A moved outline's tiles are all to be drawn; another may lie partly in them.
        if (moved[i] || outlinesChanged.anyMarked(drawnBodies[i].bounds))
            drawnBodies[i].outline->draw(outlines, outlinesChanged, body.x, body.y, moved[i]);
    }
}

// A dot's pixels depend only on which 3 x 3 pixels it covers.
void ScenePicture::findMovedDots(const Scene &scene)
{
    size_t n = 0;
    auto see = [&](const Satellite &satellite) {
        float x, y;
        dotCentre(satellite, x, y);
        const PixelRect dot = dotPixels(x, y, picture.width, picture.height);
        if (n == drawnDots.size()) {
            drawnDots.push_back(dot);
            pictureChanged.mark(dot);
        } else if (!(drawnDots[n] == dot)) {
            pictureChanged.mark(drawnDots[n]);
            pictureChanged.mark(dot);
            drawnDots[n] = dot;
        }
        ++n;
    };
    for (int i = 0; i < scene.bodies.count(); ++i) {
        const Body &body = *scene.bodies.at(i);
        for (int k = 0; k < body.orbiters.count(); ++k)
            see(*body.orbiters.at(k));
    }
    for (int j = 0; j < scene.freeSatellites.count(); ++j)
        see(*scene.freeSatellites.at(j));
    for (size_t i = n; i < drawnDots.size(); ++i)
        pictureChanged.mark(drawnDots[i]);
    drawnDots.resize(n);
}

void ScenePicture::findChangedText(const std::vector<std::string> &lines)
{
    if (lines == drawnLines)
        return;
    pictureChanged.mark(TextBox::boxFor(drawnLines, picture.height));
    pictureChanged.mark(TextBox::boxFor(lines, picture.height));
    drawnLines = lines;
}

// The changed tiles of the picture: the outlines, the dots over them, the text over all.
void ScenePicture::compose()
{
    pictureChanged.forEachRun([this](const PixelRect &run) { copyRun(picture, outlines, run); });
    const PixelRect all{ 0, 0, picture.width, picture.height };
    for (const PixelRect &dot : drawnDots) {
        pictureChanged.forMarkedParts(dot.intersected(all), [&](const PixelRect &clip) { fill(picture, clip, 255); });
    }
    if (!drawnLines.empty()) {
        pictureChanged.forMarkedParts(TextBox::boxFor(drawnLines, picture.height).intersected(all),
                       [&](const PixelRect &clip) { TextBox::draw(picture, clip, drawnLines); });
    }
}
