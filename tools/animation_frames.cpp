// orrery_animation_frames: a stretch of the saver's animation as numbered PNG frames, drawn
// offscreen as --snapshot draws its one picture, for scripts/make-animation to join.
//   orrery_animation_frames DIR WIDTHxHEIGHT FIRST_STEP FRAMES STEPS_APART
// writes DIR/frame-0000.png ... : the picture after FIRST_STEP simulation steps, then every
// STEPS_APART steps (the saver takes 200 steps a second at its default frame period).
#include "orbit_scene.h"
#include "png_writer.h"
#include "scene_picture.h"
#include "snapshot.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

bool readCount(const char *text, int &value, int least)
{
    char *end = nullptr;
    long parsed = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || parsed < least || parsed > 1000000)
        return false;
    value = static_cast<int>(parsed);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    int width = 0, height = 0, firstStep = 0, frames = 0, stepsApart = 0;
    if (argc != 6 || std::sscanf(argv[2], "%dx%d", &width, &height) != 2 || width < 1 || height < 1 ||
        width > 4096 || height > 4096 || !readCount(argv[3], firstStep, 0) || !readCount(argv[4], frames, 1) ||
        !readCount(argv[5], stepsApart, 2) || stepsApart % 2 != 0) {
        std::fprintf(stderr, "usage: %s DIR WIDTHxHEIGHT FIRST_STEP FRAMES STEPS_APART (an even number)\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];

    // The saver's frames are two steps each, so a picture every STEPS_APART steps is one every
    // STEPS_APART / 2 frames, counted from the frame that ends on FIRST_STEP.
    const int lastStep = firstStep + (frames - 1) * stepsApart;
    const int firstFrame = planSnapshot(firstStep).frames;
    int frame = 0;
    int written = 0;
    std::string error;
    OrbitScene scene(width, height);
    SnapshotWorld world{ scene };
    ScenePicture picture(width, height);
    playSnapshotFrames(world, lastStep, [&] {
        ++frame;
        if (!error.empty() || frame < firstFrame || (frame - firstFrame) % (stepsApart / 2) != 0)
            return;
        char name[32];
        std::snprintf(name, sizeof name, "/frame-%04d.png", written++);
        picture.draw(scene);
        writePng(dir + name, picture.image(), error);
    });
    if (!error.empty()) {
        std::fprintf(stderr, "orrery_animation_frames: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
