// How fast the recogniser reads the screen and searches its table. Each
// benchmark also reports how many allocations one call makes: none is the
// rule, since every call runs on a button release.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <random>

#include "inkbits.h"
#include "moji.h"
#include "mojidetail.h"
#include "mouselib.h"
#include "pcat.h"

namespace {
std::atomic<long> allocations{0};
}

// Kept out of line: inlined into a caller, the pairing of new with free
// looks mismatched to the compiler.
[[gnu::noinline]] void* operator new(std::size_t n) {
    ++allocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    ++allocations;
    return std::malloc(n ? n : 1);
}
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

constexpr int INK = 0;
constexpr int PAPER = 7;

void Fill(int x1, int y1, int x2, int y2, int c) {
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) pcat::picture().set(x, y, uint8_t(c));
}

void Machine() {
    pcat::reset(pcat::MouseDriver::ms);
    initmouse();
    MOJI_Reset();
    SetCHR_COLOR(INK);
    Fill(0, 0, pcat::WIDTH - 1, pcat::HEIGHT - 1, PAPER);
}

// A T with its bar over columns x..x+20 of rows y+20..y+22, its stem down to
// row y+80.
void SmallT(int x, int y) {
    Fill(x, y + 20, x + 20, y + 22, INK);
    Fill(x + 9, y + 20, x + 11, y + 80, INK);
}

void FullTable() {
    std::mt19937 rng(7);
    CHR_FEATURE f;
    for (int i = 0; i < CHR_MAX; ++i) {
        for (int16_t& v : f) v = int16_t(rng() % 5);
        CharRegister(char('!' + i % 94), f);
    }
}

void ReportAllocations(benchmark::State& state, long before) {
    state.counters["allocs_per_call"] =
        benchmark::Counter(double(allocations - before) / double(state.iterations()));
}

void BM_GetFeature(benchmark::State& state) {
    Machine();
    SmallT(130, 100);
    CHR_FEATURE f;
    const long before = allocations;
    for (auto _ : state) {
        GetFeature(100, 100, 200, 200, f);
        benchmark::DoNotOptimize(f);
    }
    ReportAllocations(state, before);
}
BENCHMARK(BM_GetFeature);

void BM_Matching1024(benchmark::State& state) {
    Machine();
    FullTable();
    CHR_FEATURE q = {1, 1, 1, 1, 1, 1, 2, 2, 1, 0, 1, 0, 1, 0, 1, 0, 2, 1, 2, 1, 4, 2, 3, 0, 0, 0};
    const long before = allocations;
    for (auto _ : state) benchmark::DoNotOptimize(matching(q));
    ReportAllocations(state, before);
}
BENCHMARK(BM_Matching1024);

// A teach that replaces one entry of the full table, and the search after
// it, which lays the table out again.
void BM_TeachThenMatch1024(benchmark::State& state) {
    Machine();
    FullTable();
    CHR_FEATURE q = {1, 1, 1, 1, 1, 1, 2, 2, 1, 0, 1, 0, 1, 0, 1, 0, 2, 1, 2, 1, 4, 2, 3, 0, 0, 0};
    const long before = allocations;
    for (auto _ : state) {
        CHR[500]->setData('T', q);
        benchmark::DoNotOptimize(matching(q));
    }
    ReportAllocations(state, before);
}
BENCHMARK(BM_TeachThenMatch1024);

void BM_ImageToStrTenCharacters(benchmark::State& state) {
    Machine();
    FullTable();
    const int sx = 20, sy = 200;
    for (int i = 0; i < 10; ++i) SmallT(sx + 10 + i * 58, sy);
    char text[IMAGE_STR_SIZE];
    const long before = allocations;
    for (auto _ : state) {
        ImageToStr(sx, sy, sx + 600, sy + 100, text);
        benchmark::DoNotOptimize(text);
    }
    ReportAllocations(state, before);
}
BENCHMARK(BM_ImageToStrTenCharacters);

// The area's bits turned into columns, w by h from a reading of a T: in
// 8 by 8 blocks where the processor has GFNI and VBMI, and bit by bit.
void Transpose(benchmark::State& state, bool plain) {
    Machine();
    SmallT(130, 100);
    const int w = int(state.range(0)), h = int(state.range(1));
    InkBits in, out;
    if (!ReadInkBits(100, 100, 100 + w - 1, 100 + h - 1, INK, in)) state.SkipWithError("no reading");
    InkBitsTransposePlain(plain);
    state.SetLabel(InkBitsTransposeInBlocks() ? "blocks" : "bit by bit");
    const long before = allocations;
    for (auto _ : state) {
        TransposeInkBits(in, out);
        benchmark::DoNotOptimize(out.bits);
        benchmark::ClobberMemory();
    }
    ReportAllocations(state, before);
    InkBitsTransposePlain(false);
}
void BM_TransposeInkBits(benchmark::State& state) { Transpose(state, false); }
void BM_TransposeInkBitsPlain(benchmark::State& state) { Transpose(state, true); }
BENCHMARK(BM_TransposeInkBits)->Args({101, 101})->Args({128, 128})->Args({64, 64})->Args({40, 101})->Args({1, 1});
BENCHMARK(BM_TransposeInkBitsPlain)->Args({101, 101})->Args({128, 128})->Args({64, 64})->Args({40, 101})->Args({1, 1});

}  // namespace

BENCHMARK_MAIN();
