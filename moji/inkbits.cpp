// MOJI: the screen read into bits. A row that lies in the picture's memory
// is compared with the ink many bytes at a time on the engine's vector unit
// (kernel.h); anything else, a row off the screen or one that runs past its
// edges, is read pixel by pixel through getpixel.
#include "inkbits.h"

// GCC 12's AVX-512 intrinsics start some results from a lane left undefined
// on purpose, and then warn that it may be used.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#endif

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "graphics.h"
#include "kernel.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define INK_BITS_X86 1
#endif
#if defined(__wasm_simd128__)
#include <wasm_simd128.h>
#define INK_BITS_WASM 1
#endif

namespace {

#ifdef GRAPHICS_PIXEL_ROWS
constexpr std::ptrdiff_t ROW_BYTES = GRAPHICS_ROW_PIXELS;
#else
constexpr std::ptrdiff_t ROW_BYTES = 0;
#endif
constexpr int MAX_WORDS = INK_BITS_MAX_SIDE / 64;
// Eight rows of two words to spare: the walks read whole vectors of rows
// from the first one a segment meets.
alignas(64) uint64_t Store[INK_BITS_MAX_SIDE * MAX_WORDS + 16];

void PixelsToBits(int x0, int x1, int y, int ink, uint64_t* words) {
    for (int x = x0; x <= x1; ++x)
        if (int(getpixel(x, y)) == ink) words[(x - x0) >> 6] |= uint64_t(1) << ((x - x0) & 63);
}

// Each Rows* kernel sets the bits of `rows` rows of n bytes from p (rows
// `stride` bytes apart) into rows of words `words` apart, every word
// written, so that the bits past n are 0. In the same pass it notes the
// first and last rows with ink and puts all rows' words together, which is
// where the drawing's box is.
struct Rect {
    const uint8_t* p;
    std::ptrdiff_t stride;
    int n, rows;
    uint8_t ink;
    uint64_t* out;
    int words;
    uint64_t* columns;      // words, cleared before when more than two
    int first = -1, last = -1;  // rows from 0
};

void Seen(Rect& r, int y, uint64_t any) {
    if (!any) return;
    if (r.first < 0) r.first = y;
    r.last = y;
}

// The first and last rows with ink, for rows of one or two words whose
// words are stored and put together in columns: looked for from either end
// once the columns say there is ink, which for a drawing is a few rows'
// look where a test in the reading's loop would cost every row. (The plain
// unit, the only one of a build for no vector unit, tests in its loop.)
[[maybe_unused]] void InkRows(Rect& r) {
    const uint64_t* bits = r.out;
    const int words = r.words;
    if (!(r.columns[0] | (words == 2 ? r.columns[1] : 0))) return;
    auto any = [&](int y) { return words == 1 ? bits[y] : bits[2 * y] | bits[2 * y + 1]; };
    int first = 0, last = r.rows - 1;
    while (!any(first)) ++first;
    while (!any(last)) --last;
    r.first = first;
    r.last = last;
}

// Rows of 65 to 128 bytes on a unit of 16-byte vectors (BITS16(p, k) the
// bits of the 16 bytes at p): the second word from BLOCKS whole vectors and
// the vector that ends the row, its bits moved to the bytes' places (out
// past the word's start when the row is shorter than 80), the fewest
// vectors that cover the row.
template <int BLOCKS, class K, uint64_t (*FULL)(const uint8_t*, K), unsigned (*BITS16)(const uint8_t*, K)>
void TwoWords16(Rect& r, K k) {
    const int n = r.n, rows = r.rows, left = n - 80;
    const std::ptrdiff_t stride = r.stride;
    const unsigned up = unsigned(std::max(left, 0)), down = unsigned(std::max(-left, 0));
    uint64_t c0 = 0, c1 = 0;
    const uint8_t* row = r.p;
    uint64_t* out = r.out;
    for (int y = 0; y < rows; ++y, row += stride, out += 2) {
        const uint64_t v0 = FULL(row, k);
        uint64_t v1 = uint64_t(BITS16(row + n - 16, k) >> down) << up;
        for (int b = 0; b < BLOCKS; ++b) v1 |= uint64_t(BITS16(row + 64 + 16 * b, k)) << (16 * b);
        out[0] = v0;
        out[1] = v1;
        c0 |= v0;
        c1 |= v1;
    }
    r.columns[0] = c0;
    r.columns[1] = c1;
    InkRows(r);
}

template <class K, uint64_t (*FULL)(const uint8_t*, K), unsigned (*BITS16)(const uint8_t*, K)>
void TwoWordRows16(Rect& r, K k) {
    switch ((r.n - 65) / 16) {
    case 0: return TwoWords16<0, K, FULL, BITS16>(r, k);
    case 1: return TwoWords16<1, K, FULL, BITS16>(r, k);
    case 2: return TwoWords16<2, K, FULL, BITS16>(r, k);
    default: return TwoWords16<3, K, FULL, BITS16>(r, k);
    }
}

// Each unit gives a row's bits a word at a time: FULL(p, k) the word of the
// 64 bytes at p for its ink k, and PART{len, n}(p, k) that of the len < 64
// bytes at p, the last of a row of n. Rows of one or two words (areas up to
// 128 wide, as drawing areas are) keep their columns' words in registers.
#define INK_ROWS(NAME, TARGET, INK, FULL, PART)                                  \
    TARGET void NAME(Rect& r) {                                                  \
        const auto k = INK;                                                      \
        const int lastLen = r.n - 64 * (r.words - 1);                            \
        const PART part{lastLen, r.n};                                           \
        int first = -1, final = -1;                                              \
        const uint8_t* row = r.p;                                                \
        uint64_t* out = r.out;                                                   \
        if (r.words == 1) {                                                      \
            uint64_t c0 = 0;                                                     \
            for (int y = 0; y < r.rows; ++y, row += r.stride, out += 1) {        \
                const uint64_t v0 = (lastLen == 64 ? FULL(row, k) : part(row, k)); \
                out[0] = v0;                                                     \
                c0 |= v0;                                                        \
                first = first < 0 && v0 ? y : first;                             \
                final = v0 ? y : final;                                          \
            }                                                                    \
            r.columns[0] = c0;                                                   \
        } else if (r.words == 2) {                                               \
            uint64_t c0 = 0, c1 = 0;                                             \
            for (int y = 0; y < r.rows; ++y, row += r.stride, out += 2) {        \
                const uint64_t v0 = FULL(row, k), v1 = (lastLen == 64 ? FULL(row + 64, k) : part(row + 64, k)); \
                out[0] = v0;                                                     \
                out[1] = v1;                                                     \
                c0 |= v0;                                                        \
                c1 |= v1;                                                        \
                first = first < 0 && (v0 | v1) ? y : first;                      \
                final = (v0 | v1) ? y : final;                                   \
            }                                                                    \
            r.columns[0] = c0;                                                   \
            r.columns[1] = c1;                                                   \
        } else {                                                                 \
            for (int y = 0; y < r.rows; ++y, row += r.stride, out += r.words) {  \
                uint64_t any = 0;                                                \
                for (int w = 0; w < r.words; ++w) {                              \
                    const uint64_t v = w + 1 < r.words || lastLen == 64 ? FULL(row + 64 * w, k) : part(row + 64 * w, k); \
                    out[w] = v;                                                  \
                    r.columns[w] |= v;                                           \
                    any |= v;                                                    \
                }                                                                \
                first = first < 0 && any ? y : first;                            \
                final = any ? y : final;                                         \
            }                                                                    \
        }                                                                        \
        r.first = first;                                                         \
        r.last = final;                                                          \
    }

inline uint64_t BitsPlain(const uint8_t* p, int len, uint8_t ink) {
    uint64_t v = 0;
    for (int j = 0; j < len; ++j) v |= uint64_t(p[j] == ink) << j;
    return v;
}
inline uint64_t FullPlain(const uint8_t* p, uint8_t ink) { return BitsPlain(p, 64, ink); }
struct PartPlain {
    int len, n;
    uint64_t operator()(const uint8_t* p, uint8_t ink) const { return BitsPlain(p, len, ink); }
};
INK_ROWS(RowsPlain, , r.ink, FullPlain, PartPlain)

#ifdef INK_BITS_X86
// A part shorter than a vector at the row's end is read by a vector that
// ends with the row, the bytes before the part shifted out: no byte past
// the row is read, as the row may end the picture.
inline unsigned Bits16(const uint8_t* p, __m128i k) {
    return unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128((const __m128i*)p), k)));
}
inline uint64_t FullSSE2(const uint8_t* p, __m128i k) {
    return uint64_t(Bits16(p, k)) | uint64_t(Bits16(p + 16, k)) << 16 | uint64_t(Bits16(p + 32, k)) << 32 |
           uint64_t(Bits16(p + 48, k)) << 48;
}
struct PartSSE2 {
    int len, n;
    uint64_t operator()(const uint8_t* p, __m128i k) const {
        if (n < 16) return BitsPlain(p, len, uint8_t(_mm_cvtsi128_si32(k)));
        uint64_t v = 0;
        int j = 0;
        for (; j + 16 <= len; j += 16) v |= uint64_t(Bits16(p + j, k)) << j;
        if (j < len) v |= uint64_t(Bits16(p + len - 16, k) >> (16 - (len - j))) << j;
        return v;
    }
};
INK_ROWS(RowsSSE2Other, , _mm_set1_epi8(char(r.ink)), FullSSE2, PartSSE2)

// Rows of two words as TwoWordsAVX2 reads them, the others as they come.
void RowsSSE2(Rect& r) {
    if (r.words != 2) return RowsSSE2Other(r);
    TwoWordRows16<__m128i, FullSSE2, Bits16>(r, _mm_set1_epi8(char(r.ink)));
}

__attribute__((target("avx2,popcnt"))) inline unsigned Bits32(const uint8_t* p, __m256i k) {
    return unsigned(_mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_loadu_si256((const __m256i*)p), k)));
}
__attribute__((target("avx2,popcnt"))) inline uint64_t FullAVX2(const uint8_t* p, __m256i k) {
    return uint64_t(Bits32(p, k)) | uint64_t(Bits32(p + 32, k)) << 32;
}
struct PartAVX2 {
    int len, n;
    __attribute__((target("avx2,popcnt"))) uint64_t operator()(const uint8_t* p, __m256i k) const {
        if (n < 32) return PartSSE2{len, n}(p, _mm256_castsi256_si128(k));
        if (len < 32) return Bits32(p + len - 32, k) >> (32 - len);
        return uint64_t(Bits32(p, k)) | (len > 32 ? uint64_t(Bits32(p + len - 32, k) >> (64 - len)) << 32 : 0);
    }
};
INK_ROWS(RowsAVX2Other, __attribute__((target("avx2,popcnt"))), _mm256_set1_epi8(char(r.ink)), FullAVX2, PartAVX2)

// Rows of 65 to 128 bytes, as drawing areas have, with nothing decided a
// row and the ink's rows found afterwards: the row's last bytes are read by
// a vector that ends with it. LONG, more than 96 bytes: the second word
// takes two vectors, and the last one's bits, moved to the bytes' places,
// agree with the one before where they meet, one shift where a 64-byte
// read ending with the row takes two; else the last vector's bits of bytes
// before the second word are shifted out.
template <bool LONG>
__attribute__((target("avx2,popcnt"))) void TwoWordsAVX2(Rect& r) {
    const __m256i k = _mm256_set1_epi8(char(r.ink));
    const int n = r.n, rows = r.rows;
    const std::ptrdiff_t stride = r.stride;
    const unsigned shift = unsigned(LONG ? n - 96 : 96 - n);
    uint64_t c0 = 0, c1 = 0;
    const uint8_t* row = r.p;
    uint64_t* out = r.out;
    for (int y = 0; y < rows; ++y, row += stride, out += 2) {
        const uint64_t v0 = FullAVX2(row, k);
        const uint64_t end = Bits32(row + n - 32, k);
        const uint64_t v1 = LONG ? uint64_t(Bits32(row + 64, k)) | end << shift : end >> shift;
        out[0] = v0;
        out[1] = v1;
        c0 |= v0;
        c1 |= v1;
    }
    r.columns[0] = c0;
    r.columns[1] = c1;
    InkRows(r);
}

__attribute__((target("avx2,popcnt"))) void RowsAVX2(Rect& r) {
    if (r.words != 2) return RowsAVX2Other(r);
    if (r.n > 96) return TwoWordsAVX2<true>(r);
    TwoWordsAVX2<false>(r);
}

// A masked load reads none of the bytes it leaves out, so the row's last
// word needs no care at the end of the picture.
__attribute__((target("avx512f,avx512bw"))) inline uint64_t FullAVX512(const uint8_t* p, __m512i k) {
    return _mm512_cmpeq_epi8_mask(_mm512_loadu_si512(p), k);
}
struct PartAVX512 {
    __mmask64 tail;
    PartAVX512(int len, int) : tail((__mmask64(1) << (len & 63)) - 1) {}
    __attribute__((target("avx512f,avx512bw"))) uint64_t operator()(const uint8_t* p, __m512i k) const {
        return _mm512_mask_cmpeq_epi8_mask(tail, _mm512_maskz_loadu_epi8(tail, p), k);
    }
};
INK_ROWS(RowsAVX512Wide, __attribute__((target("avx512f,avx512bw,avx512vl,popcnt"))), _mm512_set1_epi8(char(r.ink)),
         FullAVX512, PartAVX512)

// Rows of one or two words, as drawing areas are, keep every row's masks
// in mask registers from the compare to the store, the columns' words ORed
// there: nothing goes through the general registers a row.
__attribute__((target("avx512f,avx512bw,avx512vl,popcnt"))) void RowsAVX512(Rect& r) {
    if (r.words > 2) return RowsAVX512Wide(r);
    const __m512i k = _mm512_set1_epi8(char(r.ink));
    const int rows = r.rows, words = r.words, len = r.n - 64 * (words - 1);
    const std::ptrdiff_t stride = r.stride;
    const __mmask64 tail = len == 64 ? ~__mmask64(0) : (__mmask64(1) << len) - 1;
    const uint8_t* row = r.p;
    __mmask64* out = reinterpret_cast<__mmask64*>(r.out);
    __mmask64 c0 = 0, c1 = 0;
    if (words == 1) {
        for (int y = 0; y < rows; ++y, row += stride) {
            const __mmask64 v0 = _mm512_mask_cmpeq_epi8_mask(tail, _mm512_maskz_loadu_epi8(tail, row), k);
            _store_mask64(out + y, v0);
            c0 = _kor_mask64(c0, v0);
        }
    } else {
        for (int y = 0; y < rows; ++y, row += stride) {
            const __mmask64 v0 = _mm512_cmpeq_epi8_mask(_mm512_loadu_si512(row), k);
            const __mmask64 v1 = _mm512_mask_cmpeq_epi8_mask(tail, _mm512_maskz_loadu_epi8(tail, row + 64), k);
            _store_mask64(out + 2 * y, v0);
            _store_mask64(out + 2 * y + 1, v1);
            c0 = _kor_mask64(c0, v0);
            c1 = _kor_mask64(c1, v1);
        }
    }
    r.columns[0] = c0;
    r.columns[1] = c1;
    InkRows(r);
}
#endif

#ifdef INK_BITS_WASM
inline unsigned BitsW(const uint8_t* p, v128_t k) { return wasm_i8x16_bitmask(wasm_i8x16_eq(wasm_v128_load(p), k)); }
inline uint64_t FullSIMD128(const uint8_t* p, v128_t k) {
    return uint64_t(BitsW(p, k)) | uint64_t(BitsW(p + 16, k)) << 16 | uint64_t(BitsW(p + 32, k)) << 32 |
           uint64_t(BitsW(p + 48, k)) << 48;
}
struct PartSIMD128 {
    int len, n;
    uint64_t operator()(const uint8_t* p, v128_t k) const {
        if (n < 16) return BitsPlain(p, len, wasm_u8x16_extract_lane(k, 0));
        uint64_t v = 0;
        int j = 0;
        for (; j + 16 <= len; j += 16) v |= uint64_t(BitsW(p + j, k)) << j;
        if (j < len) v |= uint64_t(BitsW(p + len - 16, k) >> (16 - (len - j))) << j;
        return v;
    }
};
INK_ROWS(RowsSIMD128Other, , wasm_i8x16_splat(int8_t(r.ink)), FullSIMD128, PartSIMD128)

// Rows of two words as SSE2 reads them, the others as they come.
void RowsSIMD128(Rect& r) {
    if (r.words != 2) return RowsSIMD128Other(r);
    TwoWordRows16<v128_t, FullSIMD128, BitsW>(r, wasm_i8x16_splat(int8_t(r.ink)));
}
#endif

// A segment from the pixel (col, row) of the rectangle, one pixel a step
// along: down a row each step when steep, else right a column; the other
// way it moves by sign * q, q the quotient of a * t over steps
// (0 <= a <= steps, steps > 0). Rows are stride words long.
struct Steps {
    int col, row;
    bool steep;
    int sign, a, steps, stride;
};

// The walk of the segment (sx, sy)-(ex, ey), whose pixels the bits cover:
// false for one along a row of no width, which meets nothing.
bool StepsOf(const InkBits& ink, int sx, int sy, int ex, int ey, Steps& s) {
    const bool steep = std::abs(ey - sy) > std::abs(ex - sx);
    if (!steep && sx == ex) return false;
    if (steep ? sy > ey : sx > ex) {
        std::swap(sx, ex);
        std::swap(sy, ey);
    }
    const int span = steep ? ex - sx : ey - sy;
    s = {sx - ink.x0, sy - ink.y0, steep, span < 0 ? -1 : 1, std::abs(span), steep ? ey - sy : ex - sx, ink.stride};
    return true;
}

// One pixel a step, the quotient carried with its remainder.
int RunsPlain(const uint64_t* bits, const Steps& s) {
    const int row = 64 * s.stride;
    const int along = s.steep ? row : 1, across = s.sign * (s.steep ? 1 : row);
    int runs = 0, before = 0, r = 0;
    int at = s.row * row + s.col;
    for (int t = 0; t <= s.steps; ++t) {
        const int on = int((bits[at >> 6] >> (at & 63)) & 1);
        runs += on & ~before;
        before = on;
        at += along;
        r += s.a;
        if (r >= s.steps) {
            r -= s.steps;
            at += across;
        }
    }
    return runs;
}

// ceil(2^30 / steps) for every steps a segment can have: a look-up where a
// division would hold up the walk's start.
struct Magic {
    uint32_t of[INK_BITS_MAX_SIDE];
    constexpr Magic() : of() {
        for (int d = 1; d < INK_BITS_MAX_SIDE; ++d) of[d] = uint32_t((uint64_t(1) << 30) / unsigned(d) + 1);
    }
};
constexpr Magic MAGIC;

#ifdef INK_BITS_X86

// The runs of ink along a walk, from its steps' bits eight at a time: a run
// starts at an ink step whose step before is blank. The bits gather in a
// word of 64 steps, whose starts are counted as it fills; the last word's
// once the walk is done, since a look in the loop would be a second branch
// the walk's end leaves unforeseen.
struct WalkRuns {
    int runs = 0;
    uint64_t word = 0, before = 0;

    __attribute__((target("popcnt"), always_inline)) int starts() const {
        return int(_mm_popcnt_u64(word & ~((word << 1) | before)));
    }
    // The eight steps from t0 (a multiple of 8), one bit each.
    __attribute__((target("popcnt"), always_inline)) void take(uint64_t eight, int t0) {
        word |= eight << (t0 & 63);
        if ((t0 & 63) == 56) {
            runs += starts();
            before = word >> 63;
            word = 0;
        }
    }
    __attribute__((target("popcnt"), always_inline)) int total() const { return runs + starts(); }
};

// A vertical segment, eight rows a step: the word that holds the column in
// each of eight rows one after another, picked from the two vectors those
// rows fill, and its bit tested in place.
__attribute__((target("avx512f,avx512bw,avx512vl,popcnt"))) int ColumnAVX512(const uint64_t* bits, const Steps& s) {
    const __m512i rows = s.stride == 2 ? _mm512_setr_epi64(0, 2, 4, 6, 8, 10, 12, 14) : _mm512_setr_epi64(0, 1, 2, 3, 4, 5, 6, 7);
    const __m512i idx = _mm512_add_epi64(rows, _mm512_set1_epi64(s.col >> 6));
    const __m512i bit = _mm512_set1_epi64(int64_t(uint64_t(1) << (s.col & 63)));
    WalkRuns runs;
    for (int t0 = 0; t0 <= s.steps; t0 += 8) {
        const uint64_t* from = bits + (s.row + t0) * s.stride;
        const __mmask8 live = t0 + 8 > s.steps ? __mmask8((1u << (s.steps - t0 + 1)) - 1) : __mmask8(0xFF);
        const __m512i picked = _mm512_permutex2var_epi64(_mm512_loadu_si512(from), idx, _mm512_loadu_si512(from + 8));
        runs.take(uint64_t(_mm512_mask_test_epi64_mask(live, picked, bit)), t0);
    }
    return runs.total();
}

// A steep segment, eight rows a step, as the vertical one: its eight rows
// start the window, and each lane's place in it is its row's words before
// it and the column moved by the quotient, so the window needs no lane's
// word worked out first.
__attribute__((target("avx512f,avx512bw,avx512vl,popcnt"))) int SteepAVX512(const uint64_t* bits, const Steps& s) {
    const __m512i iota = _mm512_setr_epi64(0, 1, 2, 3, 4, 5, 6, 7);
    const __m512i magic = _mm512_set1_epi64(MAGIC.of[s.steps]), stepA = _mm512_set1_epi64(8 * s.a);
    const __m512i straight = _mm512_add_epi64(_mm512_mul_epu32(iota, _mm512_set1_epi64(64 * s.stride)), _mm512_set1_epi64(s.col));
    const __m512i low6 = _mm512_set1_epi64(63), one = _mm512_set1_epi64(1);
    __m512i n = _mm512_mul_epu32(iota, _mm512_set1_epi64(s.a));
    WalkRuns runs;
    for (int t0 = 0; t0 <= s.steps; t0 += 8) {
        const uint64_t* from = bits + (s.row + t0) * s.stride;
        const int left = s.steps - t0 + 1;
        const __mmask8 live = __mmask8(left >= 8 ? 0xFF : (1u << left) - 1);
        const __m512i q = _mm512_srli_epi64(_mm512_mul_epu32(n, magic), 30);
        const __m512i at = s.sign > 0 ? _mm512_add_epi64(straight, q) : _mm512_sub_epi64(straight, q);
        const __m512i picked = _mm512_permutex2var_epi64(_mm512_loadu_si512(from), _mm512_srli_epi64(at, 6), _mm512_loadu_si512(from + 8));
        const __m512i bit = _mm512_srlv_epi64(picked, _mm512_and_si512(at, low6));
        runs.take(uint64_t(_mm512_mask_test_epi64_mask(live, bit, one)), t0);
        n = _mm512_add_epi64(n, stepA);
    }
    return runs.total();
}

// Eight pixels a step, each lane dividing afresh: for a * t below 2^20 and
// steps below 2^10, the product with ceil(2^30 / steps) shifted down by 30
// is the quotient exactly. Eight steps meet at most eight rows one after
// another and move at most one word across, which for rows of one or two
// words is within two vectors' worth of words from the first word met: each
// lane picks its word from them, and its bit from the word. The bits are
// put together 64 at a time and their runs counted as along a row. Wider
// rows go one pixel a step.
__attribute__((target("avx512f,avx512bw,avx512vl,popcnt"))) int RunsAVX512(const uint64_t* bits, const Steps& s) {
    if (s.stride > 2 || s.steps >= 1024) return RunsPlain(bits, s);
    if (s.steep && s.a == 0) return ColumnAVX512(bits, s);
    if (s.steep) return SteepAVX512(bits, s);
    // A shallow segment from here on: a column a step along, rows across.
    const int row = 64 * s.stride;
    const int along = 1, across = row;
    const __m512i iota = _mm512_setr_epi64(0, 1, 2, 3, 4, 5, 6, 7);
    const __m512i magic = _mm512_set1_epi64(MAGIC.of[s.steps]);
    const __m512i last = _mm512_set1_epi64(s.steps), across8 = _mm512_set1_epi64(across);
    const __m512i stepA = _mm512_set1_epi64(8 * s.a), stepAlong = _mm512_set1_epi64(8 * along);
    // Where the window of words starts. Going down the picture the first
    // lane meets the first word. Climbing, rows go up and words across at
    // most once: the last lane's word, or the one before it when the step
    // across came late; lanes past the segment's end may point before the
    // rectangle, whose start then holds the window.
    const bool climbs = s.sign < 0;
    const __m512i firstLane = _mm512_set1_epi64(climbs ? 7 : 0), back = _mm512_set1_epi64(climbs ? 1 : 0);
    __m512i t = iota;
    __m512i n = _mm512_mul_epu32(iota, _mm512_set1_epi64(s.a));
    __m512i straight = _mm512_add_epi64(_mm512_set1_epi64(s.row * row + s.col), _mm512_mul_epu32(iota, _mm512_set1_epi64(along)));
    WalkRuns runs;
    for (int t0 = 0; t0 <= s.steps; t0 += 8) {
        const __mmask8 live = _mm512_cmple_epi64_mask(t, last);
        const __m512i q = _mm512_srli_epi64(_mm512_mul_epu32(n, magic), 30);
        const __m512i moved = _mm512_mul_epu32(q, across8);
        const __m512i at = s.sign > 0 ? _mm512_add_epi64(straight, moved) : _mm512_sub_epi64(straight, moved);
        const __m512i w = _mm512_srai_epi64(at, 6);
        const __m512i first = _mm512_max_epi64(_mm512_sub_epi64(_mm512_permutexvar_epi64(firstLane, w), back), _mm512_setzero_si512());
        const uint64_t* from = bits + _mm_cvtsi128_si64(_mm512_castsi512_si128(first));
        const __m512i picked = _mm512_permutex2var_epi64(_mm512_loadu_si512(from), _mm512_sub_epi64(w, first),
                                                         _mm512_loadu_si512(from + 8));
        const __m512i bit = _mm512_srlv_epi64(picked, _mm512_and_si512(at, _mm512_set1_epi64(63)));
        const __mmask8 on = _mm512_mask_test_epi64_mask(live, bit, _mm512_set1_epi64(1));
        runs.take(uint64_t(on), t0);
        t = _mm512_add_epi64(t, _mm512_set1_epi64(8));
        n = _mm512_add_epi64(n, stepA);
        straight = _mm512_add_epi64(straight, stepAlong);
    }
    return runs.total();
}

// Steep segments eight a vector. A steep segment meets one pixel a row, so
// up to 24 of them walk together down the rows they span: byte r * 8 + p
// of a vector is probe p at the r-th of eight rows, whose word is the r-th
// of the vector of rows, and vpshufbitqmb picks each byte's bit out of its
// row's word by the column the byte holds. All the vectors share the rows'
// words and one loop, whose end is the one branch the walk leaves
// unforeseen. Each byte carries its probe's column and the quotient's
// remainder from eight rows before, in byte lanes, which is why the rows
// are bounded (GROUP_SPAN): the remainders stay below 256, a byte counts a
// place in the walk without wrapping, and no lane's count of starts nears
// 256.
constexpr int GROUP_SPAN = 240;
// The shallow segments worth turning the area for: fewer walk alone
// sooner than the turn is made.
constexpr int TURN_FOR = 3;

// The steep segments walked together, as bytes: probe p of vector g is
// byte 8 * g + p, whose segment is which's byte. Lanes no segment fills
// walk nothing anyone reads.
struct SteepSet {
    static constexpr int MOST = 24;
    __m256i col, row, a, steps, sign, which;
    int n, first, last;  // rows
};

// Qword g of v in every qword.
__attribute__((target("avx512f,avx512bw"), always_inline)) inline __m512i EachProbe(__m256i v, int g) {
    return _mm512_permutexvar_epi64(_mm512_set1_epi64(g), _mm512_castsi256_si512(v));
}

// a * k over steps as quotient and remainder, from those of a * k / 2: the
// sum of two remainders passes steps at most once, and the byte lanes wrap
// only on the way to a remainder below steps.
__attribute__((target("avx512f,avx512bw"), always_inline)) inline void Twice(__m512i steps, __m512i& r, __m512i& q) {
    const __mmask64 carry = _mm512_cmpge_epu8_mask(r, _mm512_sub_epi8(steps, r));
    r = _mm512_mask_sub_epi8(_mm512_add_epi8(r, r), carry, _mm512_add_epi8(r, r), steps);
    q = _mm512_mask_add_epi8(_mm512_add_epi8(q, q), carry, _mm512_add_epi8(q, q), _mm512_set1_epi8(1));
}

// -q in the lanes of neg.
__attribute__((target("avx512f,avx512bw"), always_inline)) inline __m512i Signed(__mmask64 neg, __m512i q) {
    return _mm512_mask_sub_epi8(q, neg, _mm512_setzero_si512(), q);
}

// Eight probes' lanes. Rows before a probe's first or after its last are
// not live for it: its lanes there read nothing and stand still, so that
// each lane starts from the state of its first live row, t below 8, which
// the set-up reaches by moving lanes on 1, 2 and 4 steps.
struct Lanes {
    __m512i steps, sign, r8, over8, sq8;  // over8: steps - r8
    __m512i t;                            // the place in the walk, wrapping below 0
    __m512i at, rem;                      // the column and the quotient's remainder
    __m512i starts;
    __mmask64 ahead;  // the last eight rows' pixels

    // Moves the lanes of `move` on by k steps (a * k = q * steps + r): the
    // column by the quotient, signed, and one more when the remainder
    // passes steps.
    __attribute__((target("avx512f,avx512bw"), always_inline)) void on(__mmask64 move, __m512i r, __m512i over, __m512i sq) {
        const __mmask64 carry = _mm512_mask_cmpge_epu8_mask(move, rem, over);
        rem = _mm512_mask_add_epi8(rem, move, rem, r);
        rem = _mm512_mask_sub_epi8(rem, carry, rem, steps);
        at = _mm512_mask_add_epi8(at, move, at, sq);
        at = _mm512_mask_add_epi8(at, carry, at, sign);
    }

    __attribute__((target("avx512f,avx512bw"), always_inline)) void start(const SteepSet& set, int g, int base) {
        const __m512i zero = _mm512_setzero_si512(), one = _mm512_set1_epi8(1);
        starts = zero;
        ahead = 0;
        steps = EachProbe(set.steps, g);
        sign = EachProbe(set.sign, g);
        const __m512i a = EachProbe(set.a, g);
        const __mmask64 neg = _mm512_cmpeq_epi8_mask(sign, _mm512_set1_epi8(-1));
        // a = steps (a slope of one) leaves r = steps, which always
        // carries: a remainder stays below steps all the same.
        const __m512i r1 = a, q1 = zero;
        __m512i r2 = r1, q2 = q1;
        Twice(steps, r2, q2);
        __m512i r4 = r2, q4 = q2;
        Twice(steps, r4, q4);
        __m512i q = q4;
        r8 = r4;
        Twice(steps, r8, q);
        over8 = _mm512_sub_epi8(steps, r8);
        sq8 = Signed(neg, q);
        const __m512i row = _mm512_set_epi64(0x0707070707070707, 0x0606060606060606, 0x0505050505050505, 0x0404040404040404,
                                             0x0303030303030303, 0x0202020202020202, 0x0101010101010101, 0);
        t = _mm512_sub_epi8(_mm512_add_epi8(row, _mm512_set1_epi8(char(base))), EachProbe(set.row, g));
        const __m512i first = _mm512_and_si512(t, _mm512_set1_epi8(7));
        at = EachProbe(set.col, g);
        rem = zero;
        on(_mm512_test_epi8_mask(first, one), r1, _mm512_sub_epi8(steps, r1), Signed(neg, q1));
        on(_mm512_test_epi8_mask(first, _mm512_set1_epi8(2)), r2, _mm512_sub_epi8(steps, r2), Signed(neg, q2));
        on(_mm512_test_epi8_mask(first, _mm512_set1_epi8(4)), r4, _mm512_sub_epi8(steps, r4), Signed(neg, q4));
    }

    __attribute__((target("avx512f,avx512bw"), always_inline)) __mmask64 live() const { return _mm512_cmple_epu8_mask(t, steps); }

    // The eight rows' pixels of the live lanes taken, and every lane moved
    // eight rows on.
    __attribute__((target("avx512f,avx512bw"), always_inline)) void take(__mmask64 live, __mmask64 ink) {
        const __mmask64 before = _kor_mask64(_kshiftli_mask64(ink, 8), _kshiftri_mask64(ahead, 56));
        starts = _mm512_mask_add_epi8(starts, _kandn_mask64(before, ink), starts, _mm512_set1_epi8(1));
        ahead = ink;
        on(live, r8, over8, sq8);
        t = _mm512_add_epi8(t, _mm512_set1_epi8(8));
    }

    // Each probe's starts over its eight rows' lanes: fewer than 32 a lane.
    __attribute__((target("avx512f,avx512bw"), always_inline)) uint64_t runs() const {
        const __m256i s4 = _mm256_add_epi8(_mm512_castsi512_si256(starts), _mm512_extracti64x4_epi64(starts, 1));
        const __m128i s2 = _mm_add_epi8(_mm256_castsi256_si128(s4), _mm256_extracti128_si256(s4, 1));
        return uint64_t(_mm_cvtsi128_si64(_mm_add_epi8(s2, _mm_unpackhi_epi64(s2, s2))));
    }
};

// The pixels of the live lanes at eight rows from `from`, each byte's bit
// from its row's word 0 or 1 by its column.
template <int STRIDE>
__attribute__((target("avx512f,avx512bw,avx512bitalg"), always_inline)) inline __mmask64 Ink8(__m512i word0, __m512i word1,
                                                                                              __mmask64 live, __m512i at) {
    if constexpr (STRIDE == 1) {
        (void)word1;
        return _mm512_mask_bitshuffle_epi64_mask(live, word0, at);
    } else {
        const __m512i second = _mm512_set1_epi8(64);
        const __mmask64 in0 = _mm512_mask_testn_epi8_mask(live, at, second), in1 = _mm512_mask_test_epi8_mask(live, at, second);
        return _kor_mask64(_mm512_mask_bitshuffle_epi64_mask(in0, word0, at), _mm512_mask_bitshuffle_epi64_mask(in1, word1, at));
    }
}

// The set's segments walked over all the rows any of them spans, in rows
// of STRIDE words, G vectors of them; their runs into runs[which].
template <int STRIDE, int G>
__attribute__((target("avx512f,avx512bw,avx512bitalg,popcnt"))) void SteepSetAVX512(const uint64_t* bits, const SteepSet& set, int* runs) {
    const int base = set.first;
    Lanes lanes[G];
    for (int g = 0; g < G; ++g) lanes[g].start(set, g, base);
    for (int y = base; y <= set.last; y += 8) {
        const uint64_t* from = bits + y * STRIDE;
        __m512i word0, word1;
        if constexpr (STRIDE == 1) {
            word0 = word1 = _mm512_loadu_si512(from);
        } else {
            const __m512i lo = _mm512_loadu_si512(from), hi = _mm512_loadu_si512(from + 8);
            word0 = _mm512_permutex2var_epi64(lo, _mm512_setr_epi64(0, 2, 4, 6, 8, 10, 12, 14), hi);
            word1 = _mm512_permutex2var_epi64(lo, _mm512_setr_epi64(1, 3, 5, 7, 9, 11, 13, 15), hi);
        }
        for (Lanes& l : lanes) {
            const __mmask64 live = l.live();
            l.take(live, Ink8<STRIDE>(word0, word1, live, l.at));
        }
    }
    alignas(32) uint8_t which[32];
    _mm256_store_si256((__m256i*)which, set.which);
    for (int g = 0; g < G; ++g) {
        const uint64_t sum = lanes[g].runs();
        for (int p = 8 * g; p < std::min(set.n, 8 * g + 8); ++p) runs[which[p]] = int((sum >> (8 * (p & 7))) & 0xFF);
    }
}
#endif

// The runs that start among eight steps in order, bit j step j, from
// whether the step before them was ink: one look-up, where SSE2 has no
// count of bits and a count would take more steps.
struct StartsInOrder {
    uint8_t of[2][256];  // [ink before][steps]
    constexpr StartsInOrder() : of() {
        for (int before = 0; before < 2; ++before)
            for (unsigned m = 0; m < 256; ++m) of[before][m] = uint8_t(std::popcount(m & ~((m << 1) | unsigned(before))));
    }
};
constexpr StartsInOrder STARTS_IN_ORDER;

// The runs along a walk taken eight steps at a time: eight(t0) gives the
// steps from t0 one a bit, step t0 + j bit j. The last eight are read
// whole, past the segment's end if need be (the store has the rows to spare),
// and the steps past it masked off.
template <class Eight>
int RunsOfEights(int steps, Eight eight) {
    int runs = 0;
    unsigned before = 0;
    int t0 = 0;
    for (; t0 + 8 <= steps; t0 += 8) {
        const unsigned on = eight(t0);
        runs += STARTS_IN_ORDER.of[before][on];
        before = on >> 7;
    }
    const unsigned live = (1u << (steps + 1 - t0)) - 1;
    return runs + STARTS_IN_ORDER.of[before][eight(t0) & live];
}

// A vertical segment in rows of two words, eight rows a step, in general
// registers: each row's pixel masked out of its word and moved by its place
// among the eight, so that the eight fall side by side in one word; moved
// toward bit 0 when the pixel's bit leaves room for that (DOWN).
template <bool DOWN>
int ColumnEights(const uint64_t* bits, const Steps& s) {
    const int word = s.col >> 6, b = s.col & 63, window = DOWN ? b - 7 : b;
    const uint64_t mask = uint64_t(1) << b;
    auto eight = [&](const uint64_t* from) {
        uint64_t side = 0;
        for (int j = 0; j < 8; ++j) {
            const uint64_t w = from[2 * j + word] & mask;
            side |= DOWN ? w >> (7 - j) : w << j;
        }
        return unsigned(side >> window) & 0xFFu;
    };
    const uint64_t* rows = bits + s.row * 2;
    return RunsOfEights(s.steps, [&](int t0) { return eight(rows + 2 * t0); });
}

// A steep segment in rows of one or two words, eight steps at a time, each
// step's quotient a product of its own (as the vector walks take them), so
// that no step waits on the step before it, and no branch on the walk's
// remainder goes unforeseen.
template <int SIGN>
int SteepEights(const uint64_t* bits, const Steps& s) {
    const uint64_t magic = MAGIC.of[s.steps], a = uint64_t(s.a);
    const int stride = s.stride;
    return RunsOfEights(s.steps, [&](int t0) {
        const uint64_t* from = bits + (s.row + t0) * stride;
        const uint64_t n = a * uint64_t(t0);
        unsigned on = 0;
#pragma GCC unroll 8
        for (int j = 0; j < 8; ++j) {
            const int x = s.col + SIGN * int(((n + a * uint64_t(j)) * magic) >> 30);
            on |= unsigned((from[j * stride + (x >> 6)] >> (x & 63)) & 1) << j;
        }
        return on;
    });
}

// The walks of the units without a walk of many lanes (SSE2, the page's):
// steep and vertical segments eight steps at a time, a vertical one in
// rows of two words by DOWN or UP (as the column's bit leaves room to move
// it toward bit 0 or not); the rest a pixel a step.
template <int (*DOWN)(const uint64_t*, const Steps&), int (*UP)(const uint64_t*, const Steps&)>
int RunsByEights(const uint64_t* bits, const Steps& s) {
    if (s.stride > 2 || !s.steep || s.steps >= INK_BITS_MAX_SIDE) return RunsPlain(bits, s);
    if (s.a != 0) return s.sign > 0 ? SteepEights<1>(bits, s) : SteepEights<-1>(bits, s);
    if (s.stride == 1) return RunsPlain(bits, s);
    return (s.col & 63) >= 7 ? DOWN(bits, s) : UP(bits, s);
}

#ifdef INK_BITS_WASM
int RunsEights(const uint64_t* bits, const Steps& s) { return RunsByEights<ColumnEights<true>, ColumnEights<false>>(bits, s); }
#endif

#ifdef INK_BITS_X86
// Eight pixels a step in 32-bit lanes, lane j at step t0 + j: each lane
// carries its bit's place and the quotient's remainder from the step eight
// before. In rows of one or two words, the eight rows from the highest the
// steps meet (four vectors) hold every lane's word, which each lane picks
// from them; wider rows have each lane fetch its word with a gather, lanes
// past the segment's end fetching nothing.
// The eight rows' dwords idx picks from the 32 at from (four vectors).
__attribute__((target("avx2,popcnt"))) inline __m256i Pick32(const uint64_t* from, __m256i idx) {
    const __m256i p0 = _mm256_permutevar8x32_epi32(_mm256_loadu_si256((const __m256i*)from), idx);
    const __m256i p1 = _mm256_permutevar8x32_epi32(_mm256_loadu_si256((const __m256i*)(from + 4)), idx);
    const __m256i p2 = _mm256_permutevar8x32_epi32(_mm256_loadu_si256((const __m256i*)(from + 8)), idx);
    const __m256i p3 = _mm256_permutevar8x32_epi32(_mm256_loadu_si256((const __m256i*)(from + 12)), idx);
    const __m256 odd = _mm256_castsi256_ps(_mm256_slli_epi32(idx, 28)), high = _mm256_castsi256_ps(_mm256_slli_epi32(idx, 27));
    const __m256 lo = _mm256_blendv_ps(_mm256_castsi256_ps(p0), _mm256_castsi256_ps(p1), odd);
    const __m256 hi = _mm256_blendv_ps(_mm256_castsi256_ps(p2), _mm256_castsi256_ps(p3), odd);
    return _mm256_castps_si256(_mm256_blendv_ps(lo, hi, high));
}

// The eight rows from `from` as eight lanes, each the dword of its row that
// place >> 5 names. A row of two words is half a vector, a row of one word a
// quarter, so each lane picks within its half of a loaded vector (a pick
// that never crosses halves is the cheap one) and takes its vector's lane
// with a blend: the lanes hold the rows out of order (ROW_OF), and a row of
// one word carries the word before it in its place as 64 columns more.
__attribute__((target("avx2,popcnt"), always_inline)) inline __m256 PickHalves(const uint64_t* from, __m256i sel) {
    return _mm256_permutevar_ps(_mm256_castsi256_ps(_mm256_loadu_si256((const __m256i*)from)), sel);
}
template <int STRIDE>
__attribute__((target("avx2,popcnt"), always_inline)) inline __m256i PickRows(const uint64_t* from, __m256i place) {
    const __m256i sel = _mm256_srli_epi32(place, 5);
    const __m256 p0 = PickHalves(from, sel), p1 = PickHalves(from + 4, sel);
    if constexpr (STRIDE == 2) {
        const __m256 p2 = PickHalves(from + 8, sel), p3 = PickHalves(from + 12, sel);
        return _mm256_castps_si256(_mm256_blend_ps(_mm256_blend_ps(p0, p1, 0x22), _mm256_blend_ps(p2, p3, 0x88), 0xCC));
    } else {
        return _mm256_castps_si256(_mm256_blend_ps(p0, p1, 0xCC));
    }
}

// The row, from the first of the eight, that each lane of PickRows holds.
template <int STRIDE>
__attribute__((target("avx2,popcnt"), always_inline)) inline __m256i RowOf() {
    return STRIDE == 2 ? _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7) : _mm256_setr_epi32(0, 1, 4, 5, 2, 3, 6, 7);
}

// The runs that start among eight steps, looked up from the lanes' bits as
// they come (out of order) and whether the step before them was ink: the
// look-up puts them in order, and a walk that counts this way needs no word
// of bits and no branch on it. Lane 7 holds the last step in either order.
// Also the lanes of the first `left` steps, for a walk's last eight.
struct EightSteps {
    uint8_t starts[2][2][256];  // [STRIDE - 1][ink before][lanes]
    uint8_t lanes[2][9];        // [STRIDE - 1][left]
    constexpr EightSteps() : starts(), lanes() {
        constexpr int ROW_OF[2][8] = {{0, 1, 4, 5, 2, 3, 6, 7}, {0, 2, 4, 6, 1, 3, 5, 7}};
        for (int s = 0; s < 2; ++s) {
            for (int m = 0; m < 256; ++m) {
                unsigned inOrder = 0;
                for (int lane = 0; lane < 8; ++lane)
                    if ((m >> lane) & 1) inOrder |= 1u << ROW_OF[s][lane];
                for (int before = 0; before < 2; ++before) {
                    const unsigned first = inOrder & ~((inOrder << 1) | unsigned(before));
                    starts[s][before][m] = uint8_t(std::popcount(first));
                }
            }
            for (int left = 0; left <= 8; ++left)
                for (int lane = 0; lane < 8; ++lane)
                    if (ROW_OF[s][lane] < left) lanes[s][left] = uint8_t(lanes[s][left] | 1 << lane);
        }
    }
};
constexpr EightSteps EIGHT_STEPS;

// The place of each lane's pixel at the first step: its column, 64 more
// for the second row of a half in rows of one word.
template <int STRIDE>
__attribute__((target("avx2,popcnt"), always_inline)) inline __m256i FirstPlace(int col) {
    const __m256i c = _mm256_set1_epi32(col);
    return STRIDE == 2 ? c : _mm256_add_epi32(c, _mm256_setr_epi32(0, 64, 0, 64, 0, 64, 0, 64));
}

// The eight lanes' pixels, ink 1, a bit a lane: the pick's dword shifted so
// that the pixel's bit is its sign.
template <int STRIDE>
__attribute__((target("avx2,popcnt"), always_inline)) inline unsigned EightPixels(const uint64_t* from, __m256i place) {
    const __m256i toSign = _mm256_andnot_si256(place, _mm256_set1_epi32(31));
    const __m256i bit = _mm256_sllv_epi32(PickRows<STRIDE>(from, place), toSign);
    return unsigned(_mm256_movemask_ps(_mm256_castsi256_ps(bit)));
}

// Runs counted eight steps at a time as EIGHT_STEPS has them.
template <int STRIDE>
struct EightRuns {
    int runs = 0;
    unsigned before = 0;
    void take(unsigned lanes) {
        runs += EIGHT_STEPS.starts[STRIDE - 1][before][lanes];
        before = lanes >> 7;
    }
    // The last eight, of which `left` (0 to 8) are on the walk.
    int total(unsigned lanes, int left) const {
        return runs + EIGHT_STEPS.starts[STRIDE - 1][before][lanes & EIGHT_STEPS.lanes[STRIDE - 1][left]];
    }
};

// A vertical segment, eight rows a step. Its last eight steps are read
// whole, past its end if need be (the store has rows to spare after any
// area of one or two words a row), and the steps past the end left out.
template <int STRIDE>
__attribute__((target("avx2,popcnt"), noinline)) int ColumnAVX2(const uint64_t* bits, const Steps& s) {
    const __m256i place = FirstPlace<STRIDE>(s.col);
    const uint64_t* from = bits + s.row * STRIDE;
    EightRuns<STRIDE> runs;
    int t0 = 0;
    for (; t0 + 8 <= s.steps; t0 += 8, from += 8 * STRIDE) runs.take(EightPixels<STRIDE>(from, place));
    return runs.total(EightPixels<STRIDE>(from, place), s.steps + 1 - t0);
}

// A steep segment, eight rows a step: each lane carries its pixel's place
// and the quotient's remainder from eight steps before.
template <int STRIDE>
__attribute__((target("avx2,popcnt"), noinline)) int SteepAVX2(const uint64_t* bits, const Steps& s) {
    const uint64_t magic = MAGIC.of[s.steps];
    const __m256i n = _mm256_mullo_epi32(RowOf<STRIDE>(), _mm256_set1_epi32(s.a)), m = _mm256_set1_epi64x(int64_t(magic));
    const __m256i q = _mm256_or_si256(_mm256_srli_epi64(_mm256_mul_epu32(n, m), 30),
                                      _mm256_slli_epi64(_mm256_srli_epi64(_mm256_mul_epu32(_mm256_srli_epi64(n, 32), m), 30), 32));
    const int q8 = int((uint64_t(8 * s.a) * magic) >> 30), r8 = 8 * s.a - q8 * s.steps;
    const __m256i steps = _mm256_set1_epi32(s.steps), below = _mm256_set1_epi32(s.steps - 1);
    const __m256i stepR = _mm256_set1_epi32(r8), stepPlace = _mm256_set1_epi32(s.sign * q8), sign = _mm256_set1_epi32(s.sign);
    __m256i rV = _mm256_sub_epi32(n, _mm256_mullo_epi32(q, steps));
    __m256i place = _mm256_add_epi32(FirstPlace<STRIDE>(s.col), _mm256_sign_epi32(q, sign));
    const uint64_t* from = bits + s.row * STRIDE;
    EightRuns<STRIDE> runs;
    int t0 = 0;
    for (; t0 + 8 <= s.steps; t0 += 8, from += 8 * STRIDE) {
        runs.take(EightPixels<STRIDE>(from, place));
        rV = _mm256_add_epi32(rV, stepR);
        const __m256i carry = _mm256_cmpgt_epi32(rV, below);
        rV = _mm256_sub_epi32(rV, _mm256_and_si256(carry, steps));
        place = _mm256_add_epi32(_mm256_add_epi32(place, stepPlace), _mm256_and_si256(carry, sign));
    }
    return runs.total(EightPixels<STRIDE>(from, place), s.steps + 1 - t0);
}

// Any other segment: shallow ones, and any in rows wider than two words.
__attribute__((target("avx2,popcnt"), noinline)) int SlantAVX2(const uint64_t* bits, const Steps& s) {
    const int row = 64 * s.stride;
    const bool window = s.stride <= 2;
    const int along = s.steep ? row : 1, across = s.sign * (s.steep ? 1 : row);
    // The quotients as products, as the AVX-512 walk takes them.
    const uint64_t magic = MAGIC.of[s.steps];
    const __m256i iota = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i n = _mm256_mullo_epi32(iota, _mm256_set1_epi32(s.a)), m = _mm256_set1_epi64x(int64_t(magic));
    const __m256i q = _mm256_or_si256(_mm256_srli_epi64(_mm256_mul_epu32(n, m), 30),
                                      _mm256_slli_epi64(_mm256_srli_epi64(_mm256_mul_epu32(_mm256_srli_epi64(n, 32), m), 30), 32));
    const int q8 = int((uint64_t(8 * s.a) * magic) >> 30), r8 = 8 * s.a - q8 * s.steps;
    const __m256i stepAt = _mm256_set1_epi32(8 * along + q8 * across);
    const __m256i stepR = _mm256_set1_epi32(r8), below = _mm256_set1_epi32(s.steps - 1);
    const __m256i steps = _mm256_set1_epi32(s.steps), acrossV = _mm256_set1_epi32(across);
    const __m256i end = _mm256_set1_epi32(s.steps + 1), eight = _mm256_set1_epi32(8), low5 = _mm256_set1_epi32(31);
    __m256i rV = _mm256_sub_epi32(n, _mm256_mullo_epi32(q, steps));
    __m256i atV = _mm256_add_epi32(_mm256_set1_epi32(s.row * row + s.col),
                                   _mm256_add_epi32(_mm256_mullo_epi32(iota, _mm256_set1_epi32(along)), _mm256_mullo_epi32(q, acrossV)));
    __m256i t = iota;
    const int* words = reinterpret_cast<const int*>(bits);
    const bool climbs = !s.steep && s.sign < 0;
    WalkRuns runs;
    for (int t0 = 0; t0 <= s.steps; t0 += 8) {
        const __m256i live = _mm256_cmpgt_epi32(end, t);
        __m256i w;
        if (window) {
            // The eight rows from the highest the steps meet hold every
            // lane's word.
            const int tw = std::min(t0 + (climbs ? 7 : 0), s.steps);
            const int top = s.row + (s.steep ? tw : s.sign * int((uint64_t(s.a * tw) * magic) >> 30));
            const uint64_t* from = bits + top * s.stride;
            w = Pick32(from, _mm256_srli_epi32(_mm256_sub_epi32(atV, _mm256_set1_epi32(top * row)), 5));
        } else {
            w = _mm256_mask_i32gather_epi32(_mm256_setzero_si256(), words, _mm256_srai_epi32(atV, 5), live, 4);
        }
        const __m256i bit = _mm256_slli_epi32(_mm256_srlv_epi32(w, _mm256_and_si256(atV, low5)), 31);
        runs.take(uint64_t(unsigned(_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_and_si256(bit, live))))), t0);
        t = _mm256_add_epi32(t, eight);
        rV = _mm256_add_epi32(rV, stepR);
        const __m256i carry = _mm256_cmpgt_epi32(rV, below);
        rV = _mm256_sub_epi32(rV, _mm256_and_si256(carry, steps));
        atV = _mm256_add_epi32(_mm256_add_epi32(atV, stepAt), _mm256_and_si256(carry, acrossV));
    }
    return runs.total();
}

// Each kind of segment has a walk of its own, called, so that none pays
// for what another keeps in registers.
__attribute__((target("avx2,popcnt"))) int RunsAVX2(const uint64_t* bits, const Steps& s) {
    if (s.stride > 2 || !s.steep || s.steps >= 1024) return SlantAVX2(bits, s);
    if (s.a == 0) return s.stride == 2 ? ColumnAVX2<2>(bits, s) : ColumnAVX2<1>(bits, s);
    return s.stride == 2 ? SteepAVX2<2>(bits, s) : SteepAVX2<1>(bits, s);
}

// A vertical segment in rows of two words, eight rows a step: each row's
// pixel masked out of the row and moved by its place among the eight, so
// that the eight fall side by side in one word. Moved toward bit 0 when the
// pixel's bit leaves room for that (DOWN), else away from it.
template <bool DOWN>
int ColumnSSE2(const uint64_t* bits, const Steps& s) {
    const int word = s.col >> 6, b = s.col & 63, window = DOWN ? b - 7 : b;
    const __m128i mask = _mm_set_epi64x(word ? int64_t(uint64_t(1) << b) : 0, word ? 0 : int64_t(uint64_t(1) << b));
    auto eight = [&](const uint64_t* from) {
        auto row = [&](int j) { return _mm_and_si128(_mm_loadu_si128((const __m128i*)(from + 2 * j)), mask); };
        __m128i side;
        if constexpr (DOWN) {
            side = _mm_or_si128(_mm_or_si128(_mm_or_si128(_mm_srli_epi64(row(0), 7), _mm_srli_epi64(row(1), 6)),
                                             _mm_or_si128(_mm_srli_epi64(row(2), 5), _mm_srli_epi64(row(3), 4))),
                                _mm_or_si128(_mm_or_si128(_mm_srli_epi64(row(4), 3), _mm_srli_epi64(row(5), 2)),
                                             _mm_or_si128(_mm_srli_epi64(row(6), 1), row(7))));
        } else {
            side = _mm_or_si128(_mm_or_si128(_mm_or_si128(row(0), _mm_slli_epi64(row(1), 1)),
                                             _mm_or_si128(_mm_slli_epi64(row(2), 2), _mm_slli_epi64(row(3), 3))),
                                _mm_or_si128(_mm_or_si128(_mm_slli_epi64(row(4), 4), _mm_slli_epi64(row(5), 5)),
                                             _mm_or_si128(_mm_slli_epi64(row(6), 6), _mm_slli_epi64(row(7), 7))));
        }
        // Both words hold the eight, the other one's bits being 0.
        const __m128i both = _mm_or_si128(side, _mm_unpackhi_epi64(side, side));
        return unsigned(uint64_t(_mm_cvtsi128_si64(both)) >> window) & 0xFFu;
    };
    const uint64_t* rows = bits + s.row * 2;
    return RunsOfEights(s.steps, [&](int t0) { return eight(rows + 2 * t0); });
}

int RunsSSE2(const uint64_t* bits, const Steps& s) { return RunsByEights<ColumnSSE2<true>, ColumnSSE2<false>>(bits, s); }

#endif

// Runs of set bits among bits lo..hi of a row's words: a run starts where a
// bit is set and the one before it is not.
// Bits lo..hi of a word, lo and hi places that may lie outside it.
inline uint64_t Span(int lo, int hi) {
    const uint64_t from = lo <= 0 ? ~uint64_t(0) : lo > 63 ? 0 : ~uint64_t(0) << lo;
    const uint64_t to = hi >= 63 ? ~uint64_t(0) : hi < 0 ? 0 : ~uint64_t(0) >> (63 - hi);
    return from & to;
}

template <int (*Count)(uint64_t)>
__attribute__((always_inline)) inline int RowRunsWith(const uint64_t* row, int lo, int hi) {
    if (hi < 128) {
        // Within a row's first two words, both are taken, each masked to
        // its part of the segment, with no branch on where the segment
        // starts or ends: the word after a row's last is always there to
        // read (a row of one word is followed by the next, and the last by
        // the store's spare words).
        const uint64_t v0 = row[0] & Span(lo, hi), v1 = row[1] & Span(lo - 64, hi - 64);
        return Count(v0 & ~(v0 << 1)) + Count(v1 & ~((v1 << 1) | (v0 >> 63)));
    }
    int runs = 0;
    uint64_t before = 0;  // the bit ahead of the word's first
    for (int w = lo >> 6; w <= hi >> 6; ++w) {
        uint64_t v = row[w];
        if (w == lo >> 6) v &= ~uint64_t(0) << (lo & 63);
        if (w == hi >> 6) v &= ~uint64_t(0) >> (63 - (hi & 63));
        runs += Count(v & ~((v << 1) | before));
        before = v >> 63;
    }
    return runs;
}
int CountBits(uint64_t v) { return std::popcount(v); }
#ifdef INK_BITS_X86
__attribute__((target("popcnt"))) inline int CountPopcnt(uint64_t v) { return int(_mm_popcnt_u64(v)); }
__attribute__((target("popcnt"))) int RowRunsPopcnt(const uint64_t* row, int lo, int hi) {
    return RowRunsWith<CountPopcnt>(row, lo, hi);
}
#endif
int RowRunsPlain(const uint64_t* row, int lo, int hi) { return RowRunsWith<CountBits>(row, lo, hi); }

template <int (*RUNS)(const uint64_t*, const Steps&), int (*ROW)(const uint64_t*, int, int)>
int OneRuns(const InkBits& ink, const InkSegment& g) {
    if (g.sy == g.ey) return g.sx == g.ex ? 0 : ROW(ink.row(g.sy), std::min(g.sx, g.ex) - ink.x0, std::max(g.sx, g.ex) - ink.x0);
    Steps s;
    return StepsOf(ink, g.sx, g.sy, g.ex, g.ey, s) ? RUNS(ink.bits, s) : 0;
}

// Each segment alone on the unit's walks.
template <int (*RUNS)(const uint64_t*, const Steps&), int (*ROW)(const uint64_t*, int, int)>
void ManyEach(const InkBits& ink, const InkSegment* segs, int n, int* runs) {
    for (int i = 0; i < n; ++i) runs[i] = OneRuns<RUNS, ROW>(ink, segs[i]);
}

#ifdef INK_BITS_X86
// vpshufbitqmb came after the first AVX-512 processors (Skylake-X has none),
// which walk each segment alone.
bool CanGroup() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512bitalg") && __builtin_cpu_supports("avx512vbmi2") && __builtin_cpu_supports("avx512bw");
}
bool GroupWalks = CanGroup();

// Sixteen segments' coordinates from segs, one vector each; none past
// the n there are.
struct Coords {
    __m512i sx, sy, ex, ey;
};
// Segments 4k to 4k + 3's coordinates of the n at segs; none past them,
// whose place is never so much as formed.
__attribute__((target("avx512f"), always_inline)) inline __m512i FourSegments(const InkSegment* segs, int k, int n) {
    const int left = std::clamp(n - 4 * k, 0, 4);
    return _mm512_maskz_loadu_epi32(__mmask16((1u << (4 * left)) - 1), &segs[std::clamp(4 * k, 0, std::max(n, 0))]);
}
__attribute__((target("avx512f"), always_inline)) inline Coords CoordsOf(const InkSegment* segs, int n) {
    static_assert(sizeof(InkSegment) == 16);
    const __m512i v0 = FourSegments(segs, 0, n), v1 = FourSegments(segs, 1, n), v2 = FourSegments(segs, 2, n),
                  v3 = FourSegments(segs, 3, n);
    // Segments 0-7's firsts and seconds (sx, ex), then thirds and fourths.
    const __m512i odd = _mm512_setr_epi32(0, 4, 8, 12, 16, 20, 24, 28, 2, 6, 10, 14, 18, 22, 26, 30);
    const __m512i even = _mm512_add_epi32(odd, _mm512_set1_epi32(1));
    const __m512i x01 = _mm512_permutex2var_epi32(v0, odd, v1), x23 = _mm512_permutex2var_epi32(v2, odd, v3);
    const __m512i y01 = _mm512_permutex2var_epi32(v0, even, v1), y23 = _mm512_permutex2var_epi32(v2, even, v3);
    const __m512i low = _mm512_setr_epi64(0, 1, 2, 3, 8, 9, 10, 11), high = _mm512_setr_epi64(4, 5, 6, 7, 12, 13, 14, 15);
    return {_mm512_permutex2var_epi64(x01, low, x23), _mm512_permutex2var_epi64(y01, low, y23),
            _mm512_permutex2var_epi64(x01, high, x23), _mm512_permutex2var_epi64(y01, high, y23)};
}

// Sixteen segments' walks down the rows in dword lanes, as StepsOf makes
// those that are steep; steep marks them. A shallow segment's walk is the
// steep one of the bits turned, with x and y swapped, where a slope of one
// is walked down the rows too.
struct Walks16 {
    __m512i col, row, a, steps, sign;
    __mmask16 steep, slanted;  // slanted: not along a row
};
__attribute__((target("avx512f"), always_inline)) inline Walks16 WalksOf(const Coords& c, __m512i x0, __m512i y0, __mmask16 valid) {
    const __m512i dx = _mm512_sub_epi32(c.ex, c.sx), dy = _mm512_sub_epi32(c.ey, c.sy);
    const __m512i adx = _mm512_abs_epi32(dx), ady = _mm512_abs_epi32(dy), zero = _mm512_setzero_si512();
    const __mmask16 up = _mm512_cmplt_epi32_mask(dy, zero);  // walked from the end
    const __m512i span = _mm512_mask_sub_epi32(dx, up, zero, dx);
    Walks16 w;
    w.col = _mm512_sub_epi32(_mm512_mask_mov_epi32(c.sx, up, c.ex), x0);
    w.row = _mm512_sub_epi32(_mm512_mask_mov_epi32(c.sy, up, c.ey), y0);
    w.a = adx;
    w.steps = ady;
    w.sign = _mm512_mask_mov_epi32(_mm512_set1_epi32(1), _mm512_cmplt_epi32_mask(span, zero), _mm512_set1_epi32(-1));
    w.steep = _mm512_mask_cmpgt_epi32_mask(valid, ady, adx);
    w.slanted = _mm512_mask_cmpneq_epi32_mask(valid, dy, zero);
    return w;
}

// Two sixteens' bytes one after the other, those of `keep` moved to the
// front.
__attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi2"), always_inline)) inline __m256i Kept(__m512i lo, __m512i hi, __mmask32 keep) {
    const __m256i both = _mm256_inserti128_si256(_mm256_castsi128_si256(_mm512_cvtepi32_epi8(lo)), _mm512_cvtepi32_epi8(hi), 1);
    return _mm256_maskz_compress_epi8(keep, both);
}

// The segments of `keep` among two sixteens walked together down the rows
// of `ink`.
__attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi2,avx512bitalg,popcnt"))) void WalkSet(const InkBits& ink, const Walks16& lo,
                                                                                                  const Walks16& hi, __mmask32 keep,
                                                                                                  int from, int* runs) {
    const __m512i iota = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    SteepSet set;
    set.col = Kept(lo.col, hi.col, keep);
    set.row = Kept(lo.row, hi.row, keep);
    set.a = Kept(lo.a, hi.a, keep);
    set.steps = Kept(lo.steps, hi.steps, keep);
    set.sign = Kept(lo.sign, hi.sign, keep);
    set.which = Kept(_mm512_add_epi32(iota, _mm512_set1_epi32(from)), _mm512_add_epi32(iota, _mm512_set1_epi32(from + 16)), keep);
    set.n = int(_mm_popcnt_u32(keep));
    const __mmask16 inLo = __mmask16(keep), inHi = __mmask16(keep >> 16);
    set.first = std::min(_mm512_mask_reduce_min_epi32(inLo, lo.row), _mm512_mask_reduce_min_epi32(inHi, hi.row));
    set.last = std::max(_mm512_mask_reduce_max_epi32(inLo, _mm512_add_epi32(lo.row, lo.steps)),
                        _mm512_mask_reduce_max_epi32(inHi, _mm512_add_epi32(hi.row, hi.steps)));
    using Walk = void (*)(const uint64_t*, const SteepSet&, int*);
    static constexpr Walk WALKS[2][3] = {{SteepSetAVX512<1, 1>, SteepSetAVX512<1, 2>, SteepSetAVX512<1, 3>},
                                         {SteepSetAVX512<2, 1>, SteepSetAVX512<2, 2>, SteepSetAVX512<2, 3>}};
    WALKS[ink.stride - 1][(set.n + 7) / 8 - 1](ink.bits, set, runs);
}

// The steep segments together, up to SteepSet::MOST of them at a time, set
// up side by side as they are walked; the shallow ones the same way down
// the columns of the bits turned, which meet them one pixel a column, where
// the turn is worth its time; the rest alone.
__attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi2,avx512bitalg,popcnt"))) void ManyAVX512(const InkBits& ink,
                                                                                                      const InkSegment* segs, int n,
                                                                                                      int* runs) {
    if (!GroupWalks || ink.stride > 2 || ink.y1 - ink.y0 >= GROUP_SPAN) return ManyEach<RunsAVX512, RowRunsPopcnt>(ink, segs, n, runs);
    const __m512i x0 = _mm512_set1_epi32(ink.x0), y0 = _mm512_set1_epi32(ink.y0);
    // Columns of up to two words (areas up to 128 high) turn into rows the
    // walks take.
    const bool turns = ink.y1 - ink.y0 < 128;
    InkBits turned;
    bool isTurned = false;
    for (int from = 0; from < n; from += SteepSet::MOST) {
        const int m = std::min(SteepSet::MOST, n - from);
        const __mmask16 inLo = __mmask16((1u << std::min(m, 16)) - 1), inHi = __mmask16((1u << std::max(m - 16, 0)) - 1);
        const Coords cLo = CoordsOf(segs + from, m), cHi = CoordsOf(segs + std::min(from + 16, n), m - 16);
        const Walks16 lo = WalksOf(cLo, x0, y0, inLo), hi = WalksOf(cHi, x0, y0, inHi);
        const __mmask32 steep = _mm512_kunpackw(hi.steep, lo.steep);
        __mmask32 across = _mm512_kunpackw(hi.slanted, lo.slanted) & ~steep;
        if (!turns || int(_mm_popcnt_u32(across)) < TURN_FOR) across = 0;
        if (across && !isTurned) isTurned = TransposeInkBits(ink, turned);
        if (!isTurned) across = 0;
        for (uint32_t rest = ~uint32_t(steep | across) & ((uint32_t(1) << m) - 1); rest; rest &= rest - 1) {
            const int i = from + std::countr_zero(rest);
            runs[i] = OneRuns<RunsAVX512, RowRunsPopcnt>(ink, segs[i]);
        }
        if (steep) WalkSet(ink, lo, hi, steep, from, runs);
        if (across) {
            const __m512i tx0 = _mm512_set1_epi32(turned.x0), ty0 = _mm512_set1_epi32(turned.y0);
            const Walks16 tLo = WalksOf({cLo.sy, cLo.sx, cLo.ey, cLo.ex}, tx0, ty0, inLo);
            const Walks16 tHi = WalksOf({cHi.sy, cHi.sx, cHi.ey, cHi.ex}, tx0, ty0, inHi);
            WalkSet(turned, tLo, tHi, across, from, runs);
        }
    }
}
#endif

// ---- the bits turned, rows into columns ------------------------------------------

// Each Turn* sets out's rows (x) of bits (y) from the h rows of w bits at
// in, rows inStride words apart there and outStride here, and zeroes the 16
// words after the last row. Bits outside the rectangle are never taken.
using Turn = void (*)(const uint64_t* in, int inStride, int w, int h, int outStride, uint64_t* out);

void TurnPlain(const uint64_t* in, int inStride, int w, int h, int outStride, uint64_t* out) {
    std::memset(out, 0, sizeof(uint64_t) * (std::size_t(w) * std::size_t(outStride) + 16));
    for (int y = 0; y < h; ++y) {
        const uint64_t* row = in + std::ptrdiff_t(y) * inStride;
        const uint64_t bit = uint64_t(1) << (y & 63);
        for (int w0 = 0; w0 < w; w0 += 64) {
            uint64_t v = row[w0 >> 6];
            if (w - w0 < 64) v &= (uint64_t(1) << (w - w0)) - 1;
            for (; v; v &= v - 1) out[std::ptrdiff_t(w0 + std::countr_zero(v)) * outStride + (y >> 6)] |= bit;
        }
    }
}

#ifdef INK_BITS_X86
// Areas up to 128 by 128 in 8 by 8 blocks of bits, a block a qword whose
// bytes are its rows: GF2P8AFFINEQB with the block as its matrix and the
// eight single bits as its data gives byte j bit i of the result as bit j of
// the block's row 7 - i, so a block gathered with its rows upside down comes
// out turned (byte j the block's column j, bit i its row i). Around that,
// bytes and qwords are only moved: the 8 rows of a band into its blocks
// (VPERMT2B), the band's blocks into the column of blocks each 8 columns
// turn into (an 8 by 8 transpose of qwords), and those bytes into rows of
// the result (VPERMT2B again).
struct TurnIndex {
    uint8_t rows2[2][64];   // a band in rows of two words: the blocks of word xq
    uint8_t rows1[64];      // in rows of one word
    int64_t pairs[2][8];    // the qword transpose's second step
    int64_t quads[2][8];    // its third
    uint8_t out2[2][64];    // 4 rows of two words from the blocks of both halves
    uint8_t out1[64];       // 8 rows of one word
    constexpr TurnIndex() : rows2(), rows1(), pairs(), quads(), out2(), out1() {
        for (int c = 0; c < 8; ++c)
            for (int b = 0; b < 8; ++b) {
                const int r = 7 - b;  // the block's rows upside down
                for (int xq = 0; xq < 2; ++xq) rows2[xq][8 * c + b] = uint8_t(r / 4 * 64 + r % 4 * 16 + 8 * xq + c);
                rows1[8 * c + b] = uint8_t(8 * r + c);
            }
        for (int hi = 0; hi < 2; ++hi)
            for (int p = 0; p < 8; ++p) {
                const int k0 = p & 1, k1 = p >> 1 & 1, k2 = p >> 2;
                pairs[hi][p] = 8 * k1 + 4 * k2 + 2 * hi + k0;
                quads[hi][p] = 8 * k2 + 4 * hi + 2 * k1 + k0;
            }
        for (int j2 = 0; j2 < 2; ++j2)
            for (int l = 0; l < 4; ++l)
                for (int yq = 0; yq < 2; ++yq)
                    for (int k = 0; k < 8; ++k) out2[j2][16 * l + 8 * yq + k] = uint8_t(64 * yq + 8 * k + 4 * j2 + l);
        for (int j = 0; j < 8; ++j)
            for (int k = 0; k < 8; ++k) out1[8 * j + k] = uint8_t(8 * k + j);
    }
};
constexpr TurnIndex TURN;

#define TURN_TARGET __attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi,gfni")))

// The blocks of word xq of the band of 8 rows from row r0, turned; rows from
// h on are read as 0 (and not read).
template <int IN>
TURN_TARGET __attribute__((always_inline)) inline __m512i TurnedBand(const uint64_t* in, int r0, int h, __m512i rows) {
    const int left = h - r0;
    if (left <= 0) return _mm512_setzero_si512();
    // The first qwords of 8 or 16 that are rows above h.
    const unsigned n = unsigned(std::min(left, 8) * IN);
    __m512i blocks;
    if (left >= 8) {
        blocks = IN == 2 ? _mm512_permutex2var_epi8(_mm512_loadu_si512(in + 2 * r0), rows, _mm512_loadu_si512(in + 2 * r0 + 8))
                         : _mm512_permutexvar_epi8(rows, _mm512_loadu_si512(in + r0));
    } else if (IN == 2) {
        const __m512i a = _mm512_maskz_loadu_epi64(__mmask8(0xFFu >> (8 - std::min(n, 8u))), in + 2 * r0);
        const __m512i b = _mm512_maskz_loadu_epi64(__mmask8(0xFFu >> (16 - std::max(n, 8u))), in + 2 * r0 + 8);
        blocks = _mm512_permutex2var_epi8(a, rows, b);
    } else {
        blocks = _mm512_permutexvar_epi8(rows, _mm512_maskz_loadu_epi64(__mmask8(0xFFu >> (8 - n)), in + r0));
    }
    return _mm512_gf2p8affine_epi64_epi8(_mm512_set1_epi64(int64_t(0x8040201008040201)), blocks, 0);
}

// The 64 rows from 64 * yq, word xq, two steps into the transpose of their
// blocks: t[k] holds band k's blocks of columns 8c..8c+7 at qword c, and
// Column() finishes the transpose for one c, from q, when it is wanted.
template <int IN>
TURN_TARGET __attribute__((always_inline)) inline void TurnedQuarter(const uint64_t* in, int yq, int h, __m512i rows,
                                                                     __m512i* q) {
    __m512i t[8], p[8];
#pragma GCC unroll 8
    for (int k = 0; k < 8; ++k) t[k] = TurnedBand<IN>(in, 64 * yq + 8 * k, h, rows);
#pragma GCC unroll 4
    for (int k = 0; k < 8; k += 2) {
        p[k] = _mm512_unpacklo_epi64(t[k], t[k + 1]);
        p[k + 1] = _mm512_unpackhi_epi64(t[k], t[k + 1]);
    }
    const __m512i pairs0 = _mm512_loadu_si512(TURN.pairs[0]), pairs1 = _mm512_loadu_si512(TURN.pairs[1]);
#pragma GCC unroll 4
    for (int i = 0; i < 4; ++i) {
        const int k2 = i >> 1, c0 = i & 1;
        q[4 * k2 + c0] = _mm512_permutex2var_epi64(p[4 * k2 + c0], pairs0, p[4 * k2 + 2 + c0]);
        q[4 * k2 + 2 + c0] = _mm512_permutex2var_epi64(p[4 * k2 + c0], pairs1, p[4 * k2 + 2 + c0]);
    }
}

// Blocks (k, c) of the quarter for k = 0..7, at qword k.
TURN_TARGET __attribute__((always_inline)) inline __m512i Column(const __m512i* q, int c) {
    return _mm512_permutex2var_epi64(q[c & 3], _mm512_loadu_si512(TURN.quads[c >> 2]), q[4 + (c & 3)]);
}

// Columns 64 * xq on of the area, into the rows of the result they become.
template <int IN, int OUT>
TURN_TARGET __attribute__((always_inline)) inline void TurnedHalf(const uint64_t* in, int xq, int w, int h, uint64_t* out) {
    const __m512i rows = _mm512_loadu_si512(IN == 2 ? TURN.rows2[xq] : TURN.rows1);
    __m512i top[8], bottom[8];
    TurnedQuarter<IN>(in, 0, h, rows, top);
    if (OUT == 2) {
        TurnedQuarter<IN>(in, 1, h, rows, bottom);
        const __m512i out0 = _mm512_loadu_si512(TURN.out2[0]), out1 = _mm512_loadu_si512(TURN.out2[1]);
#pragma GCC unroll 8
        for (int c = 0; c < 8; ++c) {
            const int x = 64 * xq + 8 * c;
            if (x >= w) break;
            const __m512i a = Column(top, c), b = Column(bottom, c);
            _mm512_storeu_si512(out + 2 * x, _mm512_permutex2var_epi8(a, out0, b));
            _mm512_storeu_si512(out + 2 * x + 8, _mm512_permutex2var_epi8(a, out1, b));
        }
    } else {
        const __m512i out1 = _mm512_loadu_si512(TURN.out1);
#pragma GCC unroll 8
        for (int c = 0; c < 8; ++c) {
            const int x = 64 * xq + 8 * c;
            if (x >= w) break;
            _mm512_storeu_si512(out + x, _mm512_permutexvar_epi8(out1, Column(top, c)));
        }
    }
}

template <int IN, int OUT>
TURN_TARGET void TurnAVX512(const uint64_t* in, int w, int h, uint64_t* out) {
    TurnedHalf<IN, OUT>(in, 0, w, h, out);
    if (w > 64) TurnedHalf<IN, OUT>(in, 1, w, h, out);
    // Rows past the last were written from bits past the rectangle.
    _mm512_storeu_si512(out + OUT * w, _mm512_setzero_si512());
    _mm512_storeu_si512(out + OUT * w + 8, _mm512_setzero_si512());
}

TURN_TARGET void TurnGFNI(const uint64_t* in, int inStride, int w, int h, int outStride, uint64_t* out) {
    if (w > 128 || h > 128 || inStride > 2) return TurnPlain(in, inStride, w, h, outStride, out);
    if (inStride == 2) return outStride == 2 ? TurnAVX512<2, 2>(in, w, h, out) : TurnAVX512<2, 1>(in, w, h, out);
    return outStride == 2 ? TurnAVX512<1, 2>(in, w, h, out) : TurnAVX512<1, 1>(in, w, h, out);
}

Turn TurnOnAVX512() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("gfni") && __builtin_cpu_supports("avx512vbmi") ? TurnGFNI : TurnPlain;
}
#endif

struct Unit {
    void (*rows)(Rect&);
    int (*runs)(const uint64_t*, const Steps&);
    int (*rowRuns)(const uint64_t*, int, int);
    Turn turn;
    void (*many)(const InkBits&, const InkSegment*, int, int*);
};

const Unit* UnitOf(Kernel k) {
    if (!KernelAvailable(k)) return nullptr;
    static const Unit PLAIN{RowsPlain, RunsPlain, RowRunsPlain, TurnPlain, ManyEach<RunsPlain, RowRunsPlain>};
#ifdef INK_BITS_X86
    static const Unit SSE2{RowsSSE2, RunsSSE2, RowRunsPlain, TurnPlain, ManyEach<RunsSSE2, RowRunsPlain>};
    static const Unit AVX2{RowsAVX2, RunsAVX2, RowRunsPopcnt, TurnPlain, ManyEach<RunsAVX2, RowRunsPopcnt>};
    static const Unit AVX512{RowsAVX512, RunsAVX512, RowRunsPopcnt, TurnOnAVX512(), ManyAVX512};
#endif
#ifdef INK_BITS_WASM
    static const Unit SIMD128{RowsSIMD128, RunsEights, RowRunsPlain, TurnPlain, ManyEach<RunsEights, RowRunsPlain>};
#endif
    switch (k) {
    case Kernel::plain: return &PLAIN;
#ifdef INK_BITS_X86
    case Kernel::sse2: return &SSE2;
    case Kernel::avx2: return &AVX2;
    case Kernel::avx512: return &AVX512;
#endif
#ifdef INK_BITS_WASM
    case Kernel::simd128: return &SIMD128;
#endif
    default: return nullptr;
    }
}

const Unit* Chosen = nullptr;
const Unit& The() {
    if (!Chosen) Chosen = UnitOf(KernelChosen());
    return *Chosen;
}

const uint8_t* PictureRow(int y) {
#ifdef GRAPHICS_PIXEL_ROWS
    return getpixelrow(y);
#else
    (void)y;
    return nullptr;
#endif
}

// Whether the rectangle lies in the picture's memory, its rows one after
// another.
bool InMemory(int x0, int y0, int x1, int y1, int ink) {
#ifdef GRAPHICS_PIXEL_ROWS
    const uint8_t *top = PictureRow(y0), *bottom = PictureRow(y1);
    return top && bottom && bottom == top + std::ptrdiff_t(y1 - y0) * GRAPHICS_ROW_PIXELS && ink >= 0 && ink <= 255 &&
           x0 >= 0 && x1 < GRAPHICS_ROW_PIXELS;
#else
    (void)x0, (void)y0, (void)x1, (void)y1, (void)ink;
    return false;
#endif
}

alignas(64) uint64_t Columns[MAX_WORDS];

// The last transpose's rows, with 16 words to spare as in Store.
alignas(64) uint64_t Turned[INK_BITS_MAX_SIDE * MAX_WORDS + 16];
bool TurnPlainOnly = false;

// Reads the rectangle into out (rows `words` apart), and its ink's rows
// and columns into seen.
void Read(int x0, int y0, int x1, int y1, int ink, uint64_t* out, int words, InkBits& seen) {
    Rect r{nullptr, ROW_BYTES, x1 - x0 + 1, y1 - y0 + 1, uint8_t(ink), out, words, Columns};
    const bool inMemory = InMemory(x0, y0, x1, y1, ink);
    // The kernels set the columns' words of rows of one or two words
    // themselves.
    if (!inMemory || words > 2) std::memset(Columns, 0, sizeof(uint64_t) * size_t(words));
    if (inMemory) {
        r.p = PictureRow(y0) + x0;
        The().rows(r);
    } else {
        for (int y = y0; y <= y1; ++y) {
            uint64_t* row = out + (y - y0) * words;
            std::memset(row, 0, sizeof(uint64_t) * size_t(words));
            PixelsToBits(x0, x1, y, ink, row);
            uint64_t any = 0;
            for (int w = 0; w < words; ++w) {
                Columns[w] |= row[w];
                any |= row[w];
            }
            Seen(r, y - y0, any);
        }
    }
    seen.columns = Columns;
    seen.inked = r.first >= 0;
    seen.firstInk = y0 + r.first;
    seen.lastInk = y0 + r.last;
}

}  // namespace

bool InkBitsUse(Kernel k) {
    const Unit* chosen = UnitOf(k);
    if (chosen) Chosen = chosen;
    return chosen != nullptr;
}

void ReadInkRow(int x0, int x1, int y, int ink, uint64_t* words) {
    InkBits seen;
    Read(x0, y, x1, y, ink, words, (x1 - x0) / 64 + 1, seen);
}

bool ReadInkBits(int x0, int y0, int x1, int y1, int ink, InkBits& out) {
    if (x0 > x1 || y0 > y1 || long(x1) - x0 >= INK_BITS_MAX_SIDE || long(y1) - y0 >= INK_BITS_MAX_SIDE) return false;
    out = {x0, y0, x1, y1, (x1 - x0) / 64 + 1, Store};
    Read(x0, y0, x1, y1, ink, Store, out.stride, out);
    return true;
}

int InkRowRuns(const uint64_t* row, int lo, int hi) { return The().rowRuns(row, lo, hi); }

bool TransposeInkBits(const InkBits& in, InkBits& out) {
    const long w = long(in.x1) - in.x0 + 1, h = long(in.y1) - in.y0 + 1;
    if (w < 1 || h < 1 || w > INK_BITS_MAX_SIDE || h > INK_BITS_MAX_SIDE || in.stride < (w + 63) / 64) return false;
    // Turned in place, the rows written first would be read again.
    if (in.bits >= Turned && in.bits < Turned + sizeof Turned / sizeof Turned[0]) return false;
    const int stride = int(h + 63) / 64;
    (TurnPlainOnly ? TurnPlain : The().turn)(in.bits, in.stride, int(w), int(h), stride, Turned);
    out = {in.y0, in.x0, in.y1, in.x1, stride, Turned};
    return true;
}

void InkBitsTransposePlain(bool plain) { TurnPlainOnly = plain; }

bool InkBitsTransposeInBlocks() { return !TurnPlainOnly && The().turn != TurnPlain; }

// The walk set up here as StepsOf sets it up, not through it: a call through
// StepsOf measured some 6 % slower for a character on AVX2, whose probes
// each come this way.
int InkRuns(const InkBits& ink, int sx, int sy, int ex, int ey) {
    const bool steep = std::abs(ey - sy) > std::abs(ex - sx);
    if (!steep && sx == ex) return 0;
    if (steep ? sy > ey : sx > ex) {
        std::swap(sx, ex);
        std::swap(sy, ey);
    }
    const int span = steep ? ex - sx : ey - sy;
    const Steps s{sx - ink.x0, sy - ink.y0, steep, span < 0 ? -1 : 1, std::abs(span), steep ? ey - sy : ex - sx, ink.stride};
    return The().runs(ink.bits, s);
}

void InkRunsMany(const InkBits& ink, const InkSegment* segs, int n, int* runs) { The().many(ink, segs, n, runs); }

bool InkRunsTogether() {
#ifdef INK_BITS_X86
    return The().many == ManyAVX512 && GroupWalks;
#else
    return false;
#endif
}

bool InkBitsGroupWalks(bool on) {
#ifdef INK_BITS_X86
    if (on && !CanGroup()) return false;
    GroupWalks = on;
    return true;
#else
    return !on;
#endif
}
