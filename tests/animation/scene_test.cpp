/*
 * Checks the scene as the owner of the step order and of the list of free satellites. A scene step
 * applies forces, moves the bodies, which step their own orbiters, and then steps the free
 * satellites by their place in the list. That order decides which body position a satellite aims
 * at, and a capture changes the list while it is being walked.
 */
#include "world_fixture.h"

#include "circle_list.h"
#include "gl.h"

using SceneTest = WorldTest;

TEST_F(SceneTest, KeepsItsSizeAndStartsEmpty)
{
    const int sizes[][2] = {{1920, 1080}, {0, 0}, {0, 480}, {640, 0}};
    for (const auto &size : sizes) {
        Scene empty(size[0], size[1]);
        EXPECT_EQ(empty.width, size[0]);
        EXPECT_EQ(empty.height, size[1]);
        EXPECT_TRUE(empty.bodies.isEmpty());
        EXPECT_TRUE(empty.freeSatellites.isEmpty());
    }
}

TEST_F(SceneTest, EveryConstructionCompilesANewCircleList)
{
    // The fixture's own scene has already compiled this one; each new scene overwrites the shared
    // variable.
    const unsigned int first = circleList;
    ASSERT_NE(first, 0u);
    EXPECT_EQ(glIsList(first), GL_TRUE);
    Scene another(10, 10);
    EXPECT_NE(circleList, first);
    EXPECT_EQ(glIsList(circleList), GL_TRUE);
    EXPECT_EQ(glIsList(first), GL_TRUE);  // the old list is left alone
}

TEST_F(SceneTest, FreeListAppendsAndRemovesEveryOccurrence)
{
    Satellite *a = addSatellite(0, 0);
    Satellite *b = addSatellite(0, 0);
    Satellite *c = addSatellite(0, 0);
    // A duplicate is accepted, not filtered out, so removal has to take out both entries.
    scene.addFreeSatellite(a);
    ASSERT_EQ(scene.freeSatellites, (QList<Satellite *>{a, b, c, a}));

    scene.removeFreeSatellite(a);
    EXPECT_EQ(scene.freeSatellites, (QList<Satellite *>{b, c}));
    scene.removeFreeSatellite(a);
    EXPECT_EQ(scene.freeSatellites, (QList<Satellite *>{b, c}));
}

TEST_F(SceneTest, PlainSceneDispatchChangesNothing)
{
    Body *body = addBody(300, 300);
    Satellite *satellite = addSatellite(10, 20);
    scene.dispatchTick();
    EXPECT_EQ(satellite->targetBody, nullptr);
    EXPECT_EQ(satellite->x, 10.0f);
    EXPECT_EQ(body->x, 300.0f);
    EXPECT_EQ(scene.freeSatellites, (QList<Satellite *>{satellite}));
}

TEST_F(SceneTest, StepWithoutSatellitesRunsForcesAndBodies)
{
    Body *body = addBody(995, 500, 10.0f);  // overlapping the right edge
    scene.step();
    EXPECT_LT(body->vx, 0.0f);
    EXPECT_EQ(body->x, 995.0f + body->vx);
    // The force is cleared once used, so it does not pile up from step to step.
    EXPECT_EQ(body->fx, 0.0f);
}

TEST_F(SceneTest, SatellitesAimAtWhereTheirBodyMovedInTheSameStep)
{
    Body *body = addBody(500, 500, 10.0f);
    body->vx = 3.0f;
    Satellite *satellite = addSatellite(500, 300);
    satellite->sendTo(body);

    scene.step();

    // Makes sure the body really moved, as otherwise old and new position would give the same aim.
    ASSERT_GT(body->x, 502.0f);
    // This body is not part of the scene. The comparison relies on its default radius giving the
    // same orbit as 10.0.
    Body moved;
    moved.x = body->x;
    moved.y = body->y;
    Satellite probe(&scene);
    probe.x = 500;
    probe.y = 300;
    probe.targetBody = &moved;
    probe.step();
    scene.removeFreeSatellite(&probe);
    EXPECT_EQ(satellite->wantVx, probe.wantVx);
    EXPECT_EQ(satellite->wantVy, probe.wantVy);
}

// The list starts as drifting 0, captured, drifting 1, drifting 2, capturedToo, drifting 3. Each
// capture removes its entry and the next one slides into the place just visited, so the walk goes
// past it.
TEST_F(SceneTest, SatelliteBehindACaptureWaitsForTheNextStep)
{
    Body *body = addBody(500, 500, 10.0f);
    Satellite *drifting[4];
    drifting[0] = addSatellite(100, 100);
    Satellite *captured = addSatellite(510, 500);
    drifting[1] = addSatellite(200, 100);
    drifting[2] = addSatellite(300, 100);
    Satellite *capturedToo = addSatellite(500, 490);
    drifting[3] = addSatellite(400, 100);
    for (Satellite *s : drifting) {
        // With the desired velocity already reached, steering changes nothing and each step moves
        // exactly one pixel.
        s->vx = s->wantVx = 1.0f;
    }
    captured->sendTo(body);
    capturedToo->sendTo(body);

    scene.step();

    // In order of capture, not of angle: the body had its step, and with it the sorting, before
    // the satellites arrived.
    EXPECT_EQ(body->orbiters, (QList<Satellite *>{captured, capturedToo}));
    EXPECT_EQ(scene.freeSatellites, (QList<Satellite *>{drifting[0], drifting[1], drifting[2], drifting[3]}));
    EXPECT_EQ(drifting[0]->x, 101.0f);
    EXPECT_EQ(drifting[1]->x, 200.0f);  // moved up into the captured one's place: passed over
    EXPECT_EQ(drifting[2]->x, 301.0f);
    EXPECT_EQ(drifting[3]->x, 400.0f);  // behind the second capture

    scene.step();
    EXPECT_EQ(drifting[0]->x, 102.0f);
    EXPECT_EQ(drifting[1]->x, 201.0f);
    EXPECT_EQ(drifting[2]->x, 302.0f);
    EXPECT_EQ(drifting[3]->x, 401.0f);
}

TEST_F(SceneTest, OrbitingSatellitesAreSteppedOnceByTheirBody)
{
    Body *body = addBody(500, 500, 10.0f);
    Satellite *orbiter = addOrbiter(body, 0.0f);
    orbiter->angularSpeed = 4.0f;
    // A second step in the same pass would reach 4.2975 and roughly double the angle.
    scene.step();
    // One orbit step: the speed moves from 4 towards w (4.2975) by A (0.2865).
    EXPECT_FLOAT_EQ(orbiter->angularSpeed, 4.2865f);
    EXPECT_FLOAT_EQ(orbiter->angle, 4.2865f);
}
