// The floors, one kernel for each vector unit. A row's last part shorter
// than a vector is read by a vector that ends with the row, its bytes that
// belong to the part before left out of the count, so that every byte is
// read once and none past the row.
#include "floor.h"

// GCC 12's AVX-512 intrinsics start some results from a lane left undefined
// on purpose, and then warn that it may be used.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#endif

#include <immintrin.h>

#include <bit>

namespace {

// Bytes of a row left over after its whole vectors, counted by one load
// that ends at the row's end: the load's first `width - rest` bytes were
// counted already and are shifted out of its mask.
template <int WIDTH>
int TailBits(uint64_t mask, int rest) {
    return std::popcount(mask >> (WIDTH - rest));
}

int InkPlain(const uint8_t* row, int w, uint8_t ink) {
    int n = 0;
    for (int x = 0; x < w; ++x) n += row[x] == ink;
    return n;
}

int InkSSE2(const uint8_t* px, std::ptrdiff_t stride, int w, int h, uint8_t ink) {
    const __m128i k = _mm_set1_epi8(char(ink));
    int n = 0;
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = px + y * stride;
        if (w < 16) {
            n += InkPlain(row, w, ink);
            continue;
        }
        int x = 0;
        for (; x + 16 <= w; x += 16)
            n += std::popcount(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128((const __m128i*)(row + x)), k))));
        if (x < w) {
            const __m128i v = _mm_loadu_si128((const __m128i*)(row + w - 16));
            n += TailBits<16>(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, k))), w - x);
        }
    }
    return n;
}

__attribute__((target("avx2"))) int InkAVX2(const uint8_t* px, std::ptrdiff_t stride, int w, int h, uint8_t ink) {
    if (w < 32) return InkSSE2(px, stride, w, h, ink);
    const __m256i k = _mm256_set1_epi8(char(ink));
    int n = 0;
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = px + y * stride;
        int x = 0;
        for (; x + 32 <= w; x += 32)
            n += std::popcount(unsigned(_mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_loadu_si256((const __m256i*)(row + x)), k))));
        if (x < w) {
            const __m256i v = _mm256_loadu_si256((const __m256i*)(row + w - 32));
            n += TailBits<32>(unsigned(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, k))), w - x);
        }
    }
    return n;
}

// Masked loads never touch the bytes they leave out, so the tail needs no
// trick here.
__attribute__((target("avx512f,avx512bw"))) int InkAVX512(const uint8_t* px, std::ptrdiff_t stride, int w, int h,
                                                          uint8_t ink) {
    const __m512i k = _mm512_set1_epi8(char(ink));
    const int whole = w / 64 * 64;
    const __mmask64 tail = (w - whole) == 0 ? 0 : ~0ull >> (64 - (w - whole));
    int n = 0;
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = px + y * stride;
        for (int x = 0; x < whole; x += 64)
            n += std::popcount(uint64_t(_mm512_cmpeq_epi8_mask(_mm512_loadu_si512(row + x), k)));
        if (tail) n += std::popcount(uint64_t(_mm512_mask_cmpeq_epi8_mask(tail, _mm512_maskz_loadu_epi8(tail, row + whole), k)));
    }
    return n;
}

uint64_t SumSSE2(const uint8_t* b, std::size_t n) {
    __m128i s = _mm_setzero_si128();
    const __m128i zero = _mm_setzero_si128();
    for (std::size_t i = 0; i < n; i += 16) s = _mm_add_epi64(s, _mm_sad_epu8(_mm_load_si128((const __m128i*)(b + i)), zero));
    return uint64_t(_mm_cvtsi128_si64(s)) + uint64_t(_mm_cvtsi128_si64(_mm_unpackhi_epi64(s, s)));
}

__attribute__((target("avx2"))) uint64_t SumAVX2(const uint8_t* b, std::size_t n) {
    __m256i s = _mm256_setzero_si256();
    const __m256i zero = _mm256_setzero_si256();
    for (std::size_t i = 0; i < n; i += 32)
        s = _mm256_add_epi64(s, _mm256_sad_epu8(_mm256_load_si256((const __m256i*)(b + i)), zero));
    alignas(32) uint64_t lanes[4];
    _mm256_store_si256((__m256i*)lanes, s);
    return lanes[0] + lanes[1] + lanes[2] + lanes[3];
}

// Four sums at once: one alone would wait on each add before the next.
__attribute__((target("avx512f,avx512bw"))) uint64_t SumAVX512(const uint8_t* b, std::size_t n) {
    __m512i s[4] = {};
    const __m512i zero = _mm512_setzero_si512();
    std::size_t i = 0;
    for (; i + 256 <= n; i += 256)
        for (int k = 0; k < 4; ++k) s[k] = _mm512_add_epi64(s[k], _mm512_sad_epu8(_mm512_load_si512(b + i + 64 * k), zero));
    for (; i < n; i += 64) s[0] = _mm512_add_epi64(s[0], _mm512_sad_epu8(_mm512_load_si512(b + i), zero));
    alignas(64) uint64_t lanes[8];
    _mm512_store_si512(lanes, _mm512_add_epi64(_mm512_add_epi64(s[0], s[1]), _mm512_add_epi64(s[2], s[3])));
    uint64_t sum = 0;
    for (uint64_t l : lanes) sum += l;
    return sum;
}

struct Unit {
    const char* name;
    int (*ink)(const uint8_t*, std::ptrdiff_t, int, int, uint8_t);
    uint64_t (*sum)(const uint8_t*, std::size_t);
};

Unit Widest() {
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512bw")) return {"avx512bw", InkAVX512, SumAVX512};
    if (__builtin_cpu_supports("avx2")) return {"avx2", InkAVX2, SumAVX2};
    return {"sse2", InkSSE2, SumSSE2};
}

const Unit THE = Widest();

}  // namespace

const char* FloorUnit() { return THE.name; }

int AreaInk(const uint8_t* px, std::ptrdiff_t stride, int w, int h, uint8_t ink) { return THE.ink(px, stride, w, h, ink); }

uint64_t TableSum(const uint8_t* bytes, std::size_t n) { return THE.sum(bytes, n); }
