// How fast the GA-1024 board reads and draws: GAgetPixel over a drawing
// area (the recogniser's read of the screen), a plain memory scan of the same
// pixels for comparison, lines, a whole-screen fill and paint.
#include <benchmark/benchmark.h>

#include <cstring>

#include "machine/dos/dos.h"
#include "machine/pc98/ga.h"
#include "machine/pc98/pc98.h"

namespace {

void power_on() {
    dos::set_host(nullptr);
    pc98::reset();
    GAinit(0);
    for (int i = 0; i < 200; ++i) GAline(300, 200 + i, 500, 400 - i, i & 15, 0xFFFF);
}

void BM_GetPixelArea(benchmark::State& state) {
    power_on();
    for (auto _ : state) {
        int sum = 0;
        for (int y = 200; y < 400; ++y)
            for (int x = 300; x < 500; ++x) sum += GAgetPixel(x, y) != 0;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * 200 * 200);
}
BENCHMARK(BM_GetPixelArea);

void BM_MemoryArea(benchmark::State& state) {
    power_on();
    const uint8_t* p = pc98::plane(0);
    for (auto _ : state) {
        int sum = 0;
        for (int y = 200; y < 400; ++y)
            for (int x = 300; x < 500; ++x) sum += p[y * pc98::WIDTH + x] != 0;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * 200 * 200);
}
BENCHMARK(BM_MemoryArea);

void BM_Line(benchmark::State& state) {
    power_on();
    for (auto _ : state) GAline(0, 0, 1023, 767, 7, 0xFFFF);
}
BENCHMARK(BM_Line);

void BM_BoxFillScreen(benchmark::State& state) {
    power_on();
    for (auto _ : state) GAboxFill(0, 0, 1023, 767, 3);
}
BENCHMARK(BM_BoxFillScreen);

void BM_PaintScreen(benchmark::State& state) {
    power_on();
    int c = 0;
    for (auto _ : state) GApaint(0, 0, 255, ++c & 7);
}
BENCHMARK(BM_PaintScreen);

}  // namespace

BENCHMARK_MAIN();
