/*
 * Checks what a whole scene draws: the order of primitives, the single simulation step inside a
 * draw, and independence from GL state left by earlier frames. Order is read from feedback
 * records, since pixels can't show it; the step is checked by comparing a drawn world with one
 * that was only stepped; state is checked by comparing complete frames.
 */
#include "render_fixture.h"

#include <cmath>

namespace {

using SceneDrawingTest = RenderTest;

struct Point
{
    float x;
    float y;
};

// Intensity-weighted centre of the lit pixels within `reach` of (x, y).
Point litCentre(const Frame &frame, float x, float y, float reach)
{
    // Pixel (px, py) covers a unit square, so its centre is at +0.5. Weighting by red lets
    // smoothed edge pixels count in part. With nothing lit the division is 0 / 0, and the
    // resulting NaN fails the caller's EXPECT_NEAR.
    double sum = 0, sumX = 0, sumY = 0;
    for (int py = 0; py < frame.height; ++py) {
        for (int px = 0; px < frame.width; ++px) {
            if (std::hypot(px + 0.5 - x, py + 0.5 - y) > reach)
                continue;
            const double w = frame.red(px, py);
            sum += w;
            sumX += w * (px + 0.5);
            sumY += w * (py + 0.5);
        }
    }
    return {static_cast<float>(sumX / sum), static_cast<float>(sumY / sum)};
}

// Exact equality is intended here and for satellites: both worlds start from the same values and
// run the same arithmetic, so no tolerance is needed.
void expectSameBody(const Body &a, const Body &b)
{
    EXPECT_EQ(a.fx, b.fx);
    EXPECT_EQ(a.fy, b.fy);
    EXPECT_EQ(a.ax, b.ax);
    EXPECT_EQ(a.ay, b.ay);
    EXPECT_EQ(a.vx, b.vx);
    EXPECT_EQ(a.vy, b.vy);
    EXPECT_EQ(a.x, b.x);
    EXPECT_EQ(a.y, b.y);
    EXPECT_EQ(a.orbiters.count(), b.orbiters.count());
}

void expectSameSatellite(const Satellite &a, const Satellite &b)
{
    EXPECT_EQ(a.angle, b.angle);
    EXPECT_EQ(a.angularSpeed, b.angularSpeed);
    EXPECT_EQ(a.targetAngularSpeed, b.targetAngularSpeed);
    EXPECT_EQ(a.angularAccel, b.angularAccel);
    EXPECT_EQ(a.x, b.x);
    EXPECT_EQ(a.y, b.y);
    EXPECT_EQ(a.vx, b.vx);
    EXPECT_EQ(a.vy, b.vy);
    EXPECT_EQ(a.wantVx, b.wantVx);
    EXPECT_EQ(a.wantVy, b.wantVy);
}

}  // namespace

TEST_F(SceneDrawingTest, DrawsCirclesThenEachBodysOrbitersThenFreeSatellites)
{
    Scene scene(size, size);
    Body *left = addBody(scene, 50, 100, 10);
    Body *right = addBody(scene, 150, 100, 10);
    // List order, not angle order: a body of mass 0 never sorts its orbiters.
    addOrbiter(scene, left, 90);
    // Angle 90 was added before angle 0, so a sort by angle would swap the first two expected
    // dots.
    addOrbiter(scene, left, 0);
    addOrbiter(scene, right, 180);
    addFreeSatellite(scene, 20, 20);
    addFreeSatellite(scene, 180, 180);

    const auto primitives = recordFeedback([&] { scene.draw(); });

    // Lines first, the left body's before the right body's; then the dots.
    int linesLeft = 0;
    int linesRight = 0;
    std::vector<Point> points;
    for (const auto &primitive : primitives) {
        if (primitive.token == GL_POINT_TOKEN) {
            points.push_back({primitive.vertices[0].first, primitive.vertices[0].second});
            continue;
        }
        EXPECT_TRUE(points.empty()) << "a line after a dot";
        for (const auto &v : primitive.vertices) {
            // The centres are 100 apart and both radii are 10, so a vertex can lie on only one of
            // the circles. Whatever isn't on the left one must be on the right one.
            if (std::abs(std::hypot(v.first - 50, v.second - 100) - 10) < 0.01) {
                EXPECT_EQ(linesRight, 0) << "a line of the left body after one of the right body";
                // Both counters count vertices, two for each line, and only matter as zero or not.
                ++linesLeft;
            } else {
                EXPECT_NEAR(std::hypot(v.first - 150, v.second - 100), 10, 0.01);
                ++linesRight;
            }
        }
    }
    EXPECT_GT(linesLeft, 0);
    EXPECT_GT(linesRight, 0);

    // Orbiters sit 20 from the centre, radius 10 plus 10: left at 90 degrees is (50, 120), left at
    // 0 is (70, 100), right at 180 is (130, 100). The free satellites follow in the order they
    // were added.
    const Point expected[] = {{50, 120}, {70, 100}, {130, 100}, {20, 20}, {180, 180}};
    // Fatal on mismatch, because the loop indexes both lists by the same i.
    ASSERT_EQ(points.size(), std::size(expected));
    for (size_t i = 0; i < points.size(); ++i) {
        EXPECT_NEAR(points[i].x, expected[i].x, 1e-3) << "dot " << i;
        EXPECT_NEAR(points[i].y, expected[i].y, 1e-3) << "dot " << i;
    }
}

TEST_F(SceneDrawingTest, StepsOnceAndDrawsTheSteppedWorld)
{
    // Two identical worlds in motion: one drawn, one only stepped.
    struct World
    {
        Scene scene{size, size};
        Body *moving = nullptr;
        Body *carrier = nullptr;
    };
    World drawn, stepped;
    // Both worlds get the same calls in the same order, which the index-by-index comparison below
    // relies on. Masses are non-zero here so that the step really moves things.
    for (World *w : {&drawn, &stepped}) {
        w->moving = addBody(w->scene, 60, 100, 10);
        w->moving->mass = 314;
        w->moving->vx = 3;
        w->moving->vy = 1;
        w->carrier = addBody(w->scene, 140, 100, 12);
        w->carrier->mass = 452;
        addOrbiter(w->scene, w->carrier, 30)->angularSpeed = 2;
        Satellite *flyer = addFreeSatellite(w->scene, 20, 20);
        flyer->vx = 1;
        flyer->targetBody = w->moving;
    }

    // If draw stepped twice or not at all, its world would differ from the one stepped exactly
    // once.
    drawn.scene.draw();
    stepped.scene.step();

    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        expectSameBody(*drawn.scene.bodies[i], *stepped.scene.bodies[i]);
    }
    expectSameSatellite(*drawn.carrier->orbiters[0], *stepped.carrier->orbiters[0]);
    expectSameSatellite(*drawn.scene.freeSatellites[0], *stepped.scene.freeSatellites[0]);

    // The ring is drawn where the step has taken the body, about 3 pixels on from where it was.
    ASSERT_GT(drawn.moving->x, 62.5f);
    const Frame frame = readFrame();
    // A reach of 13 takes in the ring of radius 10 with its soft edge, and stops well short of the
    // carrier's ring, which begins near x = 128.
    const Point centre = litCentre(frame, drawn.moving->x, drawn.moving->y, 13);
    EXPECT_NEAR(centre.x, drawn.moving->x, 0.3);
    EXPECT_NEAR(centre.y, drawn.moving->y, 0.3);
}

TEST_F(SceneDrawingTest, SetsProjectionAndStateAfreshOnEveryFrame)
{
    Scene small(100, 60);
    addBody(small, 30, 30, 10);
    addFreeSatellite(small, 80, 30);
    Scene large(size, size);
    addFreeSatellite(large, 150, 150);

    small.draw();
    const Frame first = readFrame();
    std::set<std::pair<int, int>> beyondRing;
    for (const auto &p : first.litPixels()) {
        // The ring spans x from 20 to 40, so 45 separates it from the dot, whose pixels are at 79
        // to 81.
        if (p.first > 45)
            beyondRing.insert(p);
    }
    EXPECT_EQ(beyondRing, dotAt(80, 30));

    large.draw();
    // Compares the whole frame, so the small scene's ring and dot must have been cleared away.
    EXPECT_EQ(readFrame().litPixels(), dotAt(150, 150));

    // Leave behind everything a frame sets, then draw the small scene again.
    glClearColor(1, 0, 0, 1);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-1, 1, -1, 1, -1, 1);
    glViewport(10, 10, 50, 50);
    glMatrixMode(GL_MODELVIEW);
    glTranslatef(30, 30, 0);
    glRotatef(20, 0, 0, 1);
    // The texture matrix stays selected, so the scene has to choose its matrix mode itself before
    // loading a projection.
    glMatrixMode(GL_TEXTURE);
    glDisable(GL_BLEND);
    glDisable(GL_LINE_SMOOTH);
    glBlendFunc(GL_ONE, GL_ZERO);
    glColor3f(1, 0, 0);
    glLineWidth(5);
    glPointSize(9);

    small.draw();
    // Every byte counts, alpha included, so a leaked colour, width, blend mode or transform shows
    // up as a difference.
    EXPECT_TRUE(readFrame().rgba == first.rgba);
}
