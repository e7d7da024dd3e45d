#include "smooth_segment.h"

#include "white_blend.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

SmoothSegment::SmoothSegment(float x0, float y0, float x1, float y1, float width)
    : middleX(0.5f * (x0 + x1)), middleY(0.5f * (y0 + y1))
{
    const float dx = x1 - x0;
    const float dy = y1 - y0;
    const float angle = std::atan2(dy, dx);
    c = std::cos(angle);
    s = std::sin(angle);
    const float half = 0.5f * std::sqrt(dx * dx + dy * dy);
    // A segment shorter than a pixel fades out instead of keeping half its strength.
    halfLength = half < 0.5f ? 2.0f * half : half + 0.5f;
    // A line of width 1 or less still reaches a whole pixel either side of its middle.
    halfWidth = width <= 1.0f ? 1.0f : 0.5f * width + 0.5f;
    reachX = std::fabs(c) * halfLength + std::fabs(s) * halfWidth;
    reachY = std::fabs(s) * halfLength + std::fabs(c) * halfWidth;
    inverseC = std::fabs(c) < 1e-6f ? 0.0f : 1.0f / c;
    inverseS = std::fabs(s) < 1e-6f ? 0.0f : 1.0f / s;
}

SmoothSegment SmoothSegment::movedBy(float dx, float dy) const
{
    SmoothSegment moved = *this;
    moved.middleX += dx;
    moved.middleY += dy;
    return moved;
}

namespace {

// floor and ceil to int without a call: the x86-64 baseline has no instruction for them.
inline int floorToInt(float v)
{
    const int i = static_cast<int>(v);
    return i - (v < static_cast<float>(i));
}

inline int ceilToInt(float v)
{
    const int i = static_cast<int>(v);
    return i + (v > static_cast<float>(i));
}

// Where along a row, as an offset from the segment's middle, x / inverse lies strictly between lo
// and hi; inverse 0 stands for a direction along the row, which leaves x free or rules it out.
inline void narrow(float inverse, float lo, float hi, float &from, float &to)
{
    if (inverse == 0.0f) {
        if (!(lo < 0.0f && 0.0f < hi))
            to = from - 1.0f;
        return;
    }
    float p = lo * inverse;
    float q = hi * inverse;
    if (p > q)
        std::swap(p, q);
    from = std::max(from, p);
    to = std::min(to, q);
}

// One row's pixels from x0 to x1 (exclusive); px is the first one's centre, from the middle, and
// across0 and along0 what the row adds to the distances across and along. The coverage of a pixel
// outside the quad comes out 0, so a few pixels more than the quad's are harmless.
struct Row
{
    float c, s, halfWidth, halfLength, across0, along0;
};

inline unsigned alphaAt(const Row &row, float px)
{
    const float across = row.halfWidth - std::fabs(row.across0 - px * row.s);
    const float along = row.halfLength - std::fabs(px * row.c + row.along0);
    const float a = across < 1.0f ? (across > 0.0f ? across : 0.0f) : 1.0f;
    const float b = along < 1.0f ? (along > 0.0f ? along : 0.0f) : 1.0f;
    return static_cast<unsigned>(std::lrint(a * b * 255.0f));
}

void blendRow(std::uint8_t *pixels, int x0, int x1, int width, float px, const Row &row)
{
    int x = x0;
#if defined(__SSE2__)
    // Four pixels at a time, the lanes past x1 with alpha 0 so that they keep their level; never
    // past the row's end.
    const __m128 c = _mm_set1_ps(row.c), s = _mm_set1_ps(row.s);
    const __m128 halfWidth = _mm_set1_ps(row.halfWidth), halfLength = _mm_set1_ps(row.halfLength);
    const __m128 across0 = _mm_set1_ps(row.across0), along0 = _mm_set1_ps(row.along0);
    const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
    const __m128 zero = _mm_setzero_ps(), one = _mm_set1_ps(1.0f), full = _mm_set1_ps(255.0f);
    const __m128i lane = _mm_set_epi32(3, 2, 1, 0);
    const __m128i level255 = _mm_set1_epi16(255), half = _mm_set1_epi16(128);
    for (; x < x1 && x + 4 <= width; x += 4, px += 4.0f) {
        const __m128 p = _mm_add_ps(_mm_set1_ps(px), _mm_set_ps(3.0f, 2.0f, 1.0f, 0.0f));
        const __m128 across = _mm_sub_ps(halfWidth, _mm_and_ps(_mm_sub_ps(across0, _mm_mul_ps(p, s)), magnitude));
        const __m128 along = _mm_sub_ps(halfLength, _mm_and_ps(_mm_add_ps(_mm_mul_ps(p, c), along0), magnitude));
        const __m128 a = _mm_min_ps(_mm_max_ps(across, zero), one);
        const __m128 b = _mm_min_ps(_mm_max_ps(along, zero), one);
        __m128i alpha = _mm_cvtps_epi32(_mm_mul_ps(_mm_mul_ps(a, b), full));
        alpha = _mm_and_si128(alpha, _mm_cmplt_epi32(_mm_add_epi32(lane, _mm_set1_epi32(x)), _mm_set1_epi32(x1)));
        // In 16 bits: level * (255 - alpha) is at most 65025.
        const __m128i alpha16 = _mm_packs_epi32(alpha, alpha);
        std::uint32_t four;
        __builtin_memcpy(&four, pixels + x, 4);
        const __m128i level = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(four)), _mm_setzero_si128());
        __m128i product = _mm_add_epi16(_mm_mullo_epi16(level, _mm_sub_epi16(level255, alpha16)), half);
        product = _mm_srli_epi16(_mm_add_epi16(product, _mm_srli_epi16(product, 8)), 8);
        const __m128i blended = _mm_add_epi16(product, alpha16);
        four = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(blended, blended)));
        __builtin_memcpy(pixels + x, &four, 4);
    }
#endif
    for (; x < x1; ++x, px += 1.0f)
        pixels[x] = blendWhite(pixels[x], alphaAt(row, px));
}

} // namespace

PixelRect SmoothSegment::bounds() const
{
    return { floorToInt(middleX - reachX), floorToInt(middleY - reachY), floorToInt(middleX + reachX) + 1,
             floorToInt(middleY + reachY) + 1 };
}

void drawSmoothSegment(GreyImage &image, const PixelRect &clip, const SmoothSegment &segment)
{
    const PixelRect area = segment.bounds().intersected(clip).intersected({ 0, 0, image.width, image.height });
    if (area.empty())
        return;
    const float middleX = segment.middleX;
    Row row{ segment.c, segment.s, segment.halfWidth, segment.halfLength, 0, 0 };
    for (int y = area.y0; y < area.y1; ++y) {
        const float py = y + 0.5f - segment.middleY;
        row.across0 = py * segment.c;
        row.along0 = py * segment.s;
        // The row's stretch inside the quad, from the middle.
        float from = area.x0 + 0.5f - middleX;
        float to = area.x1 - 0.5f - middleX;
        narrow(segment.inverseS, row.across0 - row.halfWidth, row.across0 + row.halfWidth, from, to);
        narrow(segment.inverseC, -row.halfLength - row.along0, row.halfLength - row.along0, from, to);
        if (!(from <= to))
            continue;
        const int x0 = std::max(area.x0, floorToInt(from + middleX - 0.5f));
        const int x1 = std::min(area.x1, ceilToInt(to + middleX - 0.5f) + 1);
        blendRow(image.row(y), x0, x1, image.width, x0 + 0.5f - middleX, row);
    }
}
