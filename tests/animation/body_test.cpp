/*
 * Checks one body at a time: its starting values, how forces add up, how its orbiter list changes,
 * and what a step does to speed and position. Plain bodies are enough for the arithmetic; the
 * fixture supplies a world where satellites are needed too. Expected numbers rest on the default
 * mass of 314 and the start at (100, 100).
 */
#include "world_fixture.h"

#include <cmath>

using BodyWithSatellitesTest = WorldTest;

TEST(BodyTest, StartsAsARestingDiscOfRadiusTen)
{
    Body body;
    EXPECT_EQ(body.fx, 0.0f);
    EXPECT_EQ(body.fy, 0.0f);
    EXPECT_EQ(body.ax, 0.0f);
    EXPECT_EQ(body.ay, 0.0f);
    EXPECT_EQ(body.vx, 0.0f);
    EXPECT_EQ(body.vy, 0.0f);
    EXPECT_EQ(body.x, 100.0f);
    EXPECT_EQ(body.y, 100.0f);
    EXPECT_EQ(body.mass, 314.0f);
    EXPECT_EQ(body.radius, 10.0f);
    EXPECT_EQ(body.charge, 1.0f);
    EXPECT_TRUE(body.orbiters.isEmpty());
}

TEST(BodyTest, AddForceAccumulates)
{
    Body body;
    body.addForce(1.5f, -2.0f);
    body.addForce(0.25f, 3.0f);
    EXPECT_EQ(body.fx, 1.75f);
    EXPECT_EQ(body.fy, 1.0f);
}

TEST_F(BodyWithSatellitesTest, AttachAppendsAndDetachRemovesEveryEntry)
{
    Body *body = addBody(500, 500);
    Satellite *a = addSatellite(0, 0);
    Satellite *b = addSatellite(0, 0);
    Satellite *stranger = addSatellite(0, 0);

    // Attaching a twice is deliberate: the list keeps duplicates in order, and the single detach
    // further down has to take out both copies and leave b.
    body->attach(a);
    body->attach(b);
    body->attach(a);
    ASSERT_EQ(body->orbiters, (QList<Satellite *>{a, b, a}));

    body->detach(stranger);
    EXPECT_EQ(body->orbiters, (QList<Satellite *>{a, b, a}));
    body->detach(a);
    EXPECT_EQ(body->orbiters, (QList<Satellite *>{b}));
}

TEST(BodyTest, StepAcceleratesMovesAndClearsTheForce)
{
    Body body;
    // With mass 314 the force gives accelerations 31.4 / 314 = 0.1 and -62.8 / 314 = -0.2.
    // Starting from rest, these are also the new speeds and the distances moved, since position
    // uses the updated velocity.
    body.addForce(31.4f, -62.8f);
    body.step();
    EXPECT_FLOAT_EQ(body.ax, 0.1f);
    EXPECT_FLOAT_EQ(body.ay, -0.2f);
    EXPECT_FLOAT_EQ(body.vx, 0.1f);  // slower than 0.5: no drag
    EXPECT_FLOAT_EQ(body.vy, -0.2f);
    EXPECT_FLOAT_EQ(body.x, 100.1f);
    EXPECT_FLOAT_EQ(body.y, 99.8f);
    EXPECT_EQ(body.fx, 0.0f);
    EXPECT_EQ(body.fy, 0.0f);
}

TEST(BodyTest, ClampAndDragTable)
{
    struct Case {
        float vx, vy;
        float expectedVx, expectedVy;
    };
    // Each component is clamped to 10 before drag shortens the whole vector by up to 0.05. Speed 3
    // becomes 2.95, so (1.8, -2.4) is scaled by 2.95 / 3 to (1.77, -2.36). In the last row both
    // components are clamped first, and the 0.05 is then shared equally between them.
    const Case cases[] = {
        {0.5f, 0.0f, 0.5f, 0.0f},      // exactly 0.5: the test is strict
        {0.0f, -0.4f, 0.0f, -0.4f},    // slow bodies keep their speed
        {0.52f, 0.0f, 0.5f, 0.0f},     // never dragged below 0.5
        {3.0f, 0.0f, 2.95f, 0.0f},     // at most 0.05 per step
        {1.8f, -2.4f, 1.77f, -2.36f},  // speed 3, same direction
        {12.0f, 0.0f, 9.95f, 0.0f},    // clamped to 10 first, then dragged
        {-12.0f, 0.0f, -9.95f, 0.0f},
        {12.0f, -12.0f, 10.0f - 0.05f / std::sqrt(2.0f), -10.0f + 0.05f / std::sqrt(2.0f)},
    };
    for (const Case &c : cases) {
        Body body;
        body.vx = c.vx;
        body.vy = c.vy;
        body.step();
        SCOPED_TRACE(testing::Message() << "v = (" << c.vx << ", " << c.vy << ")");
        EXPECT_NEAR(body.vx, c.expectedVx, 1e-6);
        EXPECT_NEAR(body.vy, c.expectedVy, 1e-6);
        // The move uses the velocity left after clamp and drag, so the comparison is against
        // body.vx and not the starting c.vx.
        EXPECT_EQ(body.x, 100.0f + body.vx);
        EXPECT_EQ(body.y, 100.0f + body.vy);
    }
}

TEST_F(BodyWithSatellitesTest, MasslessBodyIsFrozenWithItsOrbiters)
{
    Body *body = addBody(300, 400);
    body->mass = 0.0f;
    // Speed, force and the orbiter's angular speed are all non-zero, so any part of the step that
    // still ran would show. The pending force even has to survive, unlike in a normal step.
    body->vx = 2.0f;
    body->addForce(5.0f, -7.0f);
    Satellite *orbiter = addOrbiter(body, 45.0f);
    orbiter->angularSpeed = 3.0f;

    body->step();

    EXPECT_EQ(body->x, 300.0f);
    EXPECT_EQ(body->y, 400.0f);
    EXPECT_EQ(body->vx, 2.0f);
    EXPECT_EQ(body->fx, 5.0f);
    EXPECT_EQ(body->fy, -7.0f);
    EXPECT_EQ(body->ax, 0.0f);
    EXPECT_EQ(orbiter->angle, 45.0f);
    EXPECT_EQ(orbiter->targetAngularSpeed, 0.0f);
}
