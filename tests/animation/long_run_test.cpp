#include "world_fixture.h"

#include "orbit_scene.h"

#include <cmath>
#include <string>
#include <unordered_map>

namespace {

using LongRunTest = GlTest;

bool finite(float value)
{
    return std::isfinite(value);
}

// Every satellite stands in exactly one list, once, and the list agrees with its pointers:
// free (idle or flying) in freeSatellites, or in orbit in its orbitBody's orbiters.
std::string checkWorld(const OrbitScene &scene)
{
    std::unordered_map<const Satellite *, int> listed;
    for (const Satellite *s : scene.freeSatellites) {
        if (s->orbitBody)
            return "a satellite in freeSatellites has an orbitBody";
        ++listed[s];
    }
    for (const Body *body : scene.bodies) {
        if (!finite(body->x) || !finite(body->y) || !finite(body->vx) || !finite(body->vy)
            || !finite(body->ax) || !finite(body->ay) || !finite(body->fx) || !finite(body->fy))
            return "a body has a number that is not finite";
        for (const Satellite *s : body->orbiters) {
            if (s->orbitBody != body || s->targetBody)
                return "an orbiter's pointers disagree with its body";
            ++listed[s];
        }
    }
    for (const Satellite *s : scene.satellites) {
        if (listed[s] != 1)
            return "a satellite stands in " + std::to_string(listed[s]) + " lists";
        for (float value : {s->angle, s->angularSpeed, s->targetAngularSpeed, s->angularAccel, s->x,
                            s->y, s->vx, s->vy, s->wantVx, s->wantVy})
            if (!finite(value))
                return "a satellite has a number that is not finite";
        if (s->orbitBody && !(s->angle >= 0.0f && s->angle <= 360.0f))
            return "an orbiting satellite's angle left 0..360";
    }
    if (listed.size() != size_t(scene.satellites.count()))
        return "a list holds a satellite the scene does not know";
    return {};
}

}  // namespace

TEST_F(LongRunTest, HundredThousandStepsKeepTheWorldConsistent)
{
    OrbitScene scene(1920, 1080);
    int orbiting = 0;
    for (int step = 0; step < 100000; ++step) {
        if (step % 20 == 0)
            scene.dispatchTick();
        scene.step();
        const std::string fault = checkWorld(scene);
        ASSERT_TRUE(fault.empty()) << fault << " after step " << step;
        if (step == 99999)
            orbiting = 173 - scene.freeSatellites.count();
    }
    // The world is alive: most satellites have been caught by their bodies by now.
    EXPECT_GT(orbiting, 100);
    ASSERT_EQ(scene.satellites.count(), 173);
    ASSERT_EQ(scene.bodies.count(), 50);
}
