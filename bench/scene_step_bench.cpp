// One simulation step of the saver's full world, in steady state: most satellites in orbit,
// one dispatched every 20 steps as the two timers would (two steps per 10 ms frame, one
// dispatch per 100 ms).
#include "allocation_counter.h"
#include "body.h"
#include "offscreen_context.h"
#include "orbit_scene.h"
#include "world_random.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

const int stepsPerDispatch = 20;

class RunningWorld
{
public:
    RunningWorld() : context(16, 16)
    {
        if (!context.isValid())
            return;
        // Every repetition starts from the saver's own first layout, so repetitions compare.
        seedWorldRandom(1);
        const std::uint64_t before = allocationCount();
        scene.reset(new OrbitScene(1920, 1080));
        buildAllocations = allocationCount() - before;
        while (steps < 10000)
            advance();
    }

    bool isValid() const { return scene != nullptr; }
    const std::string &error() const { return context.error(); }

    void advance()
    {
        if (steps % stepsPerDispatch == 0)
            scene->dispatchTick();
        scene->step();
        ++steps;
    }

    OrbitScene &world() { return *scene; }

    std::uint64_t buildAllocations = 0;  // shows that the counter counts

private:
    OffscreenContext context;  // the scene compiles its circle list when it is built
    std::unique_ptr<OrbitScene> scene;
    long steps = 0;
};

void BM_SceneStep(benchmark::State &state)
{
    RunningWorld running;
    if (!running.isValid()) {
        state.SkipWithError(running.error().c_str());
        return;
    }
    const std::uint64_t before = allocationCount();
    for (auto _ : state)
        running.advance();
    state.counters["allocs_per_step"] = benchmark::Counter(
        double(allocationCount() - before), benchmark::Counter::kAvgIterations);
    const int orbiting = 173 - running.world().freeSatellites.count();
    state.counters["orbiting"] = orbiting;
    state.counters["allocs_building"] = double(running.buildAllocations);
}
BENCHMARK(BM_SceneStep);

// The force pass alone, the one part of the step that grows with the square of the bodies.
void BM_ForcePass(benchmark::State &state)
{
    RunningWorld running;
    if (!running.isValid()) {
        state.SkipWithError(running.error().c_str());
        return;
    }
    OrbitScene &scene = running.world();
    for (auto _ : state) {
        scene.applyForces();
        benchmark::ClobberMemory();
    }
    for (Body *body : scene.bodies)
        body->fx = body->fy = 0.0f;
}
BENCHMARK(BM_ForcePass);

}  // namespace
