#include "world_fixture.h"

namespace {

// A body of radius 10 at rest in the middle of the scene: orbit radius 20.
class OrbitSpacingTest : public WorldTest
{
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        body = addBody(500, 500, 10.0f);
    }

    // 1.5 px and 0.1 px/step on a circle of radius 20, with 57.3 degrees to the radian.
    const float cruise = float(1.5 * 57.3 / 20.0);
    const float accel = float(0.1 * 57.3 / 20.0);
    Body *body = nullptr;
};

}  // namespace

TEST_F(OrbitSpacingTest, SpeedsAreDerivedFromTheOrbitRadius)
{
    EXPECT_NEAR(cruise, 4.2975, 1e-6);
    EXPECT_NEAR(accel, 0.2865, 1e-6);
}

TEST_F(OrbitSpacingTest, SingleOrbiterCruisesAndIsStepped)
{
    Satellite *only = addOrbiter(body, 100.0f);
    body->step();
    EXPECT_EQ(only->targetAngularSpeed, cruise);
    EXPECT_EQ(only->angularAccel, accel);
    EXPECT_EQ(only->angularSpeed, accel);  // from rest, one step of acceleration
    EXPECT_EQ(only->angle, 100.0f + accel);
}

TEST_F(OrbitSpacingTest, OrbiterCloseBehindItsNeighbourIsSlowed)
{
    Satellite *at20 = addOrbiter(body, 20.0f);
    Satellite *at10 = addOrbiter(body, 10.0f);

    body->step();

    // Sorted by angle, and stepped and kept in that order.
    EXPECT_EQ(body->orbiters, (QList<Satellite *>{at10, at20}));
    // Spacing 180: the gap of 10 gives w * (10 * 0.5 / 180 + 0.5); the gap of 350 gives w.
    EXPECT_EQ(at10->targetAngularSpeed, float(cruise * (10.0f * 0.5 / 180.0f + 0.5)));
    EXPECT_NEAR(at10->targetAngularSpeed, 2.268, 1e-3);
    EXPECT_EQ(at20->targetAngularSpeed, cruise);
    EXPECT_EQ(at10->angularAccel, accel);
    EXPECT_EQ(at20->angularAccel, accel);
    EXPECT_EQ(at10->angle, 10.0f + accel);
    EXPECT_EQ(at20->angle, 20.0f + accel);
}

TEST_F(OrbitSpacingTest, SpacingIsTheIntegerShareOfTheTurn)
{
    // Seven orbiters 51 degrees apart are evenly spaced with 360 / 7 = 51 in integer division:
    // none of them is slowed. With 51.43 every one but the last would be.
    for (int k = 0; k < 7; ++k)
        addOrbiter(body, 51.0f * k);

    body->step();
    ASSERT_EQ(body->orbiters.count(), 7);
    for (int k = 0; k < 7; ++k)
        EXPECT_EQ(body->orbiters.at(k)->targetAngularSpeed, cruise) << "orbiter " << k;
}

TEST_F(OrbitSpacingTest, GapBelowSpacingIsLinearInTheGap)
{
    struct Case {
        int count;        // orbiters, the first at 0 and the second `gap` ahead, the rest far off
        float gap;
        int spacing;
    };
    const Case cases[] = {
        {2, 179.0f, 180},
        {7, 50.0f, 51},
        {11, 31.0f, 32},
        {13, 26.5f, 27},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " orbiters");
        Body *own = addBody(200, 200, 10.0f);
        Satellite *first = addOrbiter(own, 0.0f);
        addOrbiter(own, c.gap);
        // The others sit a full spacing or more apart behind the second.
        for (int k = 2; k < c.count; ++k)
            addOrbiter(own, c.gap + 0.5f + float(c.spacing) * (k - 1));
        own->step();
        EXPECT_EQ(first->targetAngularSpeed, float(cruise * (c.gap * 0.5 / c.spacing + 0.5)));
    }
}

TEST_F(OrbitSpacingTest, EqualAnglesSlowTheOneSortedFirstToHalfSpeed)
{
    Satellite *a = addOrbiter(body, 30.0f);
    Satellite *b = addOrbiter(body, 30.0f);
    body->step();
    Satellite *first = body->orbiters.at(0);
    Satellite *second = body->orbiters.at(1);
    EXPECT_TRUE((first == a && second == b) || (first == b && second == a));
    EXPECT_EQ(first->targetAngularSpeed, float(cruise * 0.5));
    EXPECT_EQ(second->targetAngularSpeed, cruise);
}

TEST_F(OrbitSpacingTest, LastOrbiterMeasuresItsGapAcrossZero)
{
    Satellite *low = addOrbiter(body, 5.0f);
    Satellite *high = addOrbiter(body, 355.0f);
    body->step();
    EXPECT_EQ(body->orbiters, (QList<Satellite *>{low, high}));
    EXPECT_EQ(high->targetAngularSpeed, float(cruise * (10.0f * 0.5 / 180.0f + 0.5)));
    EXPECT_EQ(low->targetAngularSpeed, cruise);
}

TEST_F(OrbitSpacingTest, AngleLessIsStrict)
{
    Satellite *a = addSatellite(0, 0);
    Satellite *b = addSatellite(0, 0);
    a->angle = 10.0f;
    b->angle = 10.5f;
    EXPECT_TRUE(angleLess(a, b));
    EXPECT_FALSE(angleLess(b, a));
    b->angle = 10.0f;
    EXPECT_FALSE(angleLess(a, b));
    EXPECT_FALSE(angleLess(b, a));
}
