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
// look where a test in the reading's loop would cost every row.
void InkRows(Rect& r) {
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

// Rows of 65 to 128 bytes, as TwoWordsAVX2 reads them: the second word
// from BLOCKS whole vectors and the vector that ends the row, its bits
// moved to the bytes' places (out past the word's start when the row is
// shorter than 80), the fewest vectors that cover the row.
template <int BLOCKS>
void TwoWordsSSE2(Rect& r) {
    const __m128i k = _mm_set1_epi8(char(r.ink));
    const int n = r.n, rows = r.rows, left = n - 80;
    const std::ptrdiff_t stride = r.stride;
    const unsigned up = unsigned(std::max(left, 0)), down = unsigned(std::max(-left, 0));
    uint64_t c0 = 0, c1 = 0;
    const uint8_t* row = r.p;
    uint64_t* out = r.out;
    for (int y = 0; y < rows; ++y, row += stride, out += 2) {
        const uint64_t v0 = FullSSE2(row, k);
        uint64_t v1 = uint64_t(Bits16(row + n - 16, k) >> down) << up;
        for (int b = 0; b < BLOCKS; ++b) v1 |= uint64_t(Bits16(row + 64 + 16 * b, k)) << (16 * b);
        out[0] = v0;
        out[1] = v1;
        c0 |= v0;
        c1 |= v1;
    }
    r.columns[0] = c0;
    r.columns[1] = c1;
    InkRows(r);
}

void RowsSSE2(Rect& r) {
    if (r.words != 2) return RowsSSE2Other(r);
    switch ((r.n - 65) / 16) {
    case 0: return TwoWordsSSE2<0>(r);
    case 1: return TwoWordsSSE2<1>(r);
    case 2: return TwoWordsSSE2<2>(r);
    default: return TwoWordsSSE2<3>(r);
    }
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
INK_ROWS(RowsSIMD128, , wasm_i8x16_splat(int8_t(r.ink)), FullSIMD128, PartSIMD128)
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

#ifdef INK_BITS_X86
// ceil(2^30 / steps) for every steps a segment can have: a look-up where a
// division would hold up the walk's start.
struct Magic {
    uint32_t of[INK_BITS_MAX_SIDE];
    constexpr Magic() : of() {
        for (int d = 1; d < INK_BITS_MAX_SIDE; ++d) of[d] = uint32_t((uint64_t(1) << 30) / unsigned(d) + 1);
    }
};
constexpr Magic MAGIC;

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
    const int row = 64 * s.stride;
    const int along = s.steep ? row : 1, across = s.steep ? 1 : row;
    const __m512i iota = _mm512_setr_epi64(0, 1, 2, 3, 4, 5, 6, 7);
    const __m512i magic = _mm512_set1_epi64(MAGIC.of[s.steps]);
    const __m512i last = _mm512_set1_epi64(s.steps), across8 = _mm512_set1_epi64(across);
    const __m512i stepA = _mm512_set1_epi64(8 * s.a), stepAlong = _mm512_set1_epi64(8 * along);
    // Where the window of words starts. Going down the picture the first
    // lane meets the first word. Climbing, rows go up and words across at
    // most once: the last lane's word, or the one before it when the step
    // across came late; lanes past the segment's end may point before the
    // rectangle, whose start then holds the window.
    const bool climbs = !s.steep && s.sign < 0;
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

// The runs that start among eight steps in order, bit j step j, from
// whether the step before them was ink: SSE2 has no count of bits.
struct StartsInOrder {
    uint8_t of[2][256];  // [ink before][steps]
    constexpr StartsInOrder() : of() {
        for (int before = 0; before < 2; ++before)
            for (unsigned m = 0; m < 256; ++m) of[before][m] = uint8_t(std::popcount(m & ~((m << 1) | unsigned(before))));
    }
};
constexpr StartsInOrder STARTS_IN_ORDER;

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
    const uint64_t* from = bits + s.row * 2;
    int runs = 0;
    unsigned before = 0;
    int t0 = 0;
    for (; t0 + 8 <= s.steps; t0 += 8, from += 16) {
        const unsigned on = eight(from);
        runs += STARTS_IN_ORDER.of[before][on];
        before = on >> 7;
    }
    // The last eight read whole, past the segment's end if need be, as the
    // AVX2 walks read them.
    const unsigned live = (1u << (s.steps + 1 - t0)) - 1;
    return runs + STARTS_IN_ORDER.of[before][eight(from) & live];
}

// A steep segment in rows of one or two words, eight steps at a time, each
// step's quotient a product of its own (as the vector walks take them), so
// that no step waits on the step before it, and no branch on the walk's
// remainder goes unforeseen.
template <int SIGN>
int SteepSSE2(const uint64_t* bits, const Steps& s) {
    const uint64_t magic = MAGIC.of[s.steps], a = uint64_t(s.a);
    const int stride = s.stride;
    const uint64_t* from = bits + s.row * stride;
    uint64_t n = 0;  // a * t
    auto eight = [&] {
        unsigned on = 0;
#pragma GCC unroll 8
        for (int j = 0; j < 8; ++j) {
            const int x = s.col + SIGN * int(((n + a * uint64_t(j)) * magic) >> 30);
            on |= unsigned((from[j * stride + (x >> 6)] >> (x & 63)) & 1) << j;
        }
        return on;
    };
    int runs = 0;
    unsigned before = 0;
    int t0 = 0;
    for (; t0 + 8 <= s.steps; t0 += 8, from += 8 * stride, n += 8 * a) {
        const unsigned on = eight();
        runs += STARTS_IN_ORDER.of[before][on];
        before = on >> 7;
    }
    const unsigned live = (1u << (s.steps + 1 - t0)) - 1;
    return runs + STARTS_IN_ORDER.of[before][eight() & live];
}

int RunsSSE2(const uint64_t* bits, const Steps& s) {
    if (s.stride > 2 || !s.steep || s.steps >= INK_BITS_MAX_SIDE) return RunsPlain(bits, s);
    if (s.a != 0) return s.sign > 0 ? SteepSSE2<1>(bits, s) : SteepSSE2<-1>(bits, s);
    if (s.stride == 1) return RunsPlain(bits, s);
    return (s.col & 63) >= 7 ? ColumnSSE2<true>(bits, s) : ColumnSSE2<false>(bits, s);
}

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

struct Unit {
    void (*rows)(Rect&);
    int (*runs)(const uint64_t*, const Steps&);
    int (*rowRuns)(const uint64_t*, int, int);
};

const Unit* UnitOf(Kernel k) {
    if (!KernelAvailable(k)) return nullptr;
    static const Unit PLAIN{RowsPlain, RunsPlain, RowRunsPlain};
#ifdef INK_BITS_X86
    static const Unit SSE2{RowsSSE2, RunsSSE2, RowRunsPlain};
    static const Unit AVX2{RowsAVX2, RunsAVX2, RowRunsPopcnt};
    static const Unit AVX512{RowsAVX512, RunsAVX512, RowRunsPopcnt};
#endif
#ifdef INK_BITS_WASM
    static const Unit SIMD128{RowsSIMD128, RunsPlain, RowRunsPlain};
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
