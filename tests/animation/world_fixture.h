#ifndef ORRERY_TESTS_WORLD_FIXTURE_H
#define ORRERY_TESTS_WORLD_FIXTURE_H

#include "body.h"
#include "offscreen_context.h"
#include "satellite.h"
#include "scene.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// Building a scene compiles a display list, so every world test runs with a current context.
// One context serves the whole test run. It is released when the run ends, before main
// returns: one still alive while the process exits can crash Mesa's exit under Wine.
class SharedGlContext : public ::testing::Environment
{
public:
    static OffscreenContext &get()
    {
        static SharedGlContext *const environment = static_cast<SharedGlContext *>(
            ::testing::AddGlobalTestEnvironment(new SharedGlContext));
        if (!environment->context)
            environment->context.reset(new OffscreenContext(16, 16));
        return *environment->context;
    }

    void TearDown() override { context.reset(); }

private:
    std::unique_ptr<OffscreenContext> context;
};

class GlTest : public ::testing::Test
{
protected:
    static OffscreenContext &sharedContext() { return SharedGlContext::get(); }

    void SetUp() override { ASSERT_TRUE(context.isValid()) << context.error(); }

    OffscreenContext &context = sharedContext();
};

// A plain scene that the test populates by hand. The scene deletes the bodies; the satellites
// are the test's own and go with the fixture.
class WorldTest : public GlTest
{
protected:
    Body *addBody(float x, float y, float radius = 10.0f)
    {
        Body *body = new Body;
        body->x = x;
        body->y = y;
        body->radius = radius;
        scene.bodies.append(body);
        return body;
    }

    Satellite *addSatellite(float x, float y)
    {
        satellites.emplace_back(new Satellite(&scene));
        Satellite *satellite = satellites.back().get();
        satellite->x = x;
        satellite->y = y;
        return satellite;
    }

    // Puts a satellite into orbit without going through a capture.
    Satellite *addOrbiter(Body *body, float angle)
    {
        Satellite *satellite = addSatellite(0.0f, 0.0f);
        satellite->angle = angle;
        satellite->orbitBody = body;
        scene.removeFreeSatellite(satellite);
        body->attach(satellite);
        return satellite;
    }

    Scene scene{1000, 1000};
    std::vector<std::unique_ptr<Satellite>> satellites;
};

#endif
