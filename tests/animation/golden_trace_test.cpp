// Guards the exact arithmetic of the world: a long run of the saver's scene must leave every
// field of every body and satellite with the very bits it had when the constants below were
// recorded. A faster force pass or step that rounds one value differently, adds one force in
// another order or sorts one orbiter elsewhere changes the trace.
//
// The layout comes from the world's random numbers (rand()'s sequence, which differs between C
// libraries) and the motion from the C library's maths, so the constants hold for one platform's
// library only.
#include "world_fixture.h"

#include "orbit_scene.h"
#include "world_random.h"

#include <cstdint>
#include <cstring>
#include <unordered_map>

namespace {

using GoldenTraceTest = GlTest;

// FNV-1a, 64 bits.
class TraceHash
{
public:
    void addBytes(const void *data, std::size_t size)
    {
        const unsigned char *bytes = static_cast<const unsigned char *>(data);
        for (std::size_t k = 0; k < size; ++k) {
            value ^= bytes[k];
            value *= 1099511628211ull;
        }
    }

    void addFloat(float number) { addBytes(&number, sizeof number); }
    void addInt(int number) { addBytes(&number, sizeof number); }

    std::uint64_t value = 14695981039346656037ull;
};

// Every number of the world, and every list order, by index rather than by address.
class WorldTrace
{
public:
    explicit WorldTrace(const OrbitScene &scene) : scene(scene)
    {
        for (int k = 0; k < scene.bodies.count(); ++k)
            bodyIndex[scene.bodies.at(k)] = k;
        for (int k = 0; k < scene.satellites.count(); ++k)
            satelliteIndex[scene.satellites.at(k)] = k;
        bodyIndex[nullptr] = -1;
    }

    void record()
    {
        for (const Body *b : scene.bodies) {
            for (float value : {b->fx, b->fy, b->ax, b->ay, b->vx, b->vy, b->x, b->y, b->mass,
                                b->radius, b->charge})
                hash.addFloat(value);
            hash.addInt(b->orbiters.count());
            for (const Satellite *s : b->orbiters)
                hash.addInt(satelliteIndex.at(s));
        }
        for (const Satellite *s : scene.satellites) {
            for (float value : {s->angle, s->angularSpeed, s->targetAngularSpeed, s->angularAccel,
                                s->x, s->y, s->vx, s->vy, s->wantVx, s->wantVy})
                hash.addFloat(value);
            hash.addInt(bodyIndex.at(s->orbitBody));
            hash.addInt(bodyIndex.at(s->targetBody));
        }
        hash.addInt(scene.freeSatellites.count());
        for (const Satellite *s : scene.freeSatellites)
            hash.addInt(satelliteIndex.at(s));
    }

    std::uint64_t value() const { return hash.value; }

private:
    const OrbitScene &scene;
    std::unordered_map<const Body *, int> bodyIndex;
    std::unordered_map<const Satellite *, int> satelliteIndex;
    TraceHash hash;
};

// 20000 steps of the saver's world with a dispatch every 20 steps (the two timers' ratio),
// traced every 1000 steps.
std::uint64_t traceOfLongRun()
{
    seedWorldRandom(1);  // the first scene of the process draws from a fresh generator; so does this one
    OrbitScene scene(1920, 1080);
    WorldTrace trace(scene);
    trace.record();
    for (int step = 1; step <= 20000; ++step) {
        if ((step - 1) % 20 == 0)
            scene.dispatchTick();
        scene.step();
        if (step % 1000 == 0)
            trace.record();
    }
    return trace.value();
}

TEST_F(GoldenTraceTest, LongRunKeepsEveryBit)
{
#if defined(__GLIBC__)
    // With every rounding to float in place: a compiler that drops one (GCC 12's SLP
    // vectoriser did, in the drag of Body::step) gives another trace.
    const std::uint64_t expected = 0x918854a8842254aeull;
#elif defined(_WIN32)
    // The 32-bit build under Wine: msvcrt's rand() and maths, x87 arithmetic.
    const std::uint64_t expected = 0xe779b6af2add9b8eull;
#else
    GTEST_SKIP() << "no trace recorded for this C library";
    const std::uint64_t expected = 0;
#endif
    const std::uint64_t traced = traceOfLongRun();
    EXPECT_EQ(traced, expected) << std::hex << "trace 0x" << traced;
}

}  // namespace
