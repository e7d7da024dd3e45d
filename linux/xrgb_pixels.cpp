/*
 * Spreads grey levels into 32-bit pixels, with SSE2 in blocks of 16, then of 8, and the rest
 * singly; a count of 27 goes as 16 + 8 + 3. The single loop does all the work where SSE2 is
 * absent.
 */
#include "xrgb_pixels.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

void widenToXrgb(const std::uint8_t *levels, std::uint32_t *pixels, int count, std::uint8_t top)
{
    int i = 0;
#if defined(__SSE2__)
    // level | level << 8 from the level paired with itself, then level | top << 8 above it.
    const __m128i above = _mm_set1_epi8(static_cast<char>(top));
    // Streaming stores need a 16-byte boundary. Each store moves on by 16 bytes, so the whole call
    // goes one way or the other.
    auto store = [](std::uint32_t *to, __m128i four) {
        if ((reinterpret_cast<std::uintptr_t>(to) & 15) == 0)
            _mm_stream_si128(reinterpret_cast<__m128i *>(to), four);
        else
            _mm_storeu_si128(reinterpret_cast<__m128i *>(to), four);
    };
    for (; i + 16 <= count; i += 16) {
        const __m128i sixteen = _mm_loadu_si128(reinterpret_cast<const __m128i *>(levels + i));
        const __m128i twiceLow = _mm_unpacklo_epi8(sixteen, sixteen), onceLow = _mm_unpacklo_epi8(sixteen, above);
        const __m128i twiceHigh = _mm_unpackhi_epi8(sixteen, sixteen), onceHigh = _mm_unpackhi_epi8(sixteen, above);
        // For level 0x80 and top 0xFF the pairs are 0x8080 and 0xFF80, which join with the second
        // on top as 0xFF808080.
        store(pixels + i, _mm_unpacklo_epi16(twiceLow, onceLow));
        store(pixels + i + 4, _mm_unpackhi_epi16(twiceLow, onceLow));
        store(pixels + i + 8, _mm_unpacklo_epi16(twiceHigh, onceHigh));
        store(pixels + i + 12, _mm_unpackhi_epi16(twiceHigh, onceHigh));
    }
    for (; i + 8 <= count; i += 8) {
        long long eight;
        std::memcpy(&eight, levels + i, 8);
        const __m128i levels8 = _mm_cvtsi64_si128(eight);
        const __m128i twice = _mm_unpacklo_epi8(levels8, levels8), once = _mm_unpacklo_epi8(levels8, above);
        store(pixels + i, _mm_unpacklo_epi16(twice, once));
        store(pixels + i + 4, _mm_unpackhi_epi16(twice, once));
    }
#endif
    const std::uint32_t topBits = static_cast<std::uint32_t>(top) << 24;
    for (; i < count; ++i)
        pixels[i] = topBits | levels[i] * 0x010101u;
}

void finishWideningToXrgb()
{
#if defined(__SSE2__)
    // Streaming stores are weakly ordered; one fence after the last row covers all before it.
    _mm_sfence();
#endif
}
