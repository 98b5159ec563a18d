// MOJI, the table of taught vectors and the search over it.
//
// Distances are taken many entries at a time in lanes that saturate: 8-bit
// lanes while every value fits in a byte (as drawn characters' values do),
// else 16-bit ones. A lane below its top is the exact distance; a lane at
// the top is at least that far, so it only matters when no entry is nearer,
// and then the next wider search decides, down to the plain loop with its
// 32-bit sums. The lanes run on the engine's vector unit (kernel.h).
#include "table.h"

// GCC 12's AVX-512 intrinsics start some results from a lane left undefined
// on purpose, and then warn that it may be used.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "kernel.h"
#include "moji.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define TABLE_X86 1
#endif
#if defined(__wasm_simd128__)
#include <wasm_simd128.h>
#define TABLE_WASM 1
#endif

namespace {

constexpr int LANES = 16;
constexpr uint16_t FAR = 0xFFFF;

// Column f holds feature f of every entry; entries at and beyond `count`
// are never looked at.
alignas(64) int16_t Cols[CHR_FEATURE_SIZE][CHR_MAX];
alignas(64) uint16_t Dist[CHR_MAX];
// The same columns as bytes, each value + 128 while they all fit, in
// blocks of 64 entries whose 26 columns follow one another: a search that
// gives up on a block early has read only the block's first columns.
// Order[slot] is the entry of CHR a block's lane holds: the entries by
// character, so that a block holds two or three characters, and one far from
// the drawing is known to be far before it is read, where a block of every
// character (the order taught) holds some entry near any drawing. Within a
// block the lanes are in the order taught, so that the first lane of equal
// sums holds the entry that wins among them.
constexpr int BLOCK = 64;
constexpr int BLOCKS = CHR_MAX / BLOCK;
alignas(64) uint8_t Blocks8[BLOCKS][CHR_FEATURE_SIZE][BLOCK];
uint16_t Order[CHR_MAX];
// Each block's least and greatest byte of each feature, the blocks side by
// side: no entry of a block is nearer to a drawing than the sum, feature by
// feature, of the drawing's distance from the block's range. The blocks are
// read the least sum first, which meets the nearest entries early, and a
// block whose sum is not below the bound is never read. Blocks past the
// last entry have an empty range (Lo 255, Hi 0), whose sum is always 255.
static_assert(BLOCKS == 16, "the sums are taken in one vector of 16 bytes");
alignas(16) uint8_t Lo[CHR_FEATURE_SIZE][BLOCKS];
alignas(16) uint8_t Hi[CHR_FEATURE_SIZE][BLOCKS];
// When every block in use has the same ranges (entries spread alike, as in
// a table of random vectors), their least distances are all the same and
// can neither order nor drop a block: the search then takes these instead,
// 0 for the blocks in use and 255 past them, and is spared the sums.
bool Alike = false;
alignas(16) uint8_t AlikeBounds[BLOCKS];

// Counted out by character (a character's entries in the order taught),
// then each block sorted.
void Arrange() {
    int start[257] = {};
    for (int i = 0; i < CharCount; ++i) ++start[uint8_t(CHR[i]->Char()) + 1];
    for (int c = 0; c < 256; ++c) start[c + 1] += start[c];
    for (int i = 0; i < CharCount; ++i) Order[start[uint8_t(CHR[i]->Char())]++] = uint16_t(i);
    for (int b = 0; b < CharCount; b += BLOCK) std::sort(Order + b, Order + std::min(b + BLOCK, CharCount));
}

bool Fits8 = false;
int Count = 0;
bool Stale = true;

bool FitsByte(int v) { return v >= -128 && v <= 127; }

void Rebuild() {
    Fits8 = true;
    Arrange();
    std::memset(Lo, 255, sizeof Lo);
    std::memset(Hi, 0, sizeof Hi);
    // Column by column, so that every store follows the one before.
    const int16_t* placed[CHR_MAX];
    for (int i = 0; i < CharCount; ++i) placed[i] = CHR[Order[i]]->features();
    for (int k = 0; k < CHR_FEATURE_SIZE; ++k) {
        for (int i = 0; i < CharCount; ++i) {
            Cols[k][i] = CHR[i]->features()[k];
            Fits8 = Fits8 && FitsByte(Cols[k][i]);
        }
        for (int b = 0; b * BLOCK < CharCount; ++b) {
            uint8_t lo = 255, hi = 0;
            for (int i = b * BLOCK; i < std::min(CharCount, (b + 1) * BLOCK); ++i) {
                const uint8_t v = uint8_t(placed[i][k] + 128);
                Blocks8[b][k][i % BLOCK] = v;
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
            Lo[k][b] = lo;
            Hi[k][b] = hi;
        }
    }
    Alike = true;
    for (int k = 0; k < CHR_FEATURE_SIZE; ++k)
        for (int b = 1; b * BLOCK < CharCount; ++b) Alike = Alike && Lo[k][b] == Lo[k][0] && Hi[k][b] == Hi[k][0];
    for (int b = 0; b < BLOCKS; ++b) AlikeBounds[b] = b * BLOCK < CharCount ? 0 : 255;
    Count = CharCount;
    Stale = false;
}

uint16_t AbsDiff(int16_t a, int16_t b) { return uint16_t(a > b ? a - b : b - a); }

// Fills Dist[0..blocks * 16) with the saturated distances.
void DistancesPlain(const int16_t* q, int blocks) {
    for (int i = 0; i < blocks * LANES; ++i) {
        uint32_t d = 0;
        for (int k = 0; k < CHR_FEATURE_SIZE; ++k) d += AbsDiff(Cols[k][i], q[k]);
        Dist[i] = uint16_t(std::min<uint32_t>(d, FAR));
    }
}

#ifdef TABLE_X86
// max - min of two signed 16-bit values is their distance, exact as an
// unsigned 16-bit value.
void DistancesSSE2(const int16_t* q, int blocks) {
    for (int b = 0; b < blocks; ++b) {
        __m128i lo = _mm_setzero_si128(), hi = _mm_setzero_si128();
        for (int k = 0; k < CHR_FEATURE_SIZE; ++k) {
            const __m128i w = _mm_set1_epi16(q[k]);
            const __m128i* col = reinterpret_cast<const __m128i*>(&Cols[k][b * LANES]);
            const __m128i v0 = _mm_load_si128(col), v1 = _mm_load_si128(col + 1);
            lo = _mm_adds_epu16(lo, _mm_sub_epi16(_mm_max_epi16(v0, w), _mm_min_epi16(v0, w)));
            hi = _mm_adds_epu16(hi, _mm_sub_epi16(_mm_max_epi16(v1, w), _mm_min_epi16(v1, w)));
        }
        __m128i* out = reinterpret_cast<__m128i*>(&Dist[b * LANES]);
        _mm_store_si128(out, lo);
        _mm_store_si128(out + 1, hi);
    }
}

__attribute__((target("avx2"))) void DistancesAVX2(const int16_t* q, int blocks) {
    int b = 0;
    // Two blocks a pass: the loads of one overlap the sums of the other.
    for (; b + 1 < blocks; b += 2) {
        __m256i a0 = _mm256_setzero_si256(), a1 = _mm256_setzero_si256();
        for (int k = 0; k < CHR_FEATURE_SIZE; ++k) {
            const __m256i w = _mm256_set1_epi16(q[k]);
            const __m256i* col = reinterpret_cast<const __m256i*>(&Cols[k][b * LANES]);
            const __m256i v0 = _mm256_load_si256(col), v1 = _mm256_load_si256(col + 1);
            a0 = _mm256_adds_epu16(a0, _mm256_sub_epi16(_mm256_max_epi16(v0, w), _mm256_min_epi16(v0, w)));
            a1 = _mm256_adds_epu16(a1, _mm256_sub_epi16(_mm256_max_epi16(v1, w), _mm256_min_epi16(v1, w)));
        }
        __m256i* out = reinterpret_cast<__m256i*>(&Dist[b * LANES]);
        _mm256_store_si256(out, a0);
        _mm256_store_si256(out + 1, a1);
    }
    for (; b < blocks; ++b) {
        __m256i a = _mm256_setzero_si256();
        for (int k = 0; k < CHR_FEATURE_SIZE; ++k) {
            const __m256i w = _mm256_set1_epi16(q[k]);
            const __m256i v = _mm256_load_si256(reinterpret_cast<const __m256i*>(&Cols[k][b * LANES]));
            a = _mm256_adds_epu16(a, _mm256_sub_epi16(_mm256_max_epi16(v, w), _mm256_min_epi16(v, w)));
        }
        _mm256_store_si256(reinterpret_cast<__m256i*>(&Dist[b * LANES]), a);
    }
}
#endif

// Every kernel takes the bytes a block of 64 entries a step, and gives up
// on a block as soon as none of its partial sums is below the bound: sums
// only grow. The blocks do not come in the entries' order, and an entry as
// far as the best one wins if it was taught first, so the bound is one past
// the best distance so far; 255 stands for any sum from 255 on, which is
// left to the wider search.
constexpr int CHECK = 4;  // features between looks at the partial sums

uint8_t Bound(uint8_t best) { return best < 255 ? uint8_t(best + 1) : best; }

// The nearest entry of a block's near sums, the first taught of equal ones,
// if it beats the best.
void Better(const uint8_t* sums, uint64_t near, int b, uint8_t& best, int& index) {
    for (; near; near &= near - 1) {
        const int i = __builtin_ctzll(near);
        const int entry = Order[b * BLOCK + i];
        if (sums[i] < best || (sums[i] == best && entry < index)) {
            best = sums[i];
            index = entry;
        }
    }
}

// Each value + 128 as a byte into q; false when one does not fit.
bool BytesPlain(const int16_t* data, uint8_t* q) {
    for (int k = 0; k < CHR_FEATURE_SIZE; ++k) {
        if (!FitsByte(data[k])) return false;
        q[k] = uint8_t(data[k] + 128);
    }
    return true;
}

// Each block's least distance from q (saturating at 255) into lb.
void LowerBoundsPlain(const uint8_t* q, uint8_t* lb) {
    for (int b = 0; b < BLOCKS; ++b) {
        int sum = 0;
        for (int k = 0; k < CHR_FEATURE_SIZE; ++k) sum += std::max({Lo[k][b] - q[k], q[k] - Hi[k][b], 0});
        lb[b] = uint8_t(std::min(sum, 255));
    }
}

// Bit b set where block b's least distance is v.
unsigned AtPlain(const uint8_t* lb, int v) {
    unsigned at = 0;
    for (int b = 0; b < BLOCKS; ++b) at |= unsigned(lb[b] == v) << b;
    return at;
}

#if defined(TABLE_X86) || defined(TABLE_WASM)
// 255 in the lanes of block b past the last entry, from DEAD + 64 - Left(b): 64
// bytes of 0, then 64 of 255.
struct Lanes {
    uint8_t at[2 * BLOCK];
};
constexpr Lanes DeadLanes() {
    Lanes l{};
    for (int i = BLOCK; i < 2 * BLOCK; ++i) l.at[i] = 255;
    return l;
}
alignas(64) constexpr Lanes DEAD_LANES = DeadLanes();
constexpr const uint8_t* DEAD = DEAD_LANES.at;
int Left(int b) { return std::min(Count - b * BLOCK, BLOCK); }

// The first of the lanes `at` of block b, whose sum is least, into best and
// index if it beats them (its sum is no more than best).
inline void Take(uint8_t least, uint64_t at, int b, uint8_t& best, int& index) {
    const int entry = Order[b * BLOCK + __builtin_ctzll(at)];
    if (least < best || entry < index) {
        best = least;
        index = entry;
    }
}

#endif

uint64_t Live(int b) {
    const int left = Count - b * BLOCK;
    return left >= BLOCK ? ~uint64_t(0) : (uint64_t(1) << left) - 1;
}

// Block b's entries below the bound, into best and index.
void BlockPlain(const uint8_t* q, int b, uint8_t& best, int& index) {
    uint8_t sums[BLOCK] = {};
    for (int k = 0; k < CHR_FEATURE_SIZE; ++k) {
        const uint8_t* col = Blocks8[b][k];
        for (int i = 0; i < BLOCK; ++i) sums[i] = uint8_t(std::min(255, sums[i] + std::abs(col[i] - q[k])));
        if ((k + 1) % CHECK == 0 && *std::min_element(sums, sums + BLOCK) >= Bound(best)) return;
    }
    uint64_t near = 0;
    for (int i = 0; i < BLOCK; ++i) near |= uint64_t(sums[i] < Bound(best)) << i;
    Better(sums, near & Live(b), b, best, index);
}

// Every kernel reads the blocks whose least distance is below the bound,
// the least first (of equal ones the first block first), until the least is
// no longer below it.
int NearestPlain(const int16_t* data) {
    alignas(32) uint8_t q[32];
    if (!BytesPlain(data, q)) return -1;
    uint8_t lb[BLOCKS];
    if (Alike)
        std::memcpy(lb, AlikeBounds, sizeof lb);
    else
        LowerBoundsPlain(q, lb);
    uint8_t best = 255;
    int index = -1;
    for (int v = 0; v < Bound(best); ++v)
        for (unsigned at = AtPlain(lb, v); at && v < Bound(best); at &= at - 1) BlockPlain(q, __builtin_ctz(at), best, index);
    return index;
}

#ifdef TABLE_X86
// A value fits in a byte when value + 128, in 16 bits, is below 256.
bool BytesSSE2(const int16_t* data, uint8_t* q) {
    const __m128i bias = _mm_set1_epi16(128);
    const __m128i a = _mm_add_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data)), bias);
    const __m128i b = _mm_add_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 8)), bias);
    const __m128i c = _mm_add_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 16)), bias);
    int32_t last;
    std::memcpy(&last, data + 24, sizeof last);
    const __m128i d = _mm_add_epi16(_mm_cvtsi32_si128(last), bias);
    const __m128i high = _mm_srli_epi16(_mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d)), 8);
    if (_mm_movemask_epi8(_mm_cmpeq_epi16(high, _mm_setzero_si128())) != 0xFFFF) return false;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(q), _mm_packus_epi16(a, b));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(q + 16), _mm_packus_epi16(c, d));
    return true;
}

// The drawing's feature k in every byte, from its byte (a broadcast where
// the unit has one) or from the vectors made already.
struct Splat {
    const uint8_t* q;
    __m128i operator()(int k) const { return _mm_set1_epi8(char(q[k])); }
};
struct Splatted {
    const __m128i* w;
    __m128i operator()(int k) const { return w[k]; }
};

// The blocks' 16 least distances at once: one of the two differences is 0.
template <class Feature>
inline void LowerBoundsSSE2(Feature feature, uint8_t* lb) {
    // Four sums, so that the first block's loads, which wait on the
    // bounds, wait on a short chain; unrolled, since in the search, short of
    // registers, the loop would store the sums and load them at every
    // feature.
    __m128i sum[4] = {};
#pragma GCC unroll 26
    for (int k = 0; k < CHR_FEATURE_SIZE; ++k) {
        const __m128i w = feature(k);
        const __m128i lo = _mm_load_si128(reinterpret_cast<const __m128i*>(Lo[k]));
        const __m128i hi = _mm_load_si128(reinterpret_cast<const __m128i*>(Hi[k]));
        sum[k % 4] = _mm_adds_epu8(sum[k % 4], _mm_or_si128(_mm_subs_epu8(lo, w), _mm_subs_epu8(w, hi)));
    }
    const __m128i all = _mm_adds_epu8(_mm_adds_epu8(sum[0], sum[1]), _mm_adds_epu8(sum[2], sum[3]));
    _mm_store_si128(reinterpret_cast<__m128i*>(lb), all);
}
inline unsigned AtSSE2(const uint8_t* lb, int v) {
    return unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_load_si128(reinterpret_cast<const __m128i*>(lb)), _mm_set1_epi8(char(v)))));
}

inline __m128i AddDistance16(__m128i sum, const uint8_t* col, __m128i w) {
    const __m128i v = _mm_load_si128(reinterpret_cast<const __m128i*>(col));
    return _mm_adds_epu8(sum, _mm_or_si128(_mm_subs_epu8(v, w), _mm_subs_epu8(w, v)));
}
// Bit i set where lane i of sum is below bound.
inline unsigned Below16(__m128i sum, __m128i bound) {
    return ~unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_subs_epu8(bound, sum), _mm_setzero_si128()))) & 0xFFFF;
}

inline void BlockSSE2(const __m128i* w, int b, uint8_t& best, int& index) {
    const __m128i bound = _mm_set1_epi8(char(Bound(best)));
    __m128i s0 = _mm_setzero_si128(), s1 = s0, s2 = s0, s3 = s0;
    int k = 0;
    for (; k + CHECK <= CHR_FEATURE_SIZE; k += CHECK) {
        for (int j = 0; j < CHECK; ++j) {
            const uint8_t* col = Blocks8[b][k + j];
            s0 = AddDistance16(s0, col, w[k + j]);
            s1 = AddDistance16(s1, col + 16, w[k + j]);
            s2 = AddDistance16(s2, col + 32, w[k + j]);
            s3 = AddDistance16(s3, col + 48, w[k + j]);
        }
        if (!Below16(_mm_min_epu8(_mm_min_epu8(s0, s1), _mm_min_epu8(s2, s3)), bound)) return;
    }
    for (; k < CHR_FEATURE_SIZE; ++k) {
        const uint8_t* col = Blocks8[b][k];
        s0 = AddDistance16(s0, col, w[k]);
        s1 = AddDistance16(s1, col + 16, w[k]);
        s2 = AddDistance16(s2, col + 32, w[k]);
        s3 = AddDistance16(s3, col + 48, w[k]);
    }
    // 255 in the lanes not below the bound and in those past the last
    // entry; of the rest, the least and the first lane that holds it.
    const __m128i* dead = reinterpret_cast<const __m128i*>(DEAD + BLOCK - Left(b));
    const __m128i zero = _mm_setzero_si128();
    s0 = _mm_or_si128(_mm_or_si128(s0, _mm_cmpeq_epi8(_mm_subs_epu8(bound, s0), zero)), _mm_loadu_si128(dead));
    s1 = _mm_or_si128(_mm_or_si128(s1, _mm_cmpeq_epi8(_mm_subs_epu8(bound, s1), zero)), _mm_loadu_si128(dead + 1));
    s2 = _mm_or_si128(_mm_or_si128(s2, _mm_cmpeq_epi8(_mm_subs_epu8(bound, s2), zero)), _mm_loadu_si128(dead + 2));
    s3 = _mm_or_si128(_mm_or_si128(s3, _mm_cmpeq_epi8(_mm_subs_epu8(bound, s3), zero)), _mm_loadu_si128(dead + 3));
    __m128i r = _mm_min_epu8(_mm_min_epu8(s0, s1), _mm_min_epu8(s2, s3));
    r = _mm_min_epu8(r, _mm_srli_si128(r, 8));
    r = _mm_min_epu8(r, _mm_srli_si128(r, 4));
    r = _mm_min_epu8(r, _mm_srli_si128(r, 2));
    r = _mm_min_epu8(r, _mm_srli_si128(r, 1));
    const uint8_t least = uint8_t(_mm_cvtsi128_si32(r));
    if (least == 255) return;
    const __m128i l = _mm_set1_epi8(char(least));
    const uint64_t at = uint64_t(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(s0, l)))) |
                        uint64_t(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(s1, l)))) << 16 |
                        uint64_t(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(s2, l)))) << 32 |
                        uint64_t(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(s3, l)))) << 48;
    Take(least, at, b, best, index);
}

int NearestSSE2(const int16_t* data) {
    alignas(32) uint8_t q[32];
    if (!BytesSSE2(data, q)) return -1;
    __m128i w[CHR_FEATURE_SIZE];
    for (int k = 0; k < CHR_FEATURE_SIZE; ++k) w[k] = _mm_set1_epi8(char(q[k]));
    alignas(16) uint8_t lb[BLOCKS];
    if (Alike)
        std::memcpy(lb, AlikeBounds, sizeof lb);
    else
        LowerBoundsSSE2(Splatted{w}, lb);
    uint8_t best = 255;
    int index = -1;
    for (int v = 0; v < Bound(best); ++v)
        for (unsigned at = AtSSE2(lb, v); at && v < Bound(best); at &= at - 1) BlockSSE2(w, __builtin_ctz(at), best, index);
    return index;
}

__attribute__((target("avx2,popcnt"))) inline __m256i AddDistance32(__m256i sum, const uint8_t* col, __m256i w) {
    const __m256i v = _mm256_load_si256(reinterpret_cast<const __m256i*>(col));
    return _mm256_adds_epu8(sum, _mm256_or_si256(_mm256_subs_epu8(v, w), _mm256_subs_epu8(w, v)));
}

__attribute__((target("avx2,popcnt"))) inline void BlockAVX2(const uint8_t* q, int b, uint8_t& best, int& index) {
    const __m256i bound = _mm256_set1_epi8(char(Bound(best)));
    __m256i s0 = _mm256_setzero_si256(), s1 = s0;
    int k = 0;
    for (; k + CHECK <= CHR_FEATURE_SIZE; k += CHECK) {
        for (int j = 0; j < CHECK; ++j) {
            const __m256i w = _mm256_set1_epi8(char(q[k + j]));
            s0 = AddDistance32(s0, Blocks8[b][k + j], w);
            s1 = AddDistance32(s1, Blocks8[b][k + j] + 32, w);
        }
        // Some lane below the bound leaves a difference that is not 0.
        const __m256i under = _mm256_subs_epu8(bound, _mm256_min_epu8(s0, s1));
        if (_mm256_testz_si256(under, under)) return;
    }
    for (; k < CHR_FEATURE_SIZE; ++k) {
        const __m256i w = _mm256_set1_epi8(char(q[k]));
        s0 = AddDistance32(s0, Blocks8[b][k], w);
        s1 = AddDistance32(s1, Blocks8[b][k] + 32, w);
    }
    const __m256i* dead = reinterpret_cast<const __m256i*>(DEAD + BLOCK - Left(b));
    const __m256i zero = _mm256_setzero_si256();
    s0 = _mm256_or_si256(_mm256_or_si256(s0, _mm256_cmpeq_epi8(_mm256_subs_epu8(bound, s0), zero)), _mm256_loadu_si256(dead));
    s1 = _mm256_or_si256(_mm256_or_si256(s1, _mm256_cmpeq_epi8(_mm256_subs_epu8(bound, s1), zero)),
                         _mm256_loadu_si256(dead + 1));
    const __m256i h = _mm256_min_epu8(s0, s1);
    __m128i r = _mm_min_epu8(_mm256_castsi256_si128(h), _mm256_extracti128_si256(h, 1));
    r = _mm_min_epu8(r, _mm_srli_si128(r, 8));
    r = _mm_min_epu8(r, _mm_srli_si128(r, 4));
    r = _mm_min_epu8(r, _mm_srli_si128(r, 2));
    r = _mm_min_epu8(r, _mm_srli_si128(r, 1));
    const uint8_t least = uint8_t(_mm_cvtsi128_si32(r));
    if (least == 255) return;
    const __m256i l = _mm256_set1_epi8(char(least));
    const uint64_t at = uint64_t(unsigned(_mm256_movemask_epi8(_mm256_cmpeq_epi8(s0, l)))) |
                        uint64_t(unsigned(_mm256_movemask_epi8(_mm256_cmpeq_epi8(s1, l)))) << 32;
    Take(least, at, b, best, index);
}

__attribute__((target("avx2,popcnt"))) int NearestAVX2(const int16_t* data) {
    alignas(32) uint8_t q[32];
    if (!BytesSSE2(data, q)) return -1;
    alignas(16) uint8_t lb[BLOCKS];
    if (Alike)
        std::memcpy(lb, AlikeBounds, sizeof lb);
    else
        LowerBoundsSSE2(Splat{q}, lb);
    uint8_t best = 255;
    int index = -1;
    for (int v = 0; v < Bound(best); ++v)
        for (unsigned at = AtSSE2(lb, v); at && v < Bound(best); at &= at - 1) BlockAVX2(q, __builtin_ctz(at), best, index);
    return index;
}
#endif

#ifdef TABLE_WASM
v128_t LowerBoundsW(const uint8_t* q) {
    v128_t sum = wasm_i64x2_const(0, 0);
    for (int k = 0; k < CHR_FEATURE_SIZE; ++k) {
        const v128_t w = wasm_u8x16_splat(q[k]);
        const v128_t lo = wasm_v128_load(Lo[k]), hi = wasm_v128_load(Hi[k]);
        sum = wasm_u8x16_add_sat(sum, wasm_u8x16_add_sat(wasm_u8x16_sub_sat(lo, w), wasm_u8x16_sub_sat(w, hi)));
    }
    return sum;
}
inline unsigned AtW(v128_t lb, int v) { return unsigned(wasm_i8x16_bitmask(wasm_i8x16_eq(lb, wasm_u8x16_splat(uint8_t(v))))); }

inline v128_t AddDistanceW(v128_t sum, const uint8_t* col, v128_t w) {
    const v128_t v = wasm_v128_load(col);
    return wasm_u8x16_add_sat(sum, wasm_v128_or(wasm_u8x16_sub_sat(v, w), wasm_u8x16_sub_sat(w, v)));
}

inline void BlockW(const v128_t* w, int b, uint8_t& best, int& index) {
    const v128_t bound = wasm_u8x16_splat(Bound(best));
    v128_t s0 = wasm_i64x2_const(0, 0), s1 = s0, s2 = s0, s3 = s0;
    int k = 0;
    for (; k + CHECK <= CHR_FEATURE_SIZE; k += CHECK) {
        for (int j = 0; j < CHECK; ++j) {
            const uint8_t* col = Blocks8[b][k + j];
            s0 = AddDistanceW(s0, col, w[k + j]);
            s1 = AddDistanceW(s1, col + 16, w[k + j]);
            s2 = AddDistanceW(s2, col + 32, w[k + j]);
            s3 = AddDistanceW(s3, col + 48, w[k + j]);
        }
        if (!wasm_v128_any_true(wasm_u8x16_lt(wasm_u8x16_min(wasm_u8x16_min(s0, s1), wasm_u8x16_min(s2, s3)), bound))) return;
    }
    for (; k < CHR_FEATURE_SIZE; ++k) {
        const uint8_t* col = Blocks8[b][k];
        s0 = AddDistanceW(s0, col, w[k]);
        s1 = AddDistanceW(s1, col + 16, w[k]);
        s2 = AddDistanceW(s2, col + 32, w[k]);
        s3 = AddDistanceW(s3, col + 48, w[k]);
    }
    const uint8_t* dead = DEAD + BLOCK - Left(b);
    s0 = wasm_v128_or(wasm_v128_or(s0, wasm_u8x16_ge(s0, bound)), wasm_v128_load(dead));
    s1 = wasm_v128_or(wasm_v128_or(s1, wasm_u8x16_ge(s1, bound)), wasm_v128_load(dead + 16));
    s2 = wasm_v128_or(wasm_v128_or(s2, wasm_u8x16_ge(s2, bound)), wasm_v128_load(dead + 32));
    s3 = wasm_v128_or(wasm_v128_or(s3, wasm_u8x16_ge(s3, bound)), wasm_v128_load(dead + 48));
    v128_t r = wasm_u8x16_min(wasm_u8x16_min(s0, s1), wasm_u8x16_min(s2, s3));
    r = wasm_u8x16_min(r, wasm_i8x16_shuffle(r, r, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7));
    r = wasm_u8x16_min(r, wasm_i8x16_shuffle(r, r, 4, 5, 6, 7, 0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2, 3));
    r = wasm_u8x16_min(r, wasm_i8x16_shuffle(r, r, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1));
    r = wasm_u8x16_min(r, wasm_i8x16_shuffle(r, r, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0));
    const uint8_t least = wasm_u8x16_extract_lane(r, 0);
    if (least == 255) return;
    const v128_t l = wasm_u8x16_splat(least);
    const uint64_t at = uint64_t(wasm_i8x16_bitmask(wasm_i8x16_eq(s0, l))) |
                        uint64_t(wasm_i8x16_bitmask(wasm_i8x16_eq(s1, l))) << 16 |
                        uint64_t(wasm_i8x16_bitmask(wasm_i8x16_eq(s2, l))) << 32 |
                        uint64_t(wasm_i8x16_bitmask(wasm_i8x16_eq(s3, l))) << 48;
    Take(least, at, b, best, index);
}

int NearestSIMD128(const int16_t* data) {
    alignas(32) uint8_t q[32];
    if (!BytesPlain(data, q)) return -1;
    v128_t w[CHR_FEATURE_SIZE];
    for (int k = 0; k < CHR_FEATURE_SIZE; ++k) w[k] = wasm_u8x16_splat(q[k]);
    const v128_t lb = Alike ? wasm_v128_load(AlikeBounds) : LowerBoundsW(q);
    uint8_t best = 255;
    int index = -1;
    for (int v = 0; v < Bound(best); ++v)
        for (unsigned at = AtW(lb, v); at && v < Bound(best); at &= at - 1) BlockW(w, __builtin_ctz(at), best, index);
    return index;
}
#endif

#ifdef TABLE_X86
// sum + |v - w| for 64 entries' feature v, saturating at 255.
__attribute__((target("avx512f,avx512bw"))) inline __m512i AddDistance(__m512i sum, const uint8_t* col, __m512i w) {
    const __m512i v = _mm512_load_si512(col);
    return _mm512_adds_epu8(sum, _mm512_or_si512(_mm512_subs_epu8(v, w), _mm512_subs_epu8(w, v)));
}

__attribute__((target("avx512f,avx512bw"))) inline void BlockAVX512(const uint8_t* q, int b, uint8_t& best, int& index) {
    const __mmask64 live = Live(b);
    const __m512i bound = _mm512_set1_epi8(char(Bound(best)));
    __m512i sum = _mm512_setzero_si512();
    // The look is a branch, not a mask carried along, so that the sums
    // never wait on it.
    int k = 0;
    for (; k + CHECK <= CHR_FEATURE_SIZE; k += CHECK) {
        for (int j = 0; j < CHECK; ++j) sum = AddDistance(sum, Blocks8[b][k + j], _mm512_set1_epi8(char(q[k + j])));
        if (!_mm512_mask_cmplt_epu8_mask(live, sum, bound)) return;
    }
    for (; k < CHR_FEATURE_SIZE; ++k) sum = AddDistance(sum, Blocks8[b][k], _mm512_set1_epi8(char(q[k])));
    const __mmask64 near = _mm512_mask_cmplt_epu8_mask(live, sum, bound);
    if (!near) return;
    // The least of the near lanes, and the first lane that holds it.
    const __m512i m = _mm512_mask_mov_epi8(_mm512_set1_epi8(char(255)), near, sum);
    __m128i r = _mm_min_epu8(_mm512_castsi512_si128(m), _mm512_extracti32x4_epi32(m, 1));
    r = _mm_min_epu8(r, _mm_min_epu8(_mm512_extracti32x4_epi32(m, 2), _mm512_extracti32x4_epi32(m, 3)));
    r = _mm_min_epu8(r, _mm_srli_si128(r, 8));
    r = _mm_min_epu8(r, _mm_srli_si128(r, 4));
    r = _mm_min_epu8(r, _mm_srli_si128(r, 2));
    r = _mm_min_epu8(r, _mm_srli_si128(r, 1));
    const uint8_t least = uint8_t(_mm_cvtsi128_si32(r));
    const int entry = Order[b * BLOCK + __builtin_ctzll(_mm512_mask_cmpeq_epi8_mask(near, m, _mm512_set1_epi8(char(least))))];
    if (least < best || entry < index) {
        best = least;
        index = entry;
    }
}

__attribute__((target("avx512f,avx512bw"))) int NearestAVX512(const int16_t* data) {
    alignas(32) uint8_t q[32];
    if (!BytesSSE2(data, q)) return -1;
    alignas(16) uint8_t lb[BLOCKS];
    if (Alike)
        std::memcpy(lb, AlikeBounds, sizeof lb);
    else
        LowerBoundsSSE2(Splat{q}, lb);
    uint8_t best = 255;
    int index = -1;
    for (int v = 0; v < Bound(best); ++v)
        for (unsigned at = AtSSE2(lb, v); at && v < Bound(best); at &= at - 1) BlockAVX512(q, __builtin_ctz(at), best, index);
    return index;
}
#endif

struct Unit {
    void (*wide)(const int16_t*, int);  // 16 entries a block
    int (*nearest8)(const int16_t*);   // over the bytes, or -1
};

const Unit* UnitOf(Kernel k) {
    if (!KernelAvailable(k)) return nullptr;
    static const Unit PLAIN{DistancesPlain, NearestPlain};
#ifdef TABLE_X86
    static const Unit SSE2{DistancesSSE2, NearestSSE2};
    static const Unit AVX2{DistancesAVX2, NearestAVX2};
    static const Unit AVX512{DistancesAVX2, NearestAVX512};
#endif
#ifdef TABLE_WASM
    static const Unit SIMD128{DistancesPlain, NearestSIMD128};
#endif
    switch (k) {
    case Kernel::plain: return &PLAIN;
#ifdef TABLE_X86
    case Kernel::sse2: return &SSE2;
    case Kernel::avx2: return &AVX2;
    case Kernel::avx512: return &AVX512;
#endif
#ifdef TABLE_WASM
    case Kernel::simd128: return &SIMD128;
#endif
    default: return nullptr;
    }
}

const Unit* Chosen = nullptr;

}  // namespace

void TableChanged() { Stale = true; }

bool TableUse(Kernel k) {
    const Unit* chosen = UnitOf(k);
    if (chosen) Chosen = chosen;
    return chosen != nullptr;
}

int TableNearest(const int16_t* data) {
    if (Stale || Count != CharCount) Rebuild();
    if (Count == 0) return -1;
    if (!Chosen) Chosen = UnitOf(KernelChosen());
    if (Fits8)
        if (const int i = Chosen->nearest8(data); i >= 0) return i;
    Chosen->wide(data, (Count + LANES - 1) / LANES);
    uint16_t best = FAR;
    for (int i = 0; i < Count; ++i) best = std::min(best, Dist[i]);
    if (best == FAR) return PlainNearest(data);
    return int(std::find(Dist, Dist + Count, best) - Dist);
}

int PlainNearest(const int16_t* data) {
    // Above any sum of 26 differences, so the nearest entry always wins.
    int32_t best = INT32_MAX;
    int index = -1;
    for (int i = 0; i < CharCount; ++i) {
        const int32_t d = CHR[i]->comp(data);
        if (d < best) {
            best = d;
            index = i;
        }
    }
    return index;
}
