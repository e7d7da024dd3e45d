#ifndef ORRERY_TESTS_RENDER_FIXTURE_H
#define ORRERY_TESTS_RENDER_FIXTURE_H

#include "body.h"
#include "gl.h"
#include "offscreen_context.h"
#include "satellite.h"
#include "scene.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <utility>
#include <vector>

// A colour buffer read back from the context, addressed with y growing upwards.
struct Frame
{
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;

    int red(int x, int y) const { return rgba[(static_cast<size_t>(y) * width + x) * 4]; }
    const std::uint8_t *pixel(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
    bool lit(int x, int y) const { return red(x, y) != 0; }

    // Every pixel whose red channel is not 0, as (x, y).
    std::set<std::pair<int, int>> litPixels() const;
};

// The pixels of a 3 x 3 dot centred on pixel (x, y).
std::set<std::pair<int, int>> dotAt(int x, int y);

// One primitive recorded in feedback mode, with window coordinates of its vertices.
struct FeedbackPrimitive
{
    GLint token = 0;  // GL_POINT_TOKEN, GL_LINE_TOKEN, GL_LINE_RESET_TOKEN, ...
    std::vector<std::pair<float, float>> vertices;
};

// Runs `draw` in GL_FEEDBACK mode (GL_2D) and returns what reached the rasteriser, in order.
std::vector<FeedbackPrimitive> recordFeedback(const std::function<void()> &draw);

// A 200 x 200 context, current for the whole test, and helpers that build a world by hand.
// Bodies get mass 0 so that the step inside Scene::draw moves neither them nor their orbiters.
class RenderTest : public ::testing::Test
{
protected:
    static constexpr int size = 200;

    void SetUp() override;

    Frame readFrame() const;

    Body *addBody(Scene &scene, float x, float y, float radius);
    Satellite *addFreeSatellite(Scene &scene, float x, float y);
    Satellite *addOrbiter(Scene &scene, Body *body, float angle);

    OffscreenContext context{size, size};
    std::vector<std::unique_ptr<Satellite>> satellites;  // no scene owns its satellites
};

#endif
