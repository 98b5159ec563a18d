// Benchmarks run interleaved: every benchmark once a round, in a shuffled
// order, each for a short block of time, so that the machine's slow and fast
// phases fall on all of them alike. A ratio of two is taken within each round
// and reported as the median of the rounds with its quartiles.
//
// Flags besides Google Benchmark's own:
//   --rounds=N   rounds to run (30)
//   --seed=N     the shuffle's seed (21)
// --benchmark_min_time sets the block (0.01 s), --benchmark_filter the
// benchmarks that run; --benchmark_format=json
// prints the JSON instead of the table, --benchmark_out=FILE writes it.
#pragma once

#include <benchmark/benchmark.h>

#include <vector>

struct Task {
    const char* name;
    void (*run)(benchmark::State&);
    bool manualTime;  // the benchmark times itself with SetIterationTime
};

// The time of one item of the `over` benchmarks (summed) over that of the
// `under` ones.
struct Ratio {
    const char* name;
    std::vector<const char*> over, under;
};

// Runs the tasks and prints their figures; the exit status (0, or 1 on bad
// flags or a benchmark that failed).
int RunInterleaved(int argc, char** argv, const std::vector<Task>& tasks, const std::vector<Ratio>& ratios);
