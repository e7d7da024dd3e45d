/*
 * Checks how a satellite flies while it is outside any orbit, by calling its step directly so that
 * bodies and forces stay out of the picture. With a target, a step either captures the satellite
 * near the orbit circle or derives the desired velocity from the target's position; the velocity
 * then turns towards the desired one and moves the satellite. Without a target the desired
 * velocity stays as the test set it. Satellites enter the scene's free list on construction and
 * leave it on capture.
 */
#include "world_fixture.h"

#include <cmath>

using SatelliteFlightTest = WorldTest;

TEST_F(SatelliteFlightTest, StartsIdleAtRestAndLastInTheFreeList)
{
    Satellite *earlier = addSatellite(0, 0);
    Satellite satellite(&scene);
    EXPECT_EQ(satellite.scene, &scene);
    EXPECT_EQ(satellite.orbitBody, nullptr);
    EXPECT_EQ(satellite.targetBody, nullptr);
    EXPECT_EQ(satellite.x, -10.0f);
    EXPECT_EQ(satellite.y, -10.0f);
    for (float value : {satellite.angle, satellite.angularSpeed, satellite.targetAngularSpeed,
                        satellite.angularAccel, satellite.vx, satellite.vy, satellite.wantVx,
                        satellite.wantVy})
        EXPECT_EQ(value, 0.0f);
    EXPECT_EQ(scene.freeSatellites, (QList<Satellite *>{earlier, &satellite}));
    // This satellite lives on the stack and dies before the scene, so its pointer must be out of
    // the free list by then.
    scene.removeFreeSatellite(&satellite);
}

TEST_F(SatelliteFlightTest, IdleSatelliteAtRestStaysPut)
{
    Satellite *satellite = addSatellite(-40, 300);
    for (int i = 0; i < 5; ++i)
        satellite->step();
    EXPECT_EQ(satellite->x, -40.0f);
    EXPECT_EQ(satellite->y, 300.0f);
}

// The position moves by the velocity already updated in the same step, which is why x sums vx
// after the call. Fourteen steps reach about 1.4; the fifteenth lands on exactly 1.5 instead of a
// rounded sum, and later steps hold it.
TEST_F(SatelliteFlightTest, SteeringTurnsTheVelocityByATenthPerStepThenSnaps)
{
    Satellite *satellite = addSatellite(0, 0);
    satellite->wantVx = 1.5f;
    double x = 0.0;
    for (int k = 1; k <= 14; ++k) {
        satellite->step();
        SCOPED_TRACE(testing::Message() << "step " << k);
        EXPECT_NEAR(satellite->vx, 0.1 * k, 1e-5);
        EXPECT_EQ(satellite->vy, 0.0f);
        x += satellite->vx;
        EXPECT_NEAR(satellite->x, x, 1e-4);
    }
    EXPECT_NE(satellite->vx, 1.5f);
    satellite->step();
    EXPECT_EQ(satellite->vx, 1.5f);
    satellite->step();
    EXPECT_EQ(satellite->vx, 1.5f);
    // Two steps at full speed, the fifteenth and sixteenth, add 1.5 each.
    EXPECT_NEAR(satellite->x, x + 3.0, 1e-4);
}

TEST_F(SatelliteFlightTest, SteersStraightTowardsTheDesiredVelocity)
{
    Satellite *satellite = addSatellite(0, 0);
    satellite->vx = 1.0f;
    satellite->vy = 1.0f;
    satellite->wantVx = 1.0f;
    satellite->wantVy = 0.0f;
    // The difference to the desired velocity is (0, -1), so the whole tenth goes into vy and vx
    // must not change.
    satellite->step();
    EXPECT_EQ(satellite->vx, 1.0f);
    EXPECT_NEAR(satellite->vy, 0.9, 1e-6);
    EXPECT_NEAR(satellite->y, 0.9, 1e-6);

    // Within a tenth the velocity snaps. The float nearest 0.1 lies just beyond it and is
    // stepped by 0.1 instead, which leaves a trace.
    satellite->vy = 0.09f;
    satellite->step();
    EXPECT_EQ(satellite->vy, 0.0f);
    satellite->vy = 0.1f;
    satellite->step();
    EXPECT_NE(satellite->vy, 0.0f);
    EXPECT_NEAR(satellite->vy, 0.0, 1e-8);
}

TEST_F(SatelliteFlightTest, AimsAlongTheLeftTangentOfTheOrbitCircle)
{
    struct Case {
        float bodyX, bodyY;
        double wantVx, wantVy;
    };
    // Orbit radius 20 at distance 100: turned clockwise from the body by asin 0.2.
    const double along = 1.5 * std::sqrt(1.0 - 0.04);
    // The sine of the offset is 20 / 100 = 0.2, so the sideways part is 1.5 * 0.2 = 0.3 and the
    // forward part about 1.47.
    const Case cases[] = {
        {100, 0, along, -0.3},
        {0, 100, 0.3, along},
        {-100, 0, -along, 0.3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "body at (" << c.bodyX << ", " << c.bodyY << ")");
        Body *body = addBody(c.bodyX, c.bodyY, 10.0f);
        Satellite *satellite = addSatellite(0, 0);
        satellite->sendTo(body);
        satellite->step();
        EXPECT_NEAR(satellite->wantVx, c.wantVx, 1e-6);
        EXPECT_NEAR(satellite->wantVy, c.wantVy, 1e-6);
        // The first step turns the resting velocity a tenth of the way.
        EXPECT_NEAR(satellite->vx, c.wantVx / 15.0, 1e-6);
        EXPECT_NEAR(satellite->vy, c.wantVy / 15.0, 1e-6);
        EXPECT_EQ(satellite->x, satellite->vx);
    }
}

// Only the outer limit counts: anything at most 21 from the centre is captured, even well inside
// the circle.
TEST_F(SatelliteFlightTest, CapturedWithinOnePixelOfTheOrbitCircle)
{
    struct Case {
        float x, y;
        bool captured;
    };
    const Case cases[] = {
        {21.0f, 0.0f, true},   // d = R + 1
        {21.1f, 0.0f, false},
        {0.0f, -20.5f, true},
        {14.5f, 14.5f, true},  // d = 20.5
        {15.0f, 15.0f, false}, // d = 21.2
        {0.0f, 0.0f, true},    // at the centre: angle 0
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "satellite at (" << c.x << ", " << c.y << ")");
        Body *body = addBody(0, 0, 10.0f);
        Satellite *satellite = addSatellite(c.x, c.y);
        satellite->sendTo(body);
        satellite->step();
        if (c.captured) {
            EXPECT_EQ(satellite->orbitBody, body);
            EXPECT_EQ(satellite->targetBody, nullptr);
            EXPECT_EQ(body->orbiters, (QList<Satellite *>{satellite}));
            EXPECT_FALSE(scene.freeSatellites.contains(satellite));
            EXPECT_EQ(satellite->x, c.x);  // no move in the capturing step
            EXPECT_EQ(satellite->y, c.y);
            // The satellite arrives at rest, so its angular speed is 0 and the angle is not
            // advanced in the capturing step.
            if (c.x == 0.0f && c.y == 0.0f) {
                EXPECT_EQ(satellite->angle, 0.0f);
            }
        } else {
            EXPECT_EQ(satellite->orbitBody, nullptr);
            EXPECT_EQ(satellite->targetBody, body);
            EXPECT_TRUE(body->orbiters.isEmpty());
            EXPECT_TRUE(scene.freeSatellites.contains(satellite));
            // A missed capture goes on to steer and move in the same step.
            EXPECT_NE(satellite->x, c.x);
        }
    }
}
