#ifndef ORRERY_RASTER_SCENE_PICTURE_H
#define ORRERY_RASTER_SCENE_PICTURE_H

#include "grey_image.h"
#include "pixel_rect.h"
#include "tile_grid.h"

#include <string>
#include <vector>

class Outline;
class Scene;

// The Linux saver's picture of a world, drawn on the CPU as the OpenGL build draws it: black, the
// bodies' smooth outlines, the satellites' 3 x 3 dots over them, and --fps's text box over all.
// Each draw redraws only the tiles where something moved since the last one, and every such tile
// whole, from what lies in it now: the picture is the one a drawing from scratch would give, and
// the tiles say what a screen has to be sent.
class ScenePicture
{
public:
    ScenePicture(int width, int height);

    // The scene as it stands (the frame's steps done), with text when lines are given.
    void draw(const Scene &scene, const std::vector<std::string> &lines = {});
    // The next draw redraws every tile.
    void redrawAll();

    const GreyImage &image() const { return picture; }
    // What the last draw changed.
    const TileGrid &changed() const { return pictureChanged; }

private:
    struct DrawnBody
    {
        float x;
        float y;
        float radius;
        PixelRect bounds;
        const Outline *outline;  // of that radius; none before the body is first drawn
    };

    void findMovedBodies(const Scene &scene);
    void redrawOutlines(const Scene &scene);
    void findMovedDots(const Scene &scene);
    void findChangedText(const std::vector<std::string> &lines);
    void compose();

    GreyImage outlines;  // black and the outlines, without what is drawn over them
    GreyImage picture;
    TileGrid outlinesChanged;
    TileGrid pictureChanged;
    std::vector<DrawnBody> drawnBodies;
    std::vector<bool> moved;  // by the body's index, in this draw
    std::vector<PixelRect> drawnDots;
    std::vector<std::string> drawnLines;
    bool whole = true;
};

#endif
