// One frame as the saver's frame timer makes it: a step, then Scene::draw (which steps once
// more and draws), then glFinish so that the rasteriser's work is inside the measurement.
#include "body.h"
#include "gl.h"
#include "offscreen_context.h"
#include "orbit_scene.h"

#include <benchmark/benchmark.h>

namespace {

// Enough frames, with a dispatch every tenth one as the dispatch timer would make it, for
// every satellite to have been sent once and most to be circling a body.
void warmUp(OrbitScene &scene)
{
    const int dispatches = 2 * static_cast<int>(scene.satellites.count());
    for (int frame = 0; frame < dispatches * 10; ++frame) {
        scene.step();
        scene.draw();
        if (frame % 10 == 9)
            scene.dispatchTick();
    }
    glFinish();
}

void BM_Frame(benchmark::State &state)
{
    OffscreenContext context(1920, 1080);
    if (!context.isValid()) {
        state.SkipWithError(context.error().c_str());
        return;
    }
    OrbitScene scene(1920, 1080);
    warmUp(scene);

    for (auto _ : state) {
        scene.step();
        scene.draw();
        glFinish();
    }

    int orbiting = 0;
    for (int i = 0; i < scene.bodies.count(); ++i)
        orbiting += scene.bodies.at(i)->orbiters.count();
    state.counters["orbiting"] = orbiting;
}

}  // namespace

BENCHMARK(BM_Frame)->Unit(benchmark::kMillisecond)->UseRealTime();
