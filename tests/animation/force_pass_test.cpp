#include "world_fixture.h"

#include <cmath>

namespace {

using ForcePassTest = WorldTest;

// k of the soft walls for a body of charge 3: repulsion 100 x wall charge 5 x 3.
const double wallK = 1500.0;

// The soft wall push along one axis for a centre at c (already within 0..size).
double softPush(double c, int size)
{
    return wallK / (c * c + 1.0) - wallK / ((size - c) * (size - c) + 1.0);
}

struct Force {
    float x;
    float y;
};

// The pair force that Q receives from P, worked out independently with the same roundings.
Force pairForceOnQ(const Body &p, const Body &q)
{
    double dx = double(q.x) - p.x;
    const float rawDy = double(q.y) - p.y;
    dx = dx > 0 ? dx + 1 : dx - 1;
    const float pushedDx = dx;
    const double dy = rawDy > 0 ? rawDy + 1.0 : rawDy - 1.0;
    const float d2 = double(pushedDx) * pushedDx + dy * dy;
    const float d = std::sqrt(double(d2));
    double force = double(q.charge) / d2 * 100.0 * p.charge;
    if (d < double(p.radius) + q.radius)
        force += 5.0 * (double(q.radius) + p.radius - d);
    const float ux = pushedDx / double(d);
    return {float(force * ux), float(force * (dy / d))};
}

}  // namespace

TEST_F(ForcePassTest, CoincidentCentresPartDiagonally)
{
    Body *first = addBody(500, 500, 10.0f);
    Body *second = addBody(500, 500, 12.0f);
    first->charge = 3.0f;
    second->charge = 3.0f;

    scene.applyForces();

    // dx = dy = -1, d = sqrt 2; the walls cancel in the middle of the scene.
    const double d = float(std::sqrt(2.0));
    const double force = 3.0 * 3.0 * 100.0 / 2.0 + 5.0 * (22.0 - d);
    EXPECT_NEAR(second->fx, -force / d, 1e-3);
    EXPECT_NEAR(second->fy, -force / d, 1e-3);
    EXPECT_EQ(first->fx, -second->fx);
    EXPECT_EQ(first->fy, -second->fy);
}

TEST_F(ForcePassTest, MirroredPairGetsExactlyMirroredForces)
{
    scene.width = 200;
    scene.height = 100;
    Body *left = addBody(80, 50);
    Body *right = addBody(120, 50);
    left->charge = right->charge = 3.0f;

    scene.applyForces();

    EXPECT_LT(left->fx, 0.0f);   // pushed away from the other body, against the nearer wall
    EXPECT_EQ(left->fx, -right->fx);
    // The one-pixel push makes dy = -1: the earlier body goes up, the later one down.
    EXPECT_GT(left->fy, 0.0f);
    EXPECT_EQ(left->fy, -right->fy);
    // Nothing else moves or is consumed by the pass.
    EXPECT_EQ(left->x, 80.0f);
    EXPECT_EQ(left->vx, 0.0f);
}

TEST_F(ForcePassTest, PairsInteractUpToTwoHundredPixelsOnThePushedDifferences)
{
    struct Case {
        float qx, qy;
        bool interacts;
    };
    const Case cases[] = {
        {599, 500, false},     // pushed (200, -1): 40001
        {598, 500, true},      // pushed (199, -1): 39602
        {591, 555, true},      // pushed (192, 56): exactly 40000 still interacts
        {591, 555.01f, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "Q at (" << c.qx << ", " << c.qy << ")");
        Scene pair(1000, 1000);
        Scene alone(1000, 1000);
        for (Scene *s : {&pair, &alone}) {
            Body *p = new Body;
            p->x = 400;
            p->y = 500;
            p->charge = 3.0f;
            s->bodies.append(p);
        }
        Body *q = new Body;
        q->x = c.qx;
        q->y = c.qy;
        q->charge = 3.0f;
        pair.bodies.append(q);

        pair.applyForces();
        alone.applyForces();
        const bool pushed = pair.bodies.at(0)->fx != alone.bodies.at(0)->fx
                            || pair.bodies.at(0)->fy != alone.bodies.at(0)->fy;
        EXPECT_EQ(pushed, c.interacts);
    }
}

TEST_F(ForcePassTest, SoftWallAtOrBeyondTheEdgePushesWithFullStrength)
{
    // Radius 0, so that only positions below 0 also get the hard wall spring.
    const float positions[] = {0.0f, -3.0f, -40.0f};
    for (float x : positions) {
        SCOPED_TRACE(testing::Message() << "x = " << x);
        Scene single(1000, 1000);
        Body *body = new Body;
        body->x = x;
        body->y = 500;
        body->radius = 0.0f;
        body->charge = 3.0f;
        single.bodies.append(body);
        single.applyForces();
        const double spring = x < 0 ? 10.0 * (0.0 - x) : 0.0;
        EXPECT_NEAR(body->fx, wallK - wallK / (1000.0 * 1000.0 + 1.0) + spring, 1e-3);
        EXPECT_EQ(body->fy, 0.0f);  // mid-height: the two walls cancel
    }
}

TEST_F(ForcePassTest, HardWallSpringsPushOverlappingDiscsBack)
{
    struct Case {
        float x, y, radius;
        double springX, springY;
    };
    const Case cases[] = {
        {995, 500, 10, -50, 0},     // 5 px left of the right edge
        {5, 500, 10, 50, 0},
        {500, 997, 10, 0, -70},
        {500, 4, 12, 0, 80},
        {10, 500, 10, 0, 0},        // touching is not overlapping: the tests are strict
        {990, 990, 10, 0, 0},
        {3, 996, 10, 70, -60},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.x << ", " << c.y << ") r " << c.radius);
        Scene single(1000, 1000);
        Body *body = new Body;
        body->x = c.x;
        body->y = c.y;
        body->radius = c.radius;
        body->charge = 3.0f;
        single.bodies.append(body);
        single.applyForces();
        EXPECT_NEAR(body->fx, softPush(c.x, 1000) + c.springX, 1e-3);
        EXPECT_NEAR(body->fy, softPush(c.y, 1000) + c.springY, 1e-3);
    }
}

// Float sums depend on their order; this layout makes the order show in the last bits.
TEST_F(ForcePassTest, EachBodyAccumulatesInListOrder)
{
    Body *a = addBody(36.7f, 499.5f, 10.0f);
    Body *b = addBody(5.5f, 513.0f, 12.0f);   // overlaps the left wall
    Body *c = addBody(62.7f, 557.4f, 15.0f);
    for (Body *body : {a, b, c})
        body->charge = 3.0f;

    const Force ab = pairForceOnQ(*a, *b);
    const Force bc = pairForceOnQ(*b, *c);
    const Force ac = pairForceOnQ(*a, *c);
    const float softB = softPush(b->x, 1000);
    const float springB = 10.0 * (double(b->radius) - b->x);

    scene.applyForces();

    // b: its pair with a (b is Q), its soft wall, its x spring, then its pair with c (b is P).
    float expected = 0.0f;
    expected += ab.x;
    expected += softB;
    expected += springB;
    expected += -bc.x;
    EXPECT_EQ(b->fx, expected);

    // c: both pairs first, in list order, then its own walls.
    const float softC = softPush(c->x, 1000);
    float expectedC = 0.0f;
    expectedC += ac.x;
    expectedC += bc.x;
    expectedC += softC;
    EXPECT_EQ(c->fx, expectedC);

    // The layout is one where another order gives another float.
    float wallsFirst = 0.0f;
    wallsFirst += softB;
    wallsFirst += springB;
    wallsFirst += ab.x;
    wallsFirst += -bc.x;
    float summedPairs = 0.0f;
    summedPairs += float(ab.x - bc.x);
    summedPairs += softB;
    summedPairs += springB;
    EXPECT_NE(wallsFirst, expected);
    EXPECT_NE(summedPairs, expected);
}
