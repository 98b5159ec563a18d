// The floors, one kernel for each vector unit. The area's ink is counted in
// byte lanes (a compare gives -1 where a byte is ink, and subtracting it
// counts one; on AVX-512 its mask adds one), at most 255 rows before the
// lanes are summed, so that the only work a vector is the load, the compare
// and the add. A row's last part
// shorter than a vector is read by a vector that ends with the row, its
// bytes that belong to the part before masked out, so that every byte is
// counted once and none past the row is read.
#include "floor.h"

// GCC 12's AVX-512 intrinsics start some results from a lane left undefined
// on purpose, and then warn that it may be used.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#endif

#include <immintrin.h>

#include <algorithm>
#include <cstring>

#include "kernel.h"

namespace {

int InkPlain(const uint8_t* px, std::ptrdiff_t stride, int w, int h, uint8_t ink) {
    int n = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) n += px[y * stride + x] == ink;
    return n;
}

// 0 in the first `skip` bytes of a vector, -1 after.
alignas(64) constexpr uint8_t SKIP[128] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                           0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                           0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                           255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
                                           255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
                                           255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
                                           255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};

int InkSSE2(const uint8_t* px, std::ptrdiff_t stride, int w, int h, uint8_t ink) {
    if (w < 16) return InkPlain(px, stride, w, h, ink);
    const __m128i k = _mm_set1_epi8(char(ink)), zero = _mm_setzero_si128();
    const int whole = w / 16 * 16;
    // The tail vector ends with the row; its first 16 - (w - whole) bytes
    // were counted.
    const __m128i keep = _mm_loadu_si128((const __m128i*)(SKIP + 64 - (16 - (w - whole)) % 16));
    const bool tail = whole < w;
    int n = 0;
    for (int y0 = 0; y0 < h; y0 += 255) {
        __m128i a = zero, b = zero;
        for (int y = y0; y < std::min(h, y0 + 255); ++y) {
            const uint8_t* row = px + y * stride;
            int x = 0;
            for (; x + 32 <= whole; x += 32) {
                a = _mm_sub_epi8(a, _mm_cmpeq_epi8(_mm_loadu_si128((const __m128i*)(row + x)), k));
                b = _mm_sub_epi8(b, _mm_cmpeq_epi8(_mm_loadu_si128((const __m128i*)(row + x + 16)), k));
            }
            if (x < whole) a = _mm_sub_epi8(a, _mm_cmpeq_epi8(_mm_loadu_si128((const __m128i*)(row + x)), k));
            if (tail)
                b = _mm_sub_epi8(b, _mm_and_si128(keep, _mm_cmpeq_epi8(_mm_loadu_si128((const __m128i*)(row + w - 16)), k)));
        }
        const __m128i s = _mm_add_epi64(_mm_sad_epu8(a, zero), _mm_sad_epu8(b, zero));
        n += _mm_cvtsi128_si32(s) + _mm_cvtsi128_si32(_mm_unpackhi_epi64(s, s));
    }
    return n;
}

__attribute__((target("avx2,popcnt"))) int InkAVX2(const uint8_t* px, std::ptrdiff_t stride, int w, int h, uint8_t ink) {
    if (w < 32) return InkSSE2(px, stride, w, h, ink);
    const __m256i k = _mm256_set1_epi8(char(ink)), zero = _mm256_setzero_si256();
    const int whole = w / 32 * 32;
    const __m256i keep = _mm256_loadu_si256((const __m256i*)(SKIP + 64 - (32 - (w - whole)) % 32));
    const bool tail = whole < w;
    int n = 0;
    for (int y0 = 0; y0 < h; y0 += 255) {
        __m256i a = zero, b = zero;
        for (int y = y0; y < std::min(h, y0 + 255); ++y) {
            const uint8_t* row = px + y * stride;
            int x = 0;
            for (; x + 64 <= whole; x += 64) {
                a = _mm256_sub_epi8(a, _mm256_cmpeq_epi8(_mm256_loadu_si256((const __m256i*)(row + x)), k));
                b = _mm256_sub_epi8(b, _mm256_cmpeq_epi8(_mm256_loadu_si256((const __m256i*)(row + x + 32)), k));
            }
            if (x < whole) a = _mm256_sub_epi8(a, _mm256_cmpeq_epi8(_mm256_loadu_si256((const __m256i*)(row + x)), k));
            if (tail)
                b = _mm256_sub_epi8(
                    b, _mm256_and_si256(keep, _mm256_cmpeq_epi8(_mm256_loadu_si256((const __m256i*)(row + w - 32)), k)));
        }
        alignas(32) uint64_t lanes[4];
        _mm256_store_si256((__m256i*)lanes, _mm256_add_epi64(_mm256_sad_epu8(a, zero), _mm256_sad_epu8(b, zero)));
        n += int(lanes[0] + lanes[1] + lanes[2] + lanes[3]);
    }
    return n;
}

// Masked loads never touch the bytes they leave out, so the tail needs no
// trick here; a compare's mask adds one to its lanes.
__attribute__((target("avx512f,avx512bw,popcnt"))) int InkAVX512(const uint8_t* px, std::ptrdiff_t stride, int w, int h,
                                                                 uint8_t ink) {
    const __m512i k = _mm512_set1_epi8(char(ink)), one = _mm512_set1_epi8(1), zero = _mm512_setzero_si512();
    const int whole = w / 64 * 64;
    const __mmask64 tail = (w - whole) == 0 ? 0 : ~0ull >> (64 - (w - whole));
    int n = 0;
    for (int y0 = 0; y0 < h; y0 += 255) {
        __m512i a = zero, b = zero;
        for (int y = y0; y < std::min(h, y0 + 255); ++y) {
            const uint8_t* row = px + y * stride;
            int x = 0;
            for (; x + 128 <= whole; x += 128) {
                a = _mm512_mask_add_epi8(a, _mm512_cmpeq_epi8_mask(_mm512_loadu_si512(row + x), k), a, one);
                b = _mm512_mask_add_epi8(b, _mm512_cmpeq_epi8_mask(_mm512_loadu_si512(row + x + 64), k), b, one);
            }
            if (x < whole) a = _mm512_mask_add_epi8(a, _mm512_cmpeq_epi8_mask(_mm512_loadu_si512(row + x), k), a, one);
            if (tail)
                b = _mm512_mask_add_epi8(b, _mm512_mask_cmpeq_epi8_mask(tail, _mm512_maskz_loadu_epi8(tail, row + whole), k), b,
                                         one);
        }
        n += int(_mm512_reduce_add_epi64(_mm512_add_epi64(_mm512_sad_epu8(a, zero), _mm512_sad_epu8(b, zero))));
    }
    return n;
}

uint64_t ReadPlain(const uint8_t* b, std::size_t n) {
    uint64_t s[8] = {};
    for (std::size_t i = 0; i < n; i += 64)
        for (int k = 0; k < 8; ++k) {
            uint64_t v;
            std::memcpy(&v, b + i + 8 * k, 8);
            s[k] ^= v;
        }
    return s[0] ^ s[1] ^ s[2] ^ s[3] ^ s[4] ^ s[5] ^ s[6] ^ s[7];
}

uint64_t ReadSSE2(const uint8_t* b, std::size_t n) {
    __m128i s[8] = {};
    std::size_t i = 0;
    for (; i + 128 <= n; i += 128)
        for (int k = 0; k < 8; ++k) s[k] = _mm_xor_si128(s[k], _mm_load_si128((const __m128i*)(b + i + 16 * k)));
    for (; i < n; i += 64)
        for (int k = 0; k < 4; ++k) s[k] = _mm_xor_si128(s[k], _mm_load_si128((const __m128i*)(b + i + 16 * k)));
    for (int k = 1; k < 8; ++k) s[0] = _mm_xor_si128(s[0], s[k]);
    return uint64_t(_mm_cvtsi128_si64(s[0])) ^ uint64_t(_mm_cvtsi128_si64(_mm_unpackhi_epi64(s[0], s[0])));
}

__attribute__((target("avx2,popcnt"))) uint64_t ReadAVX2(const uint8_t* b, std::size_t n) {
    __m256i s[8] = {};
    std::size_t i = 0;
    for (; i + 256 <= n; i += 256)
        for (int k = 0; k < 8; ++k) s[k] = _mm256_xor_si256(s[k], _mm256_load_si256((const __m256i*)(b + i + 32 * k)));
    for (; i < n; i += 64)
        for (int k = 0; k < 2; ++k) s[k] = _mm256_xor_si256(s[k], _mm256_load_si256((const __m256i*)(b + i + 32 * k)));
    for (int k = 1; k < 8; ++k) s[0] = _mm256_xor_si256(s[0], s[k]);
    alignas(32) uint64_t lanes[4];
    _mm256_store_si256((__m256i*)lanes, s[0]);
    return lanes[0] ^ lanes[1] ^ lanes[2] ^ lanes[3];
}

__attribute__((target("avx512f,avx512bw"))) uint64_t ReadAVX512(const uint8_t* b, std::size_t n) {
    __m512i s[8] = {};
    std::size_t i = 0;
    for (; i + 512 <= n; i += 512)
        for (int k = 0; k < 8; ++k) s[k] = _mm512_xor_si512(s[k], _mm512_load_si512(b + i + 64 * k));
    for (; i < n; i += 64) s[0] = _mm512_xor_si512(s[0], _mm512_load_si512(b + i));
    for (int k = 1; k < 8; ++k) s[0] = _mm512_xor_si512(s[0], s[k]);
    alignas(64) uint64_t lanes[8];
    _mm512_store_si512(lanes, s[0]);
    uint64_t r = 0;
    for (uint64_t l : lanes) r ^= l;
    return r;
}

struct Unit {
    int (*ink)(const uint8_t*, std::ptrdiff_t, int, int, uint8_t);
    uint64_t (*read)(const uint8_t*, std::size_t);
};

Unit UnitOf(Kernel k) {
    switch (k) {
    case Kernel::avx512: return {InkAVX512, ReadAVX512};
    case Kernel::avx2: return {InkAVX2, ReadAVX2};
    case Kernel::sse2: return {InkSSE2, ReadSSE2};
    default: return {InkPlain, ReadPlain};
    }
}

const Unit& The() {
    static const Unit unit = UnitOf(KernelChosen());
    return unit;
}

}  // namespace

const char* FloorUnit() { return KernelName(KernelChosen()); }

int AreaInk(const uint8_t* px, std::ptrdiff_t stride, int w, int h, uint8_t ink) { return The().ink(px, stride, w, h, ink); }

uint64_t TableRead(const uint8_t* bytes, std::size_t n) { return The().read(bytes, n); }
