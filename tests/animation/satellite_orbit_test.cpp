/*
 * Checks the orbiting half of a satellite's life: entering an orbit, stepping on it, leaving it
 * and being sent elsewhere. Entering turns position and relative velocity into an angle and an
 * angular speed; leaving turns them back into a position on the circle and a velocity. In between,
 * an orbit step changes just the angle and its speed, so x, y, vx and vy keep their old values.
 * Target speed and acceleration come from the body's step, so tests that set them by hand step the
 * satellite itself.
 */
#include "world_fixture.h"

#include <cmath>
#include <limits>

using SatelliteOrbitTest = WorldTest;

// Goes through a full step rather than enterOrbit alone, so the capture is followed by one orbit
// step: the angle starts at 0 and ends at about 4.2972.
TEST_F(SatelliteOrbitTest, CaptureTurnsTheTangentialVelocityIntoAngularSpeed)
{
    Body *body = addBody(100, 100, 10.0f);
    Satellite *satellite = addSatellite(120, 100);
    satellite->vx = 0.0f;
    satellite->vy = 1.5f;
    satellite->wantVy = 1.5f;
    satellite->sendTo(body);

    satellite->step();

    const double expectedSpeed = 1.5 * std::sin(1.570795) * 57.295827908797776 / 20.0;
    EXPECT_EQ(satellite->orbitBody, body);
    EXPECT_NEAR(satellite->angularSpeed, expectedSpeed, 1e-5);
    EXPECT_NEAR(satellite->angularSpeed, 4.2972, 1e-4);
    // A first capture has no acceleration, so the speed stays and the angle moves by it at once.
    EXPECT_EQ(satellite->angle, satellite->angularSpeed);
    // The position is not recomputed from the angle while in orbit, so it still shows the point of
    // capture.
    EXPECT_EQ(satellite->x, 120.0f);
    EXPECT_EQ(satellite->y, 100.0f);
}

TEST_F(SatelliteOrbitTest, EnterOrbitKeepsTheVelocityRelativeToTheBody)
{
    Body *body = addBody(100, 100, 10.0f);
    body->vx = 0.5f;
    body->vy = -0.25f;
    Satellite *satellite = addSatellite(100, 80);  // straight below: theta = -90 degrees
    satellite->vx = 1.5f;
    satellite->vy = 0.0f;

    // Called directly, this runs no orbit step, so the angle below is the raw one, negative and
    // not yet wrapped.
    satellite->enterOrbit(body);

    // The body's velocity is subtracted: 1.5 - 0.5 = 1.0 and 0 - (-0.25) = 0.25. The second part
    // points along the radius and adds nothing to the angular speed, which is about 2.865 degrees
    // per step.
    EXPECT_EQ(satellite->vx, 1.0f);
    EXPECT_EQ(satellite->vy, 0.25f);
    EXPECT_NEAR(satellite->angle, -90.0, 1e-4);
    // Travel direction at the bottom of the circle is +x: counter-clockwise.
    EXPECT_NEAR(satellite->angularSpeed, 1.0 * 57.295827908797776 / 20.0, 1e-4);
    EXPECT_EQ(body->orbiters, (QList<Satellite *>{satellite}));
    EXPECT_FALSE(scene.freeSatellites.contains(satellite));
}

TEST_F(SatelliteOrbitTest, CaptureStraightAboveLandsJustPastNinetyDegrees)
{
    Body *body = addBody(100, 100, 10.0f);
    Satellite *satellite = addSatellite(100, 120);
    satellite->enterOrbit(body);
    // The degree factor is a little above 180 / pi.
    EXPECT_GT(satellite->angle, 90.0f);
    // Compared exactly, because the angle has to be computed in double and rounded to float once;
    // the result is about 90.00008.
    EXPECT_EQ(satellite->angle, float(std::atan2(20.0, 0.0) * 57.295827908797776));
}

TEST_F(SatelliteOrbitTest, ClockwiseArrivalGivesNegativeSpeedThatIsRaisedTowardsTheTarget)
{
    Body *body = addBody(100, 100, 10.0f);
    Satellite *satellite = addSatellite(120, 100);
    satellite->vy = -1.5f;
    satellite->enterOrbit(body);
    ASSERT_LT(satellite->angularSpeed, 0.0f);
    const float arrival = satellite->angularSpeed;

    // The body's step sets the target speed and the acceleration before it steps its orbiters.
    // Stepping the satellite alone would leave the acceleration at 0 and the speed unchanged. Here
    // about -4.297 rises by 0.2865 to about -4.011, still clockwise.
    body->step();  // one orbiter: target w, acceleration A

    EXPECT_NEAR(satellite->angularSpeed, arrival + satellite->angularAccel, 1e-6);
    EXPECT_GT(satellite->angularSpeed, arrival);
}

// The satellite is stepped directly, since the body's step would overwrite the target and
// acceleration set here. From 1.0 the speed climbs by 0.3 to 1.9, and the remaining 0.1 is less
// than a full change, so it lands on 2.0.
TEST_F(SatelliteOrbitTest, AngularSpeedApproachesItsTargetWithoutPassingIt)
{
    struct Case {
        float start;
        float expected[5];
    };
    const Case cases[] = {
        {1.0f, {1.3f, 1.6f, 1.9f, 2.0f, 2.0f}},
        {3.0f, {2.7f, 2.4f, 2.1f, 2.0f, 2.0f}},
        {2.0f, {2.0f, 2.0f, 2.0f, 2.0f, 2.0f}},
        {-0.5f, {-0.2f, 0.1f, 0.4f, 0.7f, 1.0f}},
    };
    Body *body = addBody(500, 500);
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << c.start);
        Satellite *satellite = addOrbiter(body, 0.0f);
        satellite->angularSpeed = c.start;
        satellite->targetAngularSpeed = 2.0f;
        satellite->angularAccel = 0.3f;
        for (float expected : c.expected) {
            satellite->step();
            EXPECT_NEAR(satellite->angularSpeed, expected, 1e-6);
        }
        // A speed that has arrived must equal the target exactly, or it would keep oscillating
        // around it. The last case needs more than five steps and is left out.
        if (c.expected[4] == 2.0f) {
            EXPECT_EQ(satellite->angularSpeed, 2.0f);
        }
    }
}

TEST_F(SatelliteOrbitTest, AngleWrapsIntoZeroToThreeSixty)
{
    const float belowTurn = std::nextafter(360.0f, 0.0f);
    struct Case {
        float angle, speed;
        double expected;
    };
    // One turn is added or subtracted as needed: 359 + 2 gives 361 and wraps to 1, while 1 - 2
    // gives -1 and wraps to 359.
    const Case cases[] = {
        {359.0f, 2.0f, 1.0},
        {358.0f, 2.0f, 360.0},      // not past 360: stays
        {1.0f, -2.0f, 359.0},
        {-170.0f, 4.0f, 194.0},     // a fresh capture
        {90.0f, 4.0f, 94.0},
        // The sum is compared before it is rounded: in float it would be exactly 360.
        {belowTurn, 4e-5f, double(belowTurn) + double(4e-5f) - 360.0},
    };
    Body *body = addBody(500, 500);
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.angle << " + " << c.speed);
        Satellite *satellite = addOrbiter(body, c.angle);
        satellite->angularSpeed = c.speed;
        // With the target equal to the speed, the speed stays put and the angle is the only thing
        // that changes.
        satellite->targetAngularSpeed = c.speed;
        satellite->step();
        // The tolerance shrinks with the expected value. In the last case about 0.00001 is
        // expected, so a result of 0 or 360 fails.
        EXPECT_NEAR(satellite->angle, c.expected, 1e-9 + 1e-6 * c.expected);
        EXPECT_EQ(satellite->angularSpeed, c.speed);
    }
}

TEST_F(SatelliteOrbitTest, OrbitStepTouchesNothingButTheAngleAndSpeed)
{
    Body *body = addBody(500, 500);
    Satellite *satellite = addOrbiter(body, 10.0f);
    // Distinct values make any write to the wrong field show up.
    satellite->x = 7;
    satellite->y = 8;
    satellite->vx = 1;
    satellite->vy = 2;
    satellite->wantVx = 3;
    satellite->wantVy = 4;
    satellite->angularSpeed = 1.0f;
    satellite->targetAngularSpeed = 1.0f;
    satellite->step();
    EXPECT_EQ(satellite->angle, 11.0f);
    EXPECT_EQ(satellite->x, 7.0f);
    EXPECT_EQ(satellite->y, 8.0f);
    EXPECT_EQ(satellite->vx, 1.0f);
    EXPECT_EQ(satellite->vy, 2.0f);
    EXPECT_EQ(satellite->wantVx, 3.0f);
    EXPECT_EQ(satellite->wantVy, 4.0f);
    EXPECT_EQ(satellite->orbitBody, body);
}

TEST_F(SatelliteOrbitTest, LeaveOrbitStartsFromTheCircleWithTheOrbitalVelocity)
{
    Body *body = addBody(100, 100, 10.0f);
    body->vx = 0.5f;
    // Already in the free list, so the check below can tell that the leaving satellite is appended
    // behind it.
    Satellite *other = addSatellite(0, 0);
    Satellite *satellite = addOrbiter(body, 90.0f);
    satellite->angularSpeed = 4.3f;
    satellite->targetAngularSpeed = 4.0f;
    satellite->angularAccel = 0.25f;
    satellite->wantVx = 0.7f;

    satellite->leaveOrbit();

    // At 90 degrees on a circle of radius 20 the satellite sits 20 above the centre, whatever x
    // and y held during the orbit.
    EXPECT_NEAR(satellite->x, 100.0, 1e-5);
    EXPECT_NEAR(satellite->y, 120.0, 1e-5);
    const double speed = float(20.0 * 4.3f * 0.017453292519943295);
    EXPECT_NEAR(speed, 1.5, 1e-3);
    // Counter-clockwise travel at the top of the circle points to -x. The body's own 0.5 is added
    // back, which leaves about -1.0.
    EXPECT_NEAR(satellite->vx, 0.5 - speed, 1e-5);
    // The quarter turn falls a little short of pi / 2, which leaves a tiny upward part.
    EXPECT_GT(satellite->vy, 0.0f);
    EXPECT_LT(satellite->vy, 1e-5f);

    EXPECT_EQ(satellite->orbitBody, nullptr);
    EXPECT_EQ(satellite->targetBody, nullptr);
    EXPECT_TRUE(body->orbiters.isEmpty());
    EXPECT_EQ(scene.freeSatellites, (QList<Satellite *>{other, satellite}));
    // The orbital values and the desired velocity are not reset on leaving.
    EXPECT_EQ(satellite->angle, 90.0f);
    EXPECT_EQ(satellite->angularSpeed, 4.3f);
    EXPECT_EQ(satellite->targetAngularSpeed, 4.0f);
    EXPECT_EQ(satellite->angularAccel, 0.25f);
    EXPECT_EQ(satellite->wantVx, 0.7f);
}

// Without an orbit there is no circle to start from, so position, velocity and target survive, and
// the satellite is not added to the free list a second time.
TEST_F(SatelliteOrbitTest, LeaveOrbitOutsideAnOrbitChangesNothing)
{
    Body *body = addBody(100, 100, 10.0f);
    Satellite *satellite = addSatellite(5, 6);
    satellite->vx = 1.0f;
    satellite->targetBody = body;
    satellite->leaveOrbit();
    EXPECT_EQ(satellite->x, 5.0f);
    EXPECT_EQ(satellite->y, 6.0f);
    EXPECT_EQ(satellite->vx, 1.0f);
    EXPECT_EQ(satellite->targetBody, body);
    EXPECT_EQ(scene.freeSatellites, (QList<Satellite *>{satellite}));
}

TEST_F(SatelliteOrbitTest, SendToAFlyingSatelliteOnlyChangesItsTarget)
{
    Body *first = addBody(100, 100);
    Body *second = addBody(800, 800);
    Satellite *flying = addSatellite(5, 6);
    Satellite *behind = addSatellite(0, 0);
    flying->sendTo(first);
    flying->vx = 1.0f;
    flying->wantVx = 1.2f;

    flying->sendTo(second);

    EXPECT_EQ(flying->targetBody, second);
    EXPECT_EQ(flying->orbitBody, nullptr);
    EXPECT_EQ(flying->x, 5.0f);
    EXPECT_EQ(flying->vx, 1.0f);
    EXPECT_EQ(flying->wantVx, 1.2f);
    // Still in front: removing and appending it again would have put it behind the other one.
    EXPECT_EQ(scene.freeSatellites, (QList<Satellite *>{flying, behind}));
}

TEST_F(SatelliteOrbitTest, SendToAnOrbitingSatelliteLeavesTheOrbitFirst)
{
    Body *home = addBody(100, 100);
    Body *next = addBody(800, 800);
    Satellite *orbiting = addOrbiter(home, 0.0f);
    Satellite *free = addSatellite(0, 0);

    orbiting->sendTo(next);

    EXPECT_EQ(orbiting->orbitBody, nullptr);
    EXPECT_EQ(orbiting->targetBody, next);
    EXPECT_TRUE(home->orbiters.isEmpty());
    // The orbiting satellite was created first but taken out of the list for its orbit, so it
    // comes back at the end.
    EXPECT_EQ(scene.freeSatellites, (QList<Satellite *>{free, orbiting}));
    EXPECT_NEAR(orbiting->x, 120.0, 1e-5);  // left from the circle at angle 0
    EXPECT_NEAR(orbiting->y, 100.0, 1e-5);

    // Sent back to the body it just left, it flies there like to any other.
    Satellite *again = addOrbiter(home, 180.0f);
    again->sendTo(home);
    EXPECT_EQ(again->targetBody, home);
    EXPECT_EQ(again->orbitBody, nullptr);
    EXPECT_TRUE(home->orbiters.isEmpty());
}
