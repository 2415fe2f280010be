// smooth2: in place and backward, each pixel becomes the mean of its four neighbours, of which
// the right and lower ones already hold their new values and the left and upper ones their old.
//
// Offsets run linearly, so the first pixel done in a row (column 319) takes as its right
// neighbour the last one done in the row below (column 0): the whole pass is one chain of
// v(o) = (s(o) + v(o + 1)) >> 2, where s(o) sums the other three neighbours. Rows cannot be
// done side by side, but the chain can be stepped eight pixels at a time: for whole numbers,
// (p + ((q + v) >> 2)) >> 2 = (4p + q + v) >> 4, so
//     v(o) = (W(o) + v(o + 8)) >> 16,  W(o) = sum of 4^(7 - j) s(o + j) for j = 0..7,
// and since v(o + 8) <= 255, v(o) = (W >> 16) + (v(o + 8) > min(65535 - (W & 65535), 255)):
// one compare and one subtraction per eight pixels on the chain, with W computed off the chain
// for sixteen pixels at a time (AVX2) or eight (128-bit vectors). The wide passes work row by
// row (a row's sums need the new row below) and give exactly the bytes of the plain one.
//
// The 128-bit pass is written with SSE4.1 intrinsics: natively it serves x86-64 processors
// without AVX2, and in the web build emscripten's SSE headers translate it to WebAssembly SIMD.
#include "vekunit/smooth2.h"

#include <utility>

#include "platform/machine.h"
#include "vekunit/vekunit.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define DEMO33_SMOOTH2_AVX2 1
#define DEMO33_SMOOTH2_128 1
#define DEMO33_SSE41 __attribute__((target("sse4.1")))
#include <immintrin.h>
#elif defined(__EMSCRIPTEN__) && defined(__SSE4_1__)
#define DEMO33_SMOOTH2_128 1
#define DEMO33_SSE41
#include <smmintrin.h>
#endif

namespace vekunit {

void smooth2Plain(std::uint8_t* b) {
    // The new value of o + 1 is carried in `right` rather than read back from memory.
    unsigned right = b[63680];  // row 199 is read, never written
    for (int o = 63679; o >= 321; --o) {
        const unsigned v = (b[o - 1] + right + b[o - 320] + b[o + 320]) >> 2;
        b[o] = static_cast<std::uint8_t>(v);
        right = v;
    }
}

#if DEMO33_SMOOTH2_128

namespace {

// Both vector passes step the eight columns next to the row below this way (SSE2 alone).
// Lanes k..0 of `lanes`: pixel k of the eight from sums `s`, v being the new value to its right.
template <int k>
__m128i stepLanes(const std::uint16_t* s, unsigned& v, __m128i lanes) {
    v = (s[k] + v) >> 2;
    lanes = _mm_insert_epi16(lanes, static_cast<int>(v), k);
    if constexpr (k > 0)
        return stepLanes<k - 1>(s, v, lanes);
    else
        return lanes;
}

}  // namespace

#endif

#if DEMO33_SMOOTH2_AVX2

namespace {
namespace avx2 {

#define DEMO33_AVX2 __attribute__((target("avx2"), always_inline)) inline

DEMO33_AVX2 __m256i load(const std::uint16_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
DEMO33_AVX2 void store(std::uint16_t* p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
DEMO33_AVX2 __m256i widen(const std::uint8_t* p) {
    return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}

// s(x) = left + upper + lower for columns x..x + 15 of `row` (the lower row already new).
DEMO33_AVX2 void sums(std::uint16_t* s, const std::uint8_t* row, int x) {
    store(s + x, _mm256_add_epi16(_mm256_add_epi16(widen(row - 1 + x), widen(row - 320 + x)), widen(row + 320 + x)));
}

// 64 s(x) + 16 s(x + 1) + 4 s(x + 2) + s(x + 3) for sixteen columns: at most 85 * 765 = 65,025.
DEMO33_AVX2 __m256i fourSteps(const std::uint16_t* s) {
    return _mm256_add_epi16(_mm256_add_epi16(_mm256_slli_epi16(load(s), 6), _mm256_slli_epi16(load(s + 1), 4)),
                            _mm256_add_epi16(_mm256_slli_epi16(load(s + 2), 2), load(s + 3)));
}

#undef DEMO33_AVX2

}  // namespace avx2
}  // namespace

bool smooth2WideAvailable() {
    static const bool available = __builtin_cpu_supports("avx2");
    return available;
}

__attribute__((target("avx2"))) void smooth2Wide(std::uint8_t* b) {
    using namespace avx2;
    // The sums of the row being done and of the row above it, each with room to read past
    // column 319 (those lanes feed only columns that are not taken from the vector pass).
    alignas(32) std::uint16_t rows[2][352] = {};
    std::uint16_t* s = rows[0];
    std::uint16_t* above = rows[1];
    alignas(32) std::int16_t spill[32];
    const std::uint8_t offset320 = b[320];  // row 1 starts at 321; column 0 stays
    const __m256i ones = _mm256_set1_epi16(-1);
    const __m256i k255 = _mm256_set1_epi16(255);

    for (int x = 0; x < 320; x += 16) sums(s, b + 320 * 198, x);
    for (int r = 198; r >= 1; --r) {
        std::uint8_t* row = b + 320 * r;
        // Columns 319..312 step by step from column 0 of the row below.
        unsigned v = row[320];
        __m128i chain = stepLanes<7>(s + 312, v, _mm_setzero_si128());
        __m256i right = fourSteps(s + 320);
        for (int x = 304; x >= 0; x -= 16) {
            // W = 256 near + far = 65536 high + low over sixteen columns, with near and far the
            // four-step sums at x and x + 4; high = (near + (far >> 8)) >> 8 never overflows.
            const __m256i near = fourSteps(s + x);
            const __m256i far = _mm256_alignr_epi8(_mm256_permute2x128_si256(near, right, 0x21), near, 8);
            right = near;
            const __m256i high = _mm256_srli_epi16(_mm256_add_epi16(near, _mm256_srli_epi16(far, 8)), 8);
            const __m256i low = _mm256_add_epi16(_mm256_slli_epi16(near, 8), far);
            const __m256i limit = _mm256_min_epu16(_mm256_xor_si256(low, ones), k255);
            store(reinterpret_cast<std::uint16_t*>(spill), high);
            store(reinterpret_cast<std::uint16_t*>(spill + 16), limit);
            const auto upperHalf = [&](int n) { return _mm_load_si128(reinterpret_cast<const __m128i*>(spill + n)); };
            // Columns x + 8..x + 15 from the eight to their right, then x..x + 7 from those.
            const __m128i upper = x == 304 ? chain : _mm_sub_epi16(upperHalf(8), _mm_cmpgt_epi16(chain, upperHalf(24)));
            chain = _mm_sub_epi16(_mm256_castsi256_si128(high), _mm_cmpgt_epi16(upper, _mm256_castsi256_si128(limit)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x), _mm_packus_epi16(chain, upper));
            // The row above can take its sums over these columns now that they are new.
            if (r > 1) sums(above, row - 320, x);
        }
        std::swap(s, above);
    }
    b[320] = offset320;
}

#else

bool smooth2WideAvailable() { return false; }
void smooth2Wide(std::uint8_t* b) { smooth2Plain(b); }

#endif

#if DEMO33_SMOOTH2_128

namespace {

// The helpers of the 128-bit pass, by the same names as the AVX2 pass's (above) over eight columns.
namespace sse41 {

#define DEMO33_SSE41_INLINE DEMO33_SSE41 __attribute__((always_inline)) inline

DEMO33_SSE41_INLINE __m128i load(const std::uint16_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
DEMO33_SSE41_INLINE void store(std::uint16_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
DEMO33_SSE41_INLINE __m128i widen(const std::uint8_t* p) {
    return _mm_cvtepu8_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
}

// s(x) = left + upper + lower for columns x..x + 7 of `row` (the lower row already new).
DEMO33_SSE41_INLINE void sums(std::uint16_t* s, const std::uint8_t* row, int x) {
    store(s + x, _mm_add_epi16(_mm_add_epi16(widen(row - 1 + x), widen(row - 320 + x)), widen(row + 320 + x)));
}

// 64 s(x) + 16 s(x + 1) + 4 s(x + 2) + s(x + 3) for eight columns: at most 85 * 765 = 65,025.
DEMO33_SSE41_INLINE __m128i fourSteps(const std::uint16_t* s) {
    return _mm_add_epi16(_mm_add_epi16(_mm_slli_epi16(load(s), 6), _mm_slli_epi16(load(s + 1), 4)),
                         _mm_add_epi16(_mm_slli_epi16(load(s + 2), 2), load(s + 3)));
}

#undef DEMO33_SSE41_INLINE

}  // namespace sse41

}  // namespace

#if defined(__EMSCRIPTEN__)
bool smooth2Wide128Available() { return true; }
#else
bool smooth2Wide128Available() {
    static const bool available = __builtin_cpu_supports("sse4.1");
    return available;
}
#endif

DEMO33_SSE41 void smooth2Wide128(std::uint8_t* b) {
    using namespace sse41;
    // The sums of the row being done and of the row above it, each with room to read past
    // column 319 (those lanes feed only columns that are not taken from the vector pass).
    alignas(16) std::uint16_t rows[2][336] = {};
    std::uint16_t* s = rows[0];
    std::uint16_t* above = rows[1];
    const std::uint8_t offset320 = b[320];  // row 1 starts at 321; column 0 stays
    const __m128i ones = _mm_set1_epi16(-1);
    const __m128i k255 = _mm_set1_epi16(255);

    for (int x = 0; x < 320; x += 8) sums(s, b + 320 * 198, x);
    for (int r = 198; r >= 1; --r) {
        std::uint8_t* row = b + 320 * r;
        // Columns 319..312 step by step from column 0 of the row below.
        unsigned v = row[320];
        __m128i chain = stepLanes<7>(s + 312, v, _mm_setzero_si128());
        __m128i right = fourSteps(s + 312);
        // Each turn stores the eight columns from x that `chain` holds, then steps it to the eight
        // before them (a loop that stores first keeps the chain free of a test for column 312).
        for (int x = 312;; x -= 8) {
            _mm_storel_epi64(reinterpret_cast<__m128i*>(row + x), _mm_packus_epi16(chain, chain));
            // The row above can take its sums over these columns now that they are new.
            if (r > 1) sums(above, row - 320, x);
            if (x == 0) break;
            // W = 256 near + far = 65536 high + low over columns x - 8..x - 1, with near and far
            // the four-step sums there and four columns on; high = (near + (far >> 8)) >> 8
            // never overflows.
            const __m128i near = fourSteps(s + x - 8);
            const __m128i far = _mm_alignr_epi8(right, near, 8);
            right = near;
            const __m128i high = _mm_srli_epi16(_mm_add_epi16(near, _mm_srli_epi16(far, 8)), 8);
            const __m128i low = _mm_add_epi16(_mm_slli_epi16(near, 8), far);
            const __m128i limit = _mm_min_epu16(_mm_xor_si128(low, ones), k255);
            chain = _mm_sub_epi16(high, _mm_cmpgt_epi16(chain, limit));
        }
        std::swap(s, above);
    }
    b[320] = offset320;
}

#else

bool smooth2Wide128Available() { return false; }
void smooth2Wide128(std::uint8_t* b) { smooth2Plain(b); }

#endif

void Vekunit::smooth2(Seg segi) {
    if (smooth2WideAvailable())
        smooth2Wide(segi.data());
    else if (smooth2Wide128Available())
        smooth2Wide128(segi.data());
    else
        smooth2Plain(segi.data());
}

}  // namespace vekunit
