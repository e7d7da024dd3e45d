/*
 * Lets render tests build a small world by hand, draw it, and examine the outcome as pixels or as
 * recorded primitives. The pixel path runs from the context through readFrame to a Frame, whose
 * lit pixels are compared with sets such as dotAt builds. The other path runs a draw call in
 * feedback mode and parses the value stream it leaves.
 */
#include "render_fixture.h"

std::set<std::pair<int, int>> Frame::litPixels() const
{
    std::set<std::pair<int, int>> result;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (lit(x, y))
                result.insert({x, y});
        }
    }
    return result;
}

std::set<std::pair<int, int>> dotAt(int x, int y)
{
    std::set<std::pair<int, int>> result;
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx)
            result.insert({x + dx, y + dy});
    }
    return result;
}

std::vector<FeedbackPrimitive> recordFeedback(const std::function<void()> &draw)
{
    std::vector<GLfloat> buffer(1 << 16);
    // The buffer has to be registered before the switch to GL_FEEDBACK, or GL rejects the mode
    // change.
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_2D, buffer.data());
    glRenderMode(GL_FEEDBACK);
    draw();
    // Leaving feedback mode returns the number of floats written, not of primitives. It is
    // negative on overflow, and then the loop below never runs and the result is empty.
    const GLint used = glRenderMode(GL_RENDER);
    EXPECT_GE(used, 0) << "feedback buffer overflowed";

    std::vector<FeedbackPrimitive> primitives;
    GLint i = 0;
    // GL_2D stores two floats per vertex, so another feedback type would need another stride here.
    auto vertex = [&] {
        const std::pair<float, float> v{buffer[i], buffer[i + 1]};
        i += 2;
        return v;
    };
    while (i < used) {
        FeedbackPrimitive primitive;
        primitive.token = static_cast<GLint>(buffer[i++]);
        switch (primitive.token) {
        case GL_POINT_TOKEN:
        case GL_BITMAP_TOKEN:
        case GL_DRAW_PIXEL_TOKEN:
        case GL_COPY_PIXEL_TOKEN:
            primitive.vertices.push_back(vertex());
            break;
        case GL_LINE_TOKEN:
        case GL_LINE_RESET_TOKEN:
            primitive.vertices.push_back(vertex());
            primitive.vertices.push_back(vertex());
            break;
        // A count precedes the vertices: a triangle is the token, 3, then six floats.
        case GL_POLYGON_TOKEN: {
            const int count = static_cast<int>(buffer[i++]);
            for (int k = 0; k < count; ++k)
                primitive.vertices.push_back(vertex());
            break;
        }
        // One user value follows and no vertex; skipping it keeps the next read on a token.
        case GL_PASS_THROUGH_TOKEN:
            ++i;
            break;
        // The length of an unknown record can't be told, so parsing stops with what it has.
        default:
            ADD_FAILURE() << "unknown feedback token " << primitive.token;
            return primitives;
        }
        primitives.push_back(primitive);
    }
    return primitives;
}

void RenderTest::SetUp()
{
    ASSERT_TRUE(context.isValid()) << context.error();
}

Frame RenderTest::readFrame() const
{
    Frame frame;
    frame.width = context.width();
    frame.height = context.height();
    frame.rgba = context.readPixels();
    return frame;
}

Body *RenderTest::addBody(Scene &scene, float x, float y, float radius)
{
    Body *body = new Body;
    body->x = x;
    body->y = y;
    body->radius = radius;
    body->mass = 0;
    scene.bodies.append(body);
    return body;
}

Satellite *RenderTest::addFreeSatellite(Scene &scene, float x, float y)
{
    // Each satellite has its own allocation, so returned pointers survive growth of the vector.
    satellites.push_back(std::make_unique<Satellite>(&scene));
    Satellite *satellite = satellites.back().get();
    satellite->x = x;
    satellite->y = y;
    return satellite;
}

Satellite *RenderTest::addOrbiter(Scene &scene, Body *body, float angle)
{
    Satellite *satellite = addFreeSatellite(scene, 0, 0);
    // It starts out as a free satellite, so it leaves that list before the body takes it.
    scene.removeFreeSatellite(satellite);
    body->attach(satellite);
    satellite->orbitBody = body;
    satellite->angle = angle;
    return satellite;
}
