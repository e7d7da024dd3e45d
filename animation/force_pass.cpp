#include "scene.h"

#include "body.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

const float repulsionConstant = 100.0f;
const float wallCharge = 5.0f;
const float wallSpring = 10.0f;
const float overlapSpring = 5.0f;

static float clampTo(float value, int high)
{
    if (value < 0.0f)
        return 0.0f;
    if (value > high)
        return float(high);
    return value;
}

// Each edge repels like a fixed charge, softened by 1 so that the push is finite at the edge;
// a disc that overlaps an edge is also sprung back across it.
static void pushFromWalls(Body *p, int width, int height)
{
    const float cx = clampTo(p->x, width);
    const float cy = clampTo(p->y, height);
    const float k = double(repulsionConstant) * wallCharge * p->charge;
    const float toRight = double(width) - cx;
    const double softX = k / (double(cx) * cx + 1.0f) - k / (double(toRight) * toRight + 1.0f);
    const double toTop = double(height) - cy;
    const double softY = k / (double(cy) * cy + 1.0f) - k / (toTop * toTop + 1.0f);
    p->addForce(softX, softY);

    if (double(p->x) + p->radius > width)
        p->addForce(wallSpring * (double(width) - p->radius - p->x), 0.0f);
    else if (double(p->x) - p->radius < 0.0f)
        p->addForce(wallSpring * (double(p->radius) - p->x), 0.0f);

    if (double(p->y) + p->radius > height)
        p->addForce(0.0f, wallSpring * (double(height) - p->radius - p->y));
    else if (double(p->y) - p->radius < 0.0f)
        p->addForce(0.0f, wallSpring * (double(p->radius) - p->y));
}

// +1 above zero, -1 otherwise (zero included), looked up rather than branched on: the sign of
// a pair's offset is as good as random.
static inline double awayFromZero(double value)
{
    static const double push[2] = {-1.0, 1.0};
    return push[value > 0.0];
}

// The offsets from P to Q, each pushed one pixel away from zero so that coincident centres
// still part, and the square of their length.
struct PairOffset {
    float dx;
    double dy;
    double lengthSquared;
};

static inline PairOffset offsetBetween(const Body *p, const Body *q)
{
    const double rawDx = double(q->x) - p->x;
    const float rawDy = double(q->y) - p->y;
    PairOffset offset;
    offset.dx = rawDx + awayFromZero(rawDx);
    offset.dy = rawDy + awayFromZero(rawDy);
    offset.lengthSquared = double(offset.dx) * offset.dx + offset.dy * offset.dy;
    return offset;
}

// Within 200 pixels, measured on the pushed offsets; 200 itself still counts. A NaN counts too.
static inline bool withinRange(const PairOffset &offset)
{
    return !(offset.lengthSquared > 40000.0f);
}

// Inverse-square repulsion within range, with a spring added where the discs overlap.
static void repelPair(Body *p, Body *q)
{
    const PairOffset offset = offsetBetween(p, q);
    if (!withinRange(offset))
        return;

    const float d2 = offset.lengthSquared;
    const float d = std::sqrt(double(d2));
    const float ux = offset.dx / double(d);
    const double uy = offset.dy / d;

    double force = double(q->charge) / d2 * repulsionConstant * p->charge;
    if (d < double(p->radius) + q->radius)
        force = force + overlapSpring * (double(q->radius) + p->radius - d);

    const float gx = force * ux;
    const float gy = force * uy;
    q->addForce(gx, gy);
    p->addForce(-gx, -gy);
}

// Bodies whose centres are more than 200 pixels apart along either axis never interact: the
// pushed offset is then over 201, its square alone over 40000. A grid of cells 64 pixels wide
// finds, for each body, the few others near enough to be worth the exact test: those whose
// column and whose row are each at most four cells from its own.
//
// A grid covers a batch of up to 64 consecutive bodies, one bit each in its masks: for every
// column the bodies near it, and for every row the same.
class NearbyBodies
{
public:
    static const int batchSize = 64;

    NearbyBodies(const QList<Body *> &bodies, int first, int last)
        : first(first), last(last), members(0), nearColumns(), nearRows(), lost(0)
    {
        for (int j = first; j < last; ++j) {
            const Body *q = bodies.at(j);
            const std::uint64_t bit = std::uint64_t(1) << (j - first);
            members |= bit;
            columnOf[j - first] = cellOf(q->x);
            rowOf[j - first] = cellOf(q->y);
            if (columnOf[j - first] == lostCell || rowOf[j - first] == lostCell)
                lost |= bit;
            else {
                markAround(nearColumns, columnOf[j - first], bit);
                markAround(nearRows, rowOf[j - first], bit);
            }
        }
    }

    // The batch's bodies that may lie within range of body i, one bit each. A centre that is
    // not a number is compared with every other, as the exact test would let it.
    std::uint64_t near(int i, const Body *p) const
    {
        const bool inBatch = i >= first && i < last;
        const int column = inBatch ? columnOf[i - first] : cellOf(p->x);
        const int row = inBatch ? rowOf[i - first] : cellOf(p->y);
        if (column == lostCell || row == lostCell)
            return members;
        return (nearColumns[column + reach] & nearRows[row + reach]) | lost;
    }

private:
    static const int cellCount = 64;  // 4096 pixels; centres beyond share the edge cells
    static const int reach = 4;       // 200 pixels span at most four cell boundaries
    static const int lostCell = -1;

    // 64 is a power of two, so the division is exact and a cell never disagrees with the
    // offsets by a rounding. Clamping keeps neighbours within reach.
    static int cellOf(float coordinate)
    {
        if (std::isnan(coordinate))
            return lostCell;
        if (coordinate < 0.0f)
            return 0;
        if (coordinate >= cellCount * 64.0f)
            return cellCount - 1;
        return int(coordinate / 64.0f);
    }

    // The masks have reach spare cells at each end, so that this needs no bounds. Nine cells a
    // body, two axes, every pass: straight-line code is worth the bytes.
    static void markAround(std::uint64_t *cells, int cell, std::uint64_t bit)
    {
#pragma GCC unroll 9
        for (int k = 0; k <= 2 * reach; ++k)
            cells[cell + k] |= bit;
    }

    int first;
    int last;
    std::uint64_t members;  // one bit for each body of the batch
    int columnOf[batchSize];
    int rowOf[batchSize];
    std::uint64_t nearColumns[cellCount + 2 * reach];
    std::uint64_t nearRows[cellCount + 2 * reach];
    std::uint64_t lost;  // centres that are not numbers
};

// The bits above the one of batch index k (all of them for k < 0): the later bodies.
static std::uint64_t laterThan(int k)
{
    if (k < 0)
        return ~std::uint64_t(0);
    if (k >= NearbyBodies::batchSize - 1)
        return 0;
    return ~std::uint64_t(0) << (k + 1);
}

// No body moves during the pass, so every force comes from the positions of the previous step,
// and the list of bodies stays as it is. Each body receives its pair forces with the bodies
// before it, then its walls, then its pair forces with the bodies after it.
//
// The partners are taken a batch at a time. Within a batch every earlier body still comes
// before the body's walls, and its later partners come batch after batch, in list order.
void Scene::applyForces()
{
    const int count = bodies.count();
    for (int first = 0; first < count; first += NearbyBodies::batchSize) {
        const int last = std::min(count, first + NearbyBodies::batchSize);
        const NearbyBodies batch(bodies, first, last);

        for (int i = 0; i < last; ++i) {
            Body *p = bodies.at(i);
            if (i >= first)
                pushFromWalls(p, width, height);

            // The later bodies of the batch near p, then those of them within range, both in
            // list order. Most candidates fail the exact test, at random: it picks no branch,
            // every index is written and only those that pass are counted.
            std::uint64_t candidates = batch.near(i, p) & laterThan(i - first);
            int partners[NearbyBodies::batchSize];
            int found = 0;
            while (candidates != 0) {
                const int j = first + __builtin_ctzll(candidates);
                candidates &= candidates - 1;
                partners[found] = j;
                found += withinRange(offsetBetween(p, bodies.at(j)));
            }

            for (int k = 0; k < found; ++k)
                repelPair(p, bodies.at(partners[k]));
        }
    }
}
