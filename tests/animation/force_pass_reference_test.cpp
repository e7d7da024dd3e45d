// The force pass must give every body the very bits that visiting all pairs in list order, with
// the roundings written out here, gives: for more bodies than fit on screen, centres far outside
// the scene, offsets of exactly 200 pixels, and centres that are not numbers or are infinite.
#include "world_fixture.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Forces {
    std::vector<float> x;
    std::vector<float> y;
};

double pushedAway(double value)
{
    return value > 0.0 ? value + 1.0 : value - 1.0;
}

// Every pair in list order, with the roundings and the order of additions of the pass.
Forces forcesOfEveryPair(const QList<Body *> &bodies, int width, int height)
{
    const int n = bodies.count();
    Forces f{std::vector<float>(n, 0.0f), std::vector<float>(n, 0.0f)};
    // What addForce does: one float addition to each accumulator, the zeros included.
    auto add = [&f](int k, float forceX, float forceY) {
        f.x[k] += forceX;
        f.y[k] += forceY;
    };
    for (int i = 0; i < n; ++i) {
        const Body &p = *bodies.at(i);
        const float cx = p.x < 0.0f ? 0.0f : (p.x > width ? float(width) : p.x);
        const float cy = p.y < 0.0f ? 0.0f : (p.y > height ? float(height) : p.y);
        const float k = 100.0 * 5.0f * p.charge;
        const float toRight = double(width) - cx;
        const double toTop = double(height) - cy;
        add(i, k / (double(cx) * cx + 1.0f) - k / (double(toRight) * toRight + 1.0f),
            k / (double(cy) * cy + 1.0f) - k / (toTop * toTop + 1.0f));
        if (double(p.x) + p.radius > width)
            add(i, 10.0f * (double(width) - p.radius - p.x), 0.0f);
        else if (double(p.x) - p.radius < 0.0f)
            add(i, 10.0f * (double(p.radius) - p.x), 0.0f);
        if (double(p.y) + p.radius > height)
            add(i, 0.0f, 10.0f * (double(height) - p.radius - p.y));
        else if (double(p.y) - p.radius < 0.0f)
            add(i, 0.0f, 10.0f * (double(p.radius) - p.y));

        for (int j = i + 1; j < n; ++j) {
            const Body &q = *bodies.at(j);
            const float dx = pushedAway(double(q.x) - p.x);
            const float rawDy = double(q.y) - p.y;
            const double dy = pushedAway(rawDy);
            const double sum = double(dx) * dx + dy * dy;
            if (sum > 40000.0f)
                continue;
            const float d2 = sum;
            const float d = std::sqrt(double(d2));
            const float ux = dx / double(d);
            double force = double(q.charge) / d2 * 100.0f * p.charge;
            if (d < double(p.radius) + q.radius)
                force = force + 5.0f * (double(q.radius) + p.radius - d);
            const float gx = force * ux;
            const float gy = force * (dy / d);
            add(j, gx, gy);
            add(i, -gx, -gy);
        }
    }
    return f;
}

std::uint32_t bitsOf(float value)
{
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// A small generator of its own, so that the scenes do not depend on the C library.
class Positions
{
public:
    float next(float low, float high)
    {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return low + (high - low) * float(state >> 40) / float(1 << 24);
    }

private:
    std::uint64_t state = 12345;
};

struct Layout {
    const char *name;
    int width;
    int height;
};

void PrintTo(const Layout &layout, std::ostream *out)
{
    *out << layout.name;
}

class ForcePassReferenceTest : public GlTest, public ::testing::WithParamInterface<Layout>
{
protected:
    Body *add(float x, float y, float radius = 15.0f, float charge = 3.0f)
    {
        Body *body = new Body;
        body->x = x;
        body->y = y;
        body->radius = radius;
        body->charge = charge;
        scene->bodies.append(body);
        return body;
    }

    void fill(const char *name)
    {
        Positions random;
        const float w = scene->width;
        const float h = scene->height;
        const std::string layout = name;
        if (layout == "crowd") {
            // Three times the saver's bodies, dense enough for many overlaps.
            for (int k = 0; k < 150; ++k)
                add(random.next(-50, w + 50), random.next(-50, h + 50), random.next(10, 19));
        } else if (layout == "far") {
            // Centres far beyond the scene on every side, some of them within range of each other.
            for (int k = 0; k < 90; ++k)
                add(random.next(-6000, 14000), random.next(-3000, 9000));
            for (int k = 0; k < 10; ++k)
                add(9000 + 150.0f * k, 7000 - 150.0f * k);
        } else if (layout == "edges") {
            // Offsets of 198, 199, 200 and 201 pixels from many starting points, in x, y and both.
            for (int k = 0; k < 6; ++k) {
                for (float base : {64.0f * k, 64.0f * k + 63.0f}) {
                    for (float step : {198.0f, 199.0f, 200.0f, 201.0f}) {
                        add(base, 300);
                        add(base + step, 300);
                        add(500, base + step);
                    }
                }
            }
        } else {
            // Numbers that are not: every pair with a NaN gets NaN forces, two infinities on
            // the same side meet in NaN, opposite infinities stay out of range.
            const float nan = std::numeric_limits<float>::quiet_NaN();
            const float inf = std::numeric_limits<float>::infinity();
            for (int k = 0; k < 70; ++k)
                add(random.next(0, w), random.next(0, h));
            add(nan, 100);
            add(100, nan);
            add(inf, 200);
            add(inf, 210);
            add(-inf, 200);
            add(300, -inf);
            add(300, inf);
            add(inf, inf);
        }
    }

    std::unique_ptr<Scene> scene;
};

TEST_P(ForcePassReferenceTest, GivesTheBitsOfVisitingEveryPair)
{
    const Layout layout = GetParam();
    scene.reset(new Scene(layout.width, layout.height));
    fill(layout.name);
    const Forces expected = forcesOfEveryPair(scene->bodies, layout.width, layout.height);

    scene->applyForces();

    int interacting = 0;
    for (int k = 0; k < scene->bodies.count(); ++k) {
        const Body &body = *scene->bodies.at(k);
        EXPECT_EQ(bitsOf(body.fx), bitsOf(expected.x[k])) << layout.name << " body " << k;
        EXPECT_EQ(bitsOf(body.fy), bitsOf(expected.y[k])) << layout.name << " body " << k;
        interacting += body.fx != 0.0f || body.fy != 0.0f;
    }
    EXPECT_GT(interacting, 0);
}

INSTANTIATE_TEST_SUITE_P(Scenes, ForcePassReferenceTest,
                         ::testing::Values(Layout{"crowd", 1920, 1080}, Layout{"far", 9000, 5000},
                                           Layout{"edges", 1000, 1000},
                                           Layout{"numbers", 1920, 1080}),
                         [](const ::testing::TestParamInfo<Layout> &info) {
                             return std::string(info.param.name);
                         });

}  // namespace
