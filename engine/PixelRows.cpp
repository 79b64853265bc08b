/*
 * Converts runs of pixels between packed 3-byte RGB and QRgb values, in both directions. Each
 * public function first runs an SSSE3 loop that converts four pixels a step. This happens only
 * when the build targets x86-64 with a GCC-style compiler and the running CPU reports SSSE3. The
 * index where that loop stopped then goes to a scalar loop, which finishes the run. Otherwise the
 * scalar loop converts the whole run from zero.
 */
#include "PixelRows.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define VANTOREL_HAVE_SSSE3_ROWS 1
#endif

namespace {

void rgbRowToColoursScalar(const uint8_t* rgb, QRgb* colours, int32_t from, int32_t width)
{
    for (int32_t x = from; x < width; ++x) {
        const uint8_t* p = rgb + x * 3;
        colours[x] = 0xFF000000u | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    }
}

void coloursRowToRgbScalar(const QRgb* colours, uint8_t* rgb, int32_t from, int32_t width)
{
    for (int32_t x = from; x < width; ++x) {
        uint8_t* p = rgb + x * 3;
        p[0] = uint8_t(colours[x] >> 16);
        p[1] = uint8_t(colours[x] >> 8);
        p[2] = uint8_t(colours[x]);
    }
}

#ifdef VANTOREL_HAVE_SSSE3_ROWS
// Four pixels a step with one byte shuffle. Loads and stores touch 16 bytes for
// 12 used ones, so the vector loop stops early enough to stay inside the row.
__attribute__((target("ssse3"))) int32_t rgbRowToColoursSsse3(const uint8_t* rgb, QRgb* colours, int32_t width)
{
    const __m128i order = _mm_setr_epi8(2, 1, 0, -1, 5, 4, 3, -1, 8, 7, 6, -1, 11, 10, 9, -1);
    const __m128i alpha = _mm_set1_epi32(int32_t(0xFF000000u));
    int32_t x = 0;
    // The test x + 6 <= width keeps the 16-byte load inside the row of 3 * width bytes. At step x
    // the load ends at byte 3x + 16, which stays in the row once x <= width - 16/3. For width 10
    // the steps are x = 0 and x = 4, and pixels 8 and 9 go to the scalar tail.
    for (; x + 6 <= width; x += 4) {
        const __m128i in = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rgb + x * 3));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(colours + x), _mm_or_si128(_mm_shuffle_epi8(in, order), alpha));
    }
    return x;
}

__attribute__((target("ssse3"))) int32_t coloursRowToRgbSsse3(const QRgb* colours, uint8_t* rgb, int32_t width)
{
    const __m128i order = _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
    int32_t x = 0;
    for (; x + 6 <= width; x += 4) {
        const __m128i in = _mm_loadu_si128(reinterpret_cast<const __m128i*>(colours + x));
        // The last four stored bytes are zero and land on the next pixel. The next step or the
        // scalar tail writes that pixel afterwards.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(rgb + x * 3), _mm_shuffle_epi8(in, order));
    }
    return x;
}

const bool haveSsse3 = __builtin_cpu_supports("ssse3");
#endif

} // namespace

void rgbRowToColours(const uint8_t* rgb, QRgb* colours, int32_t width)
{
    int32_t done = 0;
#ifdef VANTOREL_HAVE_SSSE3_ROWS
    if (haveSsse3)
        done = rgbRowToColoursSsse3(rgb, colours, width);
#endif
    rgbRowToColoursScalar(rgb, colours, done, width);
}

void coloursRowToRgb(const QRgb* colours, uint8_t* rgb, int32_t width)
{
    int32_t done = 0;
#ifdef VANTOREL_HAVE_SSSE3_ROWS
    if (haveSsse3)
        done = coloursRowToRgbSsse3(colours, rgb, width);
#endif
    coloursRowToRgbScalar(colours, rgb, done, width);
}
