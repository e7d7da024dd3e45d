// The Linux saver's picture of a frame, as its window draws it in steady state: the frame's two
// steps (not timed), then ScenePicture::draw, which redraws the tiles where something moved.
// Counters: the tiles and pixels a frame changes, and the rectangles the changed tiles make.
#include "orbit_scene.h"
#include "scene_picture.h"

#include <benchmark/benchmark.h>

namespace {

void framePicture(benchmark::State &state)
{
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    OrbitScene scene(width, height);
    ScenePicture picture(width, height);
    int frame = 0;
    auto advance = [&] {
        scene.step();
        scene.step();
        if (++frame % 10 == 0)
            scene.dispatchTick();
    };
    // 20 s in, when the bodies have come in and most dots are in orbit.
    while (frame < 2000)
        advance();
    picture.draw(scene);
    long tiles = 0, rectangles = 0;
    for (auto _ : state) {
        state.PauseTiming();
        advance();
        state.ResumeTiming();
        picture.draw(scene);
        state.PauseTiming();
        const TileGrid &changed = picture.changed();
        for (int row = 0; row < changed.rows; ++row) {
            for (int column = 0; column < changed.columns; ++column)
                tiles += changed.marked(column, row);
        }
        rectangles += static_cast<long>(changed.rectangles().size());
        state.ResumeTiming();
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["tiles"] = tiles / frames;
    state.counters["pixels"] = tiles * TileGrid::Size * TileGrid::Size / frames;
    state.counters["rectangles"] = rectangles / frames;
}

} // namespace

BENCHMARK(framePicture)->Args({ 1920, 1080 })->Args({ 312, 213 })->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
