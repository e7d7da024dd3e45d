// What a frame of the Linux saver touches: the saver's world and picture, frame after frame as the
// saver draws them, and per frame the 8-px tiles redrawn, their pixels and the rectangles they
// make, which the X11 saver sends and a Wayland commit names as damage. Counts only, no timing:
//   frame_damage [WxH ...]     (default 1920x1080 1280x800 312x213)
// Each size starts from the saver's first layout and skips its first 20 s, while the satellites
// fly to their first orbits, then counts 3000 frames (30 s at 100 frames a second).
#include "frame_clock.h"
#include "saver_frame.h"
#include "scene.h"
#include "scene_picture.h"
#include "world_random.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

const int skippedFrames = 2000;
const int countedFrames = 3000;

struct FrameCounts
{
    double tiles;
    double pixels;
    double rectangles;
};

double percentile(std::vector<double> values, double share)
{
    std::sort(values.begin(), values.end());
    return values[static_cast<size_t>(share * (values.size() - 1))];
}

double mean(const std::vector<double> &values)
{
    double sum = 0;
    for (double value : values)
        sum += value;
    return sum / values.size();
}

void measure(int width, int height)
{
    seedWorldRandom(1);
    std::unique_ptr<Scene> scene;
    std::unique_ptr<ScenePicture> picture;
    SaverFrame::rebuild(scene, picture, width, height);
    std::vector<double> tiles, pixels, rectangles;
    for (int frame = 1; frame <= skippedFrames + countedFrames; ++frame) {
        SaverFrame::draw(*scene, *picture, nullptr);
        if (frame % FrameClock::FramesPerDispatch == 0)
            scene->dispatchTick();
        if (frame <= skippedFrames)
            continue;
        const TileGrid &changed = picture->changed();
        int marked = 0;
        for (int row = 0; row < changed.rows; ++row) {
            for (int column = 0; column < changed.columns; ++column)
                marked += changed.marked(column, row);
        }
        double area = 0;
        const std::vector<PixelRect> rects = changed.rectangles();
        for (const PixelRect &rect : rects)
            area += static_cast<double>(rect.width()) * rect.height();
        tiles.push_back(marked);
        pixels.push_back(area);
        rectangles.push_back(static_cast<double>(rects.size()));
    }
    const double screen = static_cast<double>(width) * height;
    std::printf("| %dx%d | %.0f (%.0f, %.0f) | %.0f (%.1f %%) | %.0f (%.1f %%) | %.1f (%.0f, %.0f) |\n", width,
                height, mean(tiles), percentile(tiles, 0.5), percentile(tiles, 1.0), mean(pixels),
                100 * mean(pixels) / screen, percentile(pixels, 1.0), 100 * percentile(pixels, 1.0) / screen,
                mean(rectangles), percentile(rectangles, 0.5), percentile(rectangles, 1.0));
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<std::pair<int, int>> sizes;
    for (int i = 1; i < argc; ++i) {
        int width = 0, height = 0;
        char end = 0;
        if (std::sscanf(argv[i], "%dx%d%c", &width, &height, &end) != 2 || width < 1 || height < 1) {
            std::fprintf(stderr, "usage: frame_damage [WxH ...]\n");
            return 2;
        }
        sizes.push_back({ width, height });
    }
    if (sizes.empty())
        sizes = { { 1920, 1080 }, { 1280, 800 }, { 312, 213 } };
    std::printf("%d frames a size, after %d; per frame: mean (median, most)\n\n", countedFrames, skippedFrames);
    std::printf("| picture | tiles redrawn | pixels redrawn and sent (share) | most pixels (share) | rectangles |\n");
    std::printf("|---|---|---|---|---|\n");
    for (const auto &size : sizes)
        measure(size.first, size.second);
    return 0;
}
