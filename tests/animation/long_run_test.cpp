/*
 * Runs the full world for a long time and checks its bookkeeping after each step. A checker
 * indexes the satellites once, then repeatedly walks the free list and the bodies' orbiter lists,
 * tallying where each satellite appears. The tallies and pointers must agree, and the first
 * disagreement ends the run with its step number.
 */
#include "world_fixture.h"

#include "orbit_scene.h"

#include <cmath>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

using LongRunTest = GlTest;

bool finite(float value)
{
    return std::isfinite(value);
}

// Checks that every satellite stands in exactly one list, once, and that the list agrees with
// its pointers: free (idle or flying) in freeSatellites, or in orbit in its orbitBody's
// orbiters; and that no number of the world has become NaN or infinite.
class WorldChecker
{
public:
    // The scene is held by reference and its satellites are indexed only here, so it must outlive
    // the checker and keep the same satellite list.
    explicit WorldChecker(const OrbitScene &scene) : scene(scene), listed(scene.satellites.count())
    {
        for (int k = 0; k < scene.satellites.count(); ++k)
            index[scene.satellites.at(k)] = k;
    }

    // Returns a description of the first broken rule, or an empty string when all hold. The lists
    // are walked first, because the per-satellite check at the end needs complete tallies.
    std::string fault()
    {
        // The tallies belong to one call; without the reset the second call would already find 2
        // for each satellite.
        std::fill(listed.begin(), listed.end(), 0);
        for (const Satellite *s : scene.freeSatellites) {
            // Only orbitBody is tested, since a free satellite in flight rightly has a targetBody.
            if (s->orbitBody)
                return "a satellite in freeSatellites has an orbitBody";
            if (!count(s))
                return "freeSatellites holds a satellite the scene does not know";
        }
        for (const Body *body : scene.bodies) {
            for (float value : {body->x, body->y, body->vx, body->vy, body->ax, body->ay, body->fx,
                                body->fy})
                if (!finite(value))
                    return "a body has a number that is not finite";
            for (const Satellite *s : body->orbiters) {
                if (s->orbitBody != body || s->targetBody)
                    return "an orbiter's pointers disagree with its body";
                if (!count(s))
                    return "an orbiters list holds a satellite the scene does not know";
            }
        }
        for (int k = 0; k < scene.satellites.count(); ++k) {
            const Satellite *s = scene.satellites.at(k);
            // A tally of 0 means the satellite was lost from all lists; 2 or more means it stands
            // in several lists or repeatedly in one.
            if (listed[k] != 1)
                return "satellite " + std::to_string(k) + " stands in " + std::to_string(listed[k])
                       + " lists";
            for (float value : {s->angle, s->angularSpeed, s->targetAngularSpeed, s->angularAccel,
                                s->x, s->y, s->vx, s->vy, s->wantVx, s->wantVy})
                if (!finite(value))
                    return "a satellite has a number that is not finite";
            // Both ends are allowed, so an angle of exactly 360 need not have been wrapped to 0.
            if (s->orbitBody && !(s->angle >= 0.0f && s->angle <= 360.0f))
                return "an orbiting satellite's angle left 0..360";
        }
        return {};
    }

private:
    bool count(const Satellite *s)
    {
        const auto found = index.find(s);
        if (found == index.end())
            return false;
        ++listed[found->second];
        return true;
    }

    const OrbitScene &scene;
    std::unordered_map<const Satellite *, int> index;
    std::vector<int> listed;
};

}  // namespace

TEST_F(LongRunTest, HundredThousandStepsKeepTheWorldConsistent)
{
    OrbitScene scene(1920, 1080);
    WorldChecker checker(scene);
    for (int step = 0; step < 100000; ++step) {
        // This makes 5000 dispatches, enough to send each of the 173 satellites out at least 28
        // times, so release from orbit and recapture are exercised too.
        if (step % 20 == 0)
            scene.dispatchTick();
        scene.step();
        const std::string fault = checker.fault();
        ASSERT_TRUE(fault.empty()) << fault << " after step " << step;
    }
    // The world is alive: most satellites are circling a body by now.
    EXPECT_GT(173 - scene.freeSatellites.count(), 100);
    EXPECT_EQ(scene.satellites.count(), 173);
    EXPECT_EQ(scene.bodies.count(), 50);
}
