// MOJI: the screen read into bits. A row that lies in the picture's memory
// is compared with the ink many bytes at a time on the widest vector unit
// the processor has (chosen once); anything else, a row off the screen or
// one that runs past its edges, is read pixel by pixel through getpixel.
#include "inkbits.h"

// GCC 12's AVX-512 intrinsics start some results from a lane left undefined
// on purpose, and then warn that it may be used.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#endif

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "graphics.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define INK_BITS_X86 1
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
    uint64_t* columns;      // words, cleared before
    int first = -1, last = -1;  // rows from 0
};

void Seen(Rect& r, int y, uint64_t any) {
    if (!any) return;
    if (r.first < 0) r.first = y;
    r.last = y;
}

void RowsPlain(Rect& r) {
    for (int y = 0; y < r.rows; ++y) {
        const uint8_t* row = r.p + y * r.stride;
        uint64_t* out = r.out + y * r.words;
        uint64_t any = 0;
        for (int w = 0; w < r.words; ++w) {
            uint64_t v = 0;
            for (int i = 64 * w; i < std::min(r.n, 64 * w + 64); ++i) v |= uint64_t(row[i] == r.ink) << (i & 63);
            out[w] = v;
            r.columns[w] |= v;
            any |= v;
        }
        Seen(r, y, any);
    }
}

#ifdef INK_BITS_X86
void RowsSSE2(Rect& r) {
    const __m128i k = _mm_set1_epi8(char(r.ink));
    for (int y = 0; y < r.rows; ++y) {
        const uint8_t* row = r.p + y * r.stride;
        uint64_t* out = r.out + y * r.words;
        uint64_t any = 0;
        for (int w = 0; w < r.words; ++w) {
            uint64_t v = 0;
            int i = 64 * w;
            const int end = std::min(r.n, i + 64);
            for (; i + 16 <= end; i += 16)
                v |= uint64_t(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128((const __m128i*)(row + i)), k)))) << (i & 63);
            for (; i < end; ++i) v |= uint64_t(row[i] == r.ink) << (i & 63);
            out[w] = v;
            r.columns[w] |= v;
            any |= v;
        }
        Seen(r, y, any);
    }
}

// A masked load reads none of the bytes it leaves out, so the row's last
// word needs no care at the end of the picture.
__attribute__((target("avx512f,avx512bw"))) void RowsAVX512(Rect& r) {
    const __m512i k = _mm512_set1_epi8(char(r.ink));
    const int whole = r.n / 64;
    const __mmask64 tail = (__mmask64(1) << (r.n & 63)) - 1;
    for (int y = 0; y < r.rows; ++y) {
        const uint8_t* row = r.p + y * r.stride;
        uint64_t* out = r.out + y * r.words;
        uint64_t any = 0;
        for (int w = 0; w < whole; ++w) {
            const uint64_t v = _mm512_cmpeq_epi8_mask(_mm512_loadu_si512(row + 64 * w), k);
            out[w] = v;
            r.columns[w] |= v;
            any |= v;
        }
        if (tail) {
            const uint64_t v = _mm512_mask_cmpeq_epi8_mask(tail, _mm512_maskz_loadu_epi8(tail, row + 64 * whole), k);
            out[whole] = v;
            r.columns[whole] |= v;
            any |= v;
        }
        Seen(r, y, any);
    }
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
    const int row = 64 * s.stride;
    const int along = s.steep ? row : 1, across = s.steep ? 1 : row;
    const __m512i iota = _mm512_setr_epi64(0, 1, 2, 3, 4, 5, 6, 7);
    const __m512i magic = _mm512_set1_epi64((int64_t(1) << 30) / s.steps + 1);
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
    int runs = 0;
    uint64_t word = 0, before = 0;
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
        word |= uint64_t(on) << (t0 & 63);
        if ((t0 & 63) == 56 || t0 + 8 > s.steps) {
            runs += int(_mm_popcnt_u64(word & ~((word << 1) | before)));
            before = word >> 63;
            word = 0;
        }
        t = _mm512_add_epi64(t, _mm512_set1_epi64(8));
        n = _mm512_add_epi64(n, stepA);
        straight = _mm512_add_epi64(straight, stepAlong);
    }
    return runs;
}
#endif

struct Kernel {
    void (*rows)(Rect&);
    int (*runs)(const uint64_t*, const Steps&);
};

const Kernel* KernelOf(InkKernel k) {
    static const Kernel PLAIN{RowsPlain, RunsPlain};
#ifdef INK_BITS_X86
    static const Kernel SSE2{RowsSSE2, RunsPlain};
    static const Kernel AVX512{RowsAVX512, RunsAVX512};
    __builtin_cpu_init();
#endif
    switch (k) {
    case InkKernel::plain: return &PLAIN;
#ifdef INK_BITS_X86
    case InkKernel::sse2: return &SSE2;
    case InkKernel::avx512:
        return __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl") ? &AVX512 : nullptr;
#endif
    default: return nullptr;
    }
}

const Kernel* Widest() {
    for (InkKernel k : {InkKernel::avx512, InkKernel::sse2})
        if (const Kernel* c = KernelOf(k)) return c;
    return KernelOf(InkKernel::plain);
}

const Kernel* Chosen = nullptr;
const Kernel& The() {
    if (!Chosen) Chosen = Widest();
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
    std::memset(Columns, 0, sizeof(uint64_t) * size_t(words));
    if (InMemory(x0, y0, x1, y1, ink)) {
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

bool InkBitsUse(InkKernel k) {
    const Kernel* chosen = KernelOf(k);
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
