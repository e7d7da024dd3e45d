/*
 * Checks how the saver's world is built and how satellites are sent out. Construction is compared
 * with a separately drawn rand() sequence, so both the values and the order in which they are
 * consumed matter. The dispatch tests then follow the two round-robin counters and the move of a
 * satellite from free to orbiting and back. Zero-sized scenes and deletion through the base class
 * are covered as well.
 */
#include "world_fixture.h"

#include "orbit_scene.h"
#include "world_random.h"

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

using OrbitSceneTest = GlTest;

// rand() after srand(1) is the sequence of a process that never seeds it; the world's random
// numbers are that sequence.
std::vector<int> randSequence(unsigned seed, int count)
{
    std::srand(seed);
    std::vector<int> values;
    for (int i = 0; i < count; ++i)
        values.push_back(std::rand());
    return values;
}

// Where the start-position rule puts object k for the random value r.
void expectStartPosition(float x, float y, int k, int r, int width, int height)
{
    SCOPED_TRACE(testing::Message() << "object " << k);
    // The low two bits of k choose the side, so successive objects take the four sides in turn, 40
    // pixels outside the scene. In an 800 by 600 scene object 5 gives 5 & 3 = 1: x is 840 and y is
    // r % 600.
    switch (k & 3) {
    case 0:
        EXPECT_EQ(x, -40.0f);
        EXPECT_EQ(y, float(r % height));
        break;
    case 1:
        EXPECT_EQ(x, float(width + 40));
        EXPECT_EQ(y, float(r % height));
        break;
    case 2:
        EXPECT_EQ(x, float(r % width));
        EXPECT_EQ(y, -40.0f);
        break;
    default:
        EXPECT_EQ(x, float(r % width));
        EXPECT_EQ(y, float(height + 40));
        break;
    }
}

}  // namespace

TEST_F(OrbitSceneTest, BuildsTheLayoutFromTwoHundredSeventyThreeRandCalls)
{
    // Construction uses 50 x 2 values for the bodies and 173 for the satellites. The 274th, at
    // index 273, is what the next draw must return if exactly 273 were consumed.
    const std::vector<int> calls = randSequence(1, 274);
    seedWorldRandom(1);
    OrbitScene scene(800, 600);
    EXPECT_EQ(worldRandom(), calls[273]) << "construction made a different number of calls";

    ASSERT_EQ(scene.bodies.count(), 50);
    for (int i = 0; i < 50; ++i) {
        const Body *body = scene.bodies.at(i);
        // Each body takes two consecutive values, radius first and position second, so body 3
        // reads calls 6 and 7. The remainder keeps the radius within 10..19.
        const int r = 10 + calls[2 * i] % 10;
        SCOPED_TRACE(testing::Message() << "body " << i);
        EXPECT_EQ(body->radius, float(r));
        EXPECT_EQ(body->mass, float(r * r * 3.14));
        EXPECT_EQ(body->charge, 3.0f);
        expectStartPosition(body->x, body->y, i, calls[2 * i + 1], 800, 600);
        EXPECT_EQ(body->vx, 0.0f);
        EXPECT_EQ(body->fx, 0.0f);
        EXPECT_TRUE(body->orbiters.isEmpty());
    }

    ASSERT_EQ(scene.satellites.count(), 173);
    // All satellites start free, listed in the same order as in the scene.
    EXPECT_EQ(scene.freeSatellites, scene.satellites);
    for (int j = 0; j < 173; ++j) {
        const Satellite *satellite = scene.satellites.at(j);
        // The bodies used calls 0 to 99, so satellite j reads one value at 100 + j, up to 272.
        expectStartPosition(satellite->x, satellite->y, j, calls[100 + j], 800, 600);
        EXPECT_EQ(satellite->scene, &scene);
        EXPECT_EQ(satellite->targetBody, nullptr);
        EXPECT_EQ(satellite->vx, 0.0f);
    }
    EXPECT_EQ(scene.nextSatellite, 0);
    EXPECT_EQ(scene.nextBody, 0);
    EXPECT_EQ(scene.width, 800);
    EXPECT_EQ(scene.height, 600);
}

TEST_F(OrbitSceneTest, MassIsRoundedToFloatOnceFromTheDoubleProduct)
{
    struct Case {
        int radius;
        float mass;
    };
    const Case cases[] = {{10, 314.0f}, {13, float(169 * 3.14)}, {19, float(361 * 3.14)}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "radius " << c.radius);
        // Find a seed whose first value gives body 0 this radius.
        unsigned seed = 1;
        // Each try reseeds and looks at the first value alone, which is the one that sets body 0's
        // radius. The wanted radius must lie within 10..19, or the search would never end.
        while (10 + randSequence(seed, 1)[0] % 10 != c.radius)
            ++seed;
        seedWorldRandom(seed);
        OrbitScene scene(800, 600);
        EXPECT_EQ(scene.bodies.at(0)->radius, float(c.radius));
        EXPECT_EQ(scene.bodies.at(0)->mass, c.mass);
    }
    // For 13 a single-precision product would be one float higher. The product of two floats is
    // exact in double, so rounding it once gives the single-precision result on any FPU.
    const float singleProduct = float(double(169.0f) * double(3.14f));
    EXPECT_EQ(singleProduct, std::nextafter(float(169 * 3.14), 1000.0f));
}

TEST_F(OrbitSceneTest, ZeroSizeSpawnsOnAHundredPixelSquareAndKeepsTheZero)
{
    // The start rule takes a remainder by width and height, which zero cannot serve. A side of 100
    // is used for placement alone: object 1 starts at x = 140, while the scene still reports width
    // 0.
    const std::vector<int> calls = randSequence(1, 273);
    seedWorldRandom(1);
    OrbitScene scene(0, 0);
    EXPECT_EQ(scene.width, 0);
    EXPECT_EQ(scene.height, 0);
    for (int i = 0; i < 50; ++i)
        expectStartPosition(scene.bodies.at(i)->x, scene.bodies.at(i)->y, i, calls[2 * i + 1], 100, 100);
    for (int j = 0; j < 173; ++j)
        expectStartPosition(scene.satellites.at(j)->x, scene.satellites.at(j)->y, j, calls[100 + j],
                            100, 100);

    // The world still runs on a zero-sized viewport.
    for (int k = 0; k < 200; ++k) {
        // One dispatch per 20 steps sends out ten satellites, so flight is exercised as well as
        // the forces between bodies.
        if (k % 20 == 0)
            scene.dispatchTick();
        scene.step();
    }
    for (const Body *body : scene.bodies)
        ASSERT_TRUE(std::isfinite(body->x) && std::isfinite(body->y));
}

TEST_F(OrbitSceneTest, OneSizeZeroOnlyReplacesThatSide)
{
    const std::vector<int> calls = randSequence(1, 273);
    seedWorldRandom(1);
    // Only the width is replaced: object 1 starts at x = 140, with y still drawn from the full
    // 0..699.
    OrbitScene scene(0, 700);
    for (int j = 0; j < 173; ++j)
        expectStartPosition(scene.satellites.at(j)->x, scene.satellites.at(j)->y, j, calls[100 + j],
                            100, 700);
}

TEST_F(OrbitSceneTest, DispatchSendsTheSatellitesToTheBodiesInTurn)
{
    OrbitScene scene(1920, 1080);
    // 223 dispatches carry both counters past their ends: the satellites wrap once and the bodies
    // four times. No step runs in between, so no satellite can be captured and lose its target
    // before it is checked.
    for (int n = 0; n < 173 + 50; ++n) {
        SCOPED_TRACE(testing::Message() << "dispatch " << n);
        scene.dispatchTick();
        EXPECT_EQ(scene.satellites.at(n % 173)->targetBody, scene.bodies.at(n % 50));
        EXPECT_EQ(scene.nextSatellite, (n + 1) % 173);
        EXPECT_EQ(scene.nextBody, (n + 1) % 50);
    }
    // Dispatch 173 sent satellite 0 to body 23; 172 sent satellite 172 to body 22.
    EXPECT_EQ(scene.satellites.at(0)->targetBody, scene.bodies.at(23));
}

TEST_F(OrbitSceneTest, DispatchOfAnOrbitingSatelliteFreesItFirst)
{
    OrbitScene scene(1920, 1080);
    Satellite *first = scene.satellites.at(0);
    Body *body = scene.bodies.at(0);
    scene.dispatchTick();
    int steps = 0;
    // Only this one satellite has been sent out, so the loop waits for its capture alone. The step
    // limit turns a capture that never happens into a failure instead of an endless loop.
    while (!first->orbitBody && steps < 20000) {
        scene.step();
        ++steps;
    }
    ASSERT_EQ(first->orbitBody, body) << "not captured within " << steps << " steps";
    ASSERT_FALSE(scene.freeSatellites.contains(first));

    // The first dispatch moved the counters on to 1, so they are set back by hand to pick the same
    // satellite again. Body 5 differs from the body it circles, which makes the new target
    // distinguishable from the old one.
    scene.nextSatellite = 0;
    scene.nextBody = 5;
    scene.dispatchTick();
    EXPECT_EQ(first->orbitBody, nullptr);
    EXPECT_EQ(first->targetBody, scene.bodies.at(5));
    EXPECT_FALSE(body->orbiters.contains(first));
    // A released satellite is appended, so the free list no longer follows the scene's order:
    // satellite 0 now stands last. The count of 173 shows it was added back just once.
    EXPECT_EQ(scene.freeSatellites.last(), first);
    EXPECT_EQ(scene.freeSatellites.count(), 173);
}

TEST_F(OrbitSceneTest, DeletedThroughTheBaseItFreesEverything)
{
    // Run under LeakSanitizer this shows the satellites go with the scene as well.
    Scene *scene = new OrbitScene(640, 480);
    // Dispatching on each step puts 100 different satellites in motion, so the scene is destroyed
    // in a used state and not as freshly built.
    for (int k = 0; k < 100; ++k) {
        scene->dispatchTick();
        scene->step();
    }
    // Deleting an OrbitScene through a Scene pointer is only defined when the base destructor is
    // virtual.
    delete scene;
    SUCCEED();
}
