#include "smooth_segment.h"

#include "white_blend.h"

#include <algorithm>
#include <cmath>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#elif defined(__SSE2__)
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
}

SmoothSegment SmoothSegment::movedBy(float dx, float dy) const
{
    SmoothSegment moved = *this;
    moved.middleX += dx;
    moved.middleY += dy;
    return moved;
}

namespace {

// floor to int without a call: the x86-64 baseline has no instruction for it.
inline int floorToInt(float v)
{
    const int i = static_cast<int>(v);
    return i - (v < static_cast<float>(i));
}

// Coverage of one side, 0 to 1.
inline float saturate(float v)
{
    return v < 0.0f ? 0.0f : v < 1.0f ? v : 1.0f;
}

// Where a pixel's distances across and along the segment start, at the area's first row: they
// are linear in the pixel's position, so each row adds c and s to them.
struct AreaStart
{
    float across;  // at the area's first pixel: y * c - x * s from the middle
    float along;   // x * c + y * s
};

inline AreaStart startOf(const PixelRect &area, const SmoothSegment &segment)
{
    const float left = area.x0 + 0.5f - segment.middleX;
    const float top = area.y0 + 0.5f - segment.middleY;
    return { top * segment.c - left * segment.s, left * segment.c + top * segment.s };
}

// The columns from x on, one at a time; every column's distances are computed from its offset
// alone, as the vector kernels compute them, so that all give the same levels.
void blendColumns(GreyImage &image, const PixelRect &area, const SmoothSegment &segment, int x)
{
    const AreaStart start = startOf(area, segment);
    for (; x < area.x1; ++x) {
        const float offset = static_cast<float>(x - area.x0);
        float a = start.across - offset * segment.s;
        float b = start.along + offset * segment.c;
        for (int y = area.y0; y < area.y1; ++y, a += segment.c, b += segment.s) {
            const float coverAcross = saturate(segment.halfWidth - std::fabs(a));
            const float coverAlong = saturate(segment.halfLength - std::fabs(b));
            std::uint8_t &pixel = image.row(y)[x];
            pixel = blendWhite(pixel, static_cast<unsigned>(std::lrint(coverAcross * coverAlong * 255.0f)));
        }
    }
}

#if defined(__SSE2__)
// Eight levels at once, in 16 bits: level * (255 - alpha) is at most 65025.
inline __m128i blendWhite8(__m128i level, __m128i alpha)
{
    __m128i product = _mm_add_epi16(_mm_mullo_epi16(level, _mm_sub_epi16(_mm_set1_epi16(255), alpha)),
                                    _mm_set1_epi16(128));
    product = _mm_srli_epi16(_mm_add_epi16(product, _mm_srli_epi16(product, 8)), 8);
    return _mm_add_epi16(product, alpha);
}

// Four columns at a time, never past the row's end; lanes past the area get alpha 0, which keeps
// their level. Returns the first column left.
int blendColumns4(GreyImage &image, const PixelRect &area, const SmoothSegment &segment)
{
    const AreaStart start = startOf(area, segment);
    const __m128 halfWidth = _mm_set1_ps(segment.halfWidth), halfLength = _mm_set1_ps(segment.halfLength);
    const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
    const __m128 zero = _mm_setzero_ps(), one = _mm_set1_ps(1.0f), full = _mm_set1_ps(255.0f);
    const __m128 c = _mm_set1_ps(segment.c), s = _mm_set1_ps(segment.s);
    const __m128i lane = _mm_set_epi32(3, 2, 1, 0);
    int x = area.x0;
    for (const int end = std::min(area.x1, image.width - 3); x < end; x += 4) {
        const __m128i column = _mm_add_epi32(lane, _mm_set1_epi32(x - area.x0));
        const __m128i inside = _mm_cmplt_epi32(column, _mm_set1_epi32(area.width()));
        const __m128 offset = _mm_cvtepi32_ps(column);
        __m128 a = _mm_sub_ps(_mm_set1_ps(start.across), _mm_mul_ps(offset, s));
        __m128 b = _mm_add_ps(_mm_set1_ps(start.along), _mm_mul_ps(offset, c));
        for (int y = area.y0; y < area.y1; ++y, a = _mm_add_ps(a, c), b = _mm_add_ps(b, s)) {
            const __m128 coverAcross = _mm_min_ps(_mm_max_ps(_mm_sub_ps(halfWidth, _mm_and_ps(a, magnitude)), zero), one);
            const __m128 coverAlong = _mm_min_ps(_mm_max_ps(_mm_sub_ps(halfLength, _mm_and_ps(b, magnitude)), zero), one);
            const __m128i alpha = _mm_and_si128(_mm_cvtps_epi32(_mm_mul_ps(_mm_mul_ps(coverAcross, coverAlong), full)), inside);
            std::uint8_t *pixels = image.row(y) + x;
            std::uint32_t four;
            __builtin_memcpy(&four, pixels, 4);
            const __m128i level = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(four)), _mm_setzero_si128());
            const __m128i blended = blendWhite8(level, _mm_packs_epi32(alpha, alpha));
            four = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(blended, blended)));
            __builtin_memcpy(pixels, &four, 4);
        }
    }
    return x;
}
#endif

#if defined(__x86_64__) && defined(__GNUC__)
// The same, eight columns at a time: an outline's segment is rarely wider than eight pixels, so a
// row is one step. For processors with AVX2, chosen at run time.
__attribute__((target("avx2"))) inline int blendColumns8(GreyImage &image, const PixelRect &area,
                                                       const SmoothSegment &segment)
{
    const AreaStart start = startOf(area, segment);
    const __m256 halfWidth = _mm256_set1_ps(segment.halfWidth), halfLength = _mm256_set1_ps(segment.halfLength);
    const __m256 magnitude = _mm256_castsi256_ps(_mm256_set1_epi32(0x7fffffff));
    const __m256 zero = _mm256_setzero_ps(), one = _mm256_set1_ps(1.0f), full = _mm256_set1_ps(255.0f);
    const __m256 c = _mm256_set1_ps(segment.c), s = _mm256_set1_ps(segment.s);
    const __m256i lane = _mm256_set_epi32(7, 6, 5, 4, 3, 2, 1, 0);
    int x = area.x0;
    for (const int end = std::min(area.x1, image.width - 7); x < end; x += 8) {
        const __m256i column = _mm256_add_epi32(lane, _mm256_set1_epi32(x - area.x0));
        const __m256i inside = _mm256_cmpgt_epi32(_mm256_set1_epi32(area.width()), column);
        const __m256 offset = _mm256_cvtepi32_ps(column);
        __m256 a = _mm256_sub_ps(_mm256_set1_ps(start.across), _mm256_mul_ps(offset, s));
        __m256 b = _mm256_add_ps(_mm256_set1_ps(start.along), _mm256_mul_ps(offset, c));
        for (int y = area.y0; y < area.y1; ++y, a = _mm256_add_ps(a, c), b = _mm256_add_ps(b, s)) {
            const __m256 coverAcross = _mm256_min_ps(_mm256_max_ps(_mm256_sub_ps(halfWidth, _mm256_and_ps(a, magnitude)), zero), one);
            const __m256 coverAlong = _mm256_min_ps(_mm256_max_ps(_mm256_sub_ps(halfLength, _mm256_and_ps(b, magnitude)), zero), one);
            const __m256i alpha = _mm256_and_si256(
                _mm256_cvtps_epi32(_mm256_mul_ps(_mm256_mul_ps(coverAcross, coverAlong), full)), inside);
            std::uint8_t *pixels = image.row(y) + x;
            const __m128i alpha16 = _mm_packs_epi32(_mm256_castsi256_si128(alpha), _mm256_extracti128_si256(alpha, 1));
            const __m128i level = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(pixels)),
                                                    _mm_setzero_si128());
            _mm_storel_epi64(reinterpret_cast<__m128i *>(pixels), _mm_packus_epi16(blendWhite8(level, alpha16), alpha16));
        }
    }
    return x;
}

// A whole outline's segments in one call, so that what they share is set up once.
__attribute__((target("avx2"))) void blendSegments8(GreyImage &image, const SmoothSegment *segments, int count)
{
    const PixelRect all{ 0, 0, image.width, image.height };
    for (int i = 0; i < count; ++i) {
        const PixelRect area = segments[i].bounds().intersected(all);
        if (area.empty())
            continue;
        const int x = blendColumns8(image, area, segments[i]);
        if (x < area.x1) {
            PixelRect rest = area;
            rest.x0 = x;
            blendColumns(image, rest, segments[i], x);
        }
    }
}

#endif

int widestKernel = 8;

// Asked once: the processor does not change under the program.
bool useEight()
{
#if defined(__x86_64__) && defined(__GNUC__)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2 && widestKernel >= 8;
#else
    return false;
#endif
}

void blendArea(GreyImage &image, const PixelRect &area, const SmoothSegment &segment)
{
    int x = area.x0;
#if defined(__x86_64__) && defined(__GNUC__)
    if (useEight())
        x = blendColumns8(image, area, segment);
#endif
#if defined(__SSE2__)
    if (x == area.x0 && widestKernel >= 4)
        x = blendColumns4(image, area, segment);
#endif
    blendColumns(image, area, segment, x);
}

} // namespace

PixelRect SmoothSegment::bounds() const
{
    return { floorToInt(middleX - reachX), floorToInt(middleY - reachY), floorToInt(middleX + reachX) + 1,
             floorToInt(middleY + reachY) + 1 };
}

void drawSmoothSegments(GreyImage &image, const SmoothSegment *segments, int count)
{
#if defined(__x86_64__) && defined(__GNUC__)
    if (useEight()) {
        blendSegments8(image, segments, count);
        return;
    }
#endif
    for (int i = 0; i < count; ++i)
        drawSmoothSegment(image, segments[i].bounds(), segments[i]);
}

void drawSmoothSegment(GreyImage &image, const PixelRect &clip, const SmoothSegment &segment)
{
    const PixelRect area = segment.bounds().intersected(clip).intersected({ 0, 0, image.width, image.height });
    if (!area.empty())
        blendArea(image, area, segment);
}

void limitSegmentKernels(int columns)
{
    widestKernel = columns;
}
