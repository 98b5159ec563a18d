/*
 * Runs a set of benchmarks in short blocks, shuffled anew each round, so that slow and fast phases
 * of the machine fall on all of them alike. RunInterleaved splits the command line between itself
 * and Google Benchmark, registers the tasks, and gathers each block through Collector into one
 * Series per task. Ratios are formed within a round and only then reduced to a median and
 * quartiles. The results go to standard output as a table or as JSON, and to a JSON file if one is
 * named. Since a run's index in its Series stands for its round, RatioValues refuses a Series with
 * gaps.
 */
#include "interleave.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <random>
#include <regex>
#include <string>

namespace {

using Run = benchmark::BenchmarkReporter::Run;

struct Flags {
    int rounds = 30;
    unsigned seed = 21;
    // Kept as text because it is passed on to Google Benchmark as written.
    std::string block = "0.01";  // seconds
    bool jsonOnStdout = false;
    std::string out;
};

// Accepts only the form name=value. The test for the equals sign also keeps --benchmark_out from
// matching --benchmark_out_format=json, where an underscore stands in that place.
bool Take(const char* arg, const char* name, std::string& value) {
    const size_t n = std::strlen(name);
    if (std::strncmp(arg, name, n) != 0 || arg[n] != '=') return false;
    value = arg + n + 1;
    return true;
}

// Keeps the flags this runner reads (and Google Benchmark's output flags,
// which would otherwise write a file per block) out of benchmark's own
// parsing; false on a flag that cannot be honoured.
bool ParseFlags(int& argc, char** argv, Flags& f, std::vector<char*>& rest) {
    // The block length is gathered in a pass of its own, since it goes into rest ahead of the
    // other arguments; the last one given wins.
    for (int i = 1; i < argc; ++i)
        if (std::string v; Take(argv[i], "--benchmark_min_time", v)) f.block = v;
    // Static because rest carries a pointer into this string out of the function.
    static std::string block;
    block = "--benchmark_min_time=" + f.block;
    rest = {argv[0], block.data()};
    for (int i = 1; i < argc; ++i) {
        std::string v;
        if (Take(argv[i], "--benchmark_min_time", v)) {
            continue;
        } else if (Take(argv[i], "--rounds", v)) {
            f.rounds = std::atoi(v.c_str());
            if (f.rounds < 1) return false;
        } else if (Take(argv[i], "--seed", v)) {
            f.seed = unsigned(std::strtoul(v.c_str(), nullptr, 10));
        } else if (Take(argv[i], "--benchmark_out", v)) {
            f.out = v;
        } else if (Take(argv[i], "--benchmark_out_format", v) || Take(argv[i], "--benchmark_format", v)) {
            if (v != "json" && v != "console") return false;
            // Both format flags share this branch; the first 18 characters tell them apart, and
            // only --benchmark_format chooses what standard output gets.
            if (std::strncmp(argv[i], "--benchmark_format", 18) == 0) f.jsonOnStdout = v == "json";
        } else {
            // Whatever is not known here is left to Google Benchmark, and RunInterleaved stops if
            // that does not know it either.
            rest.push_back(argv[i]);
        }
    }
    return true;
}

// Takes each block's report and shows nothing.
struct Collector : benchmark::BenchmarkReporter {
    std::vector<Run> runs;
    bool ReportContext(const Context&) override { return true; }
    void ReportRuns(const std::vector<Run>& report) override {
        for (const Run& r : report)
            if (r.run_type == Run::RT_Iteration) runs.push_back(r);
    }
};

// The q-quantile of v (0 <= q <= 1), between the two nearest values.
double Quantile(std::vector<double> v, double q) {
    std::sort(v.begin(), v.end());
    // v must not be empty, or size() - 1 wraps round. For 1, 2, 4, 8 and q = 0.25 the position is
    // 0.75, which gives 1 + (2 - 1) * 0.75 = 1.75.
    const double at = q * double(v.size() - 1);
    const size_t lo = size_t(at);
    // At q = 1, or with a single value, lo is already the last index, so hi has to stay on it.
    const size_t hi = std::min(lo + 1, v.size() - 1);
    return v[lo] + (v[hi] - v[lo]) * (at - double(lo));
}

struct Spread {
    double median, q1, q3;
};
Spread SpreadOf(const std::vector<double>& v) { return {Quantile(v, 0.5), Quantile(v, 0.25), Quantile(v, 0.75)}; }

// Relies on the task calling SetItemsProcessed; without that counter the rate is 0, and
// itemSeconds would divide by it.
double ItemsPerSecond(const Run& r) {
    const auto c = r.counters.find("items_per_second");
    return c == r.counters.end() ? 0 : double(c->second);
}

// One benchmark's blocks, in the order of the rounds.
struct Series {
    std::vector<Run> runs;
    std::vector<double> itemSeconds() const {
        std::vector<double> s;
        // Seconds for one item, not for one iteration, so that a task reading 10 characters an
        // iteration can be set against one reading 36.
        for (const Run& r : runs) s.push_back(1 / ItemsPerSecond(r));
        return s;
    }
};

// The aggregate a repeated Google Benchmark run reports as "_median", with
// the median of the rounds' items a second beside it.
Run Median(const Series& s) {
    // The first run supplies the name, the time unit, the label and the other counters; what
    // follows replaces the figures that differ between rounds.
    Run m = s.runs.front();
    std::vector<double> real, cpu, ips;
    for (const Run& r : s.runs) {
        real.push_back(r.real_accumulated_time / double(r.iterations));
        cpu.push_back(r.cpu_accumulated_time / double(r.iterations));
        ips.push_back(ItemsPerSecond(r));
    }
    const double n = double(s.runs.size());
    m.run_type = Run::RT_Aggregate;
    m.aggregate_name = "median";
    m.aggregate_unit = benchmark::kTime;
    m.repetition_index = Run::no_repetition_index;
    m.iterations = benchmark::IterationCount(s.runs.size());
    // Reporters divide the accumulated time by the iterations, here the number of rounds, so the
    // median is multiplied by it first: 2 us over 30 rounds is stored as 60 us.
    m.real_accumulated_time = Quantile(real, 0.5) * n;
    m.cpu_accumulated_time = Quantile(cpu, 0.5) * n;
    m.counters["items_per_second"] = benchmark::Counter(Quantile(ips, 0.5));
    return m;
}

// A ratio as an aggregate of its own: no time, the median and quartiles as
// counters.
Run RatioRun(const Ratio& ratio, const Spread& s, const Run& like, int rounds) {
    Run r;
    // The ratio has no benchmark of its own, so its family index and time unit are borrowed from
    // like.
    r.run_name.function_name = ratio.name;
    r.family_index = like.family_index;
    r.per_family_instance_index = 0;
    r.run_type = Run::RT_Aggregate;
    r.aggregate_name = "ratio";
    r.aggregate_unit = benchmark::kTime;
    r.repetitions = rounds;
    r.repetition_index = Run::no_repetition_index;
    r.iterations = rounds;
    r.time_unit = like.time_unit;
    r.counters["median"] = benchmark::Counter(s.median);
    r.counters["q1"] = benchmark::Counter(s.q1);
    r.counters["q3"] = benchmark::Counter(s.q3);
    return r;
}

// The per-round ratio's values; empty when a benchmark it needs failed.
std::vector<double> RatioValues(const Ratio& ratio, const std::map<std::string, Series>& series, int rounds) {
    std::vector<double> values;
    for (int k = 0; k < rounds; ++k) {
        double over = 0, under = 0;
        for (const char* n : ratio.over) {
            const auto it = series.find(n);
            // Index k means round k only if no round is missing; after a failed block the later
            // runs would be paired with the wrong rounds.
            if (it == series.end() || int(it->second.runs.size()) != rounds) return {};
            over += it->second.itemSeconds()[size_t(k)];
        }
        for (const char* n : ratio.under) {
            const auto it = series.find(n);
            if (it == series.end() || int(it->second.runs.size()) != rounds) return {};
            under += it->second.itemSeconds()[size_t(k)];
        }
        // Times on either side are added up before dividing: 2 us over a floor of 0.3 + 0.2 us
        // gives 4. Both sides come from the same round, so a slow phase of the machine largely
        // cancels out.
        values.push_back(over / under);
    }
    return values;
}

void PrintTable(const Flags& f, const std::vector<Task>& tasks, const std::map<std::string, Series>& series,
                const std::vector<std::pair<const Ratio*, Spread>>& ratios) {
    std::printf("%d rounds, blocks of %s s, seed %u; each figure the median of the rounds [quartiles]\n\n", f.rounds,
                f.block.c_str(), f.seed);
    std::printf("%-34s %12s %26s  %s\n", "Benchmark", "ns a char", "chars a second", "");
    // Goes by tasks and not by the map, to keep the caller's order instead of the alphabetical
    // one.
    for (const Task& t : tasks) {
        const auto it = series.find(t.name);
        if (it == series.end()) continue;
        std::vector<double> ns, ips;
        for (double s : it->second.itemSeconds()) ns.push_back(s * 1e9);
        for (const Run& r : it->second.runs) ips.push_back(ItemsPerSecond(r));
        const Spread a = SpreadOf(ns), b = SpreadOf(ips);
        // The benchmark's own counters (as how many it read right) and label.
        const Run& last = it->second.runs.back();
        // Label and counters are shown from the last round only, the counters cut to whole
        // numbers.
        std::string notes = last.report_label;
        for (const auto& [name, counter] : last.counters)
            if (name != "items_per_second") notes += " " + name + "=" + std::to_string(int(double(counter)));
        std::printf("%-34s %7.0f [%4.0f-%4.0f] %10.0f [%7.0f-%7.0f] %s\n", t.name, a.median, a.q1, a.q3, b.median, b.q1,
                    b.q3, notes.c_str());
    }
    std::printf("\n%-34s %12s\n", "Ratio of times a character", "median [quartiles]");
    for (const auto& [r, s] : ratios) std::printf("%-34s %6.2f [%.2f-%.2f]\n", r->name, s.median, s.q1, s.q3);
}

}  // namespace

// Returns 1 for flags that cannot be used, for a benchmark that reported an error in any round,
// and for an output file that cannot be written; otherwise 0.
int RunInterleaved(int argc, char** argv, const std::vector<Task>& tasks, const std::vector<Ratio>& ratios) {
    Flags f;
    std::vector<char*> rest;
    if (!ParseFlags(argc, argv, f, rest)) {
        std::fprintf(stderr, "%s: --rounds must be 1 or more, the only formats are json and console\n", argv[0]);
        return 1;
    }
    // Initialize takes the flags it knows out of rest and lowers n, so what is left after the
    // program name is unknown.
    int n = int(rest.size());
    benchmark::Initialize(&n, rest.data());
    if (benchmark::ReportUnrecognizedArguments(n, rest.data())) return 1;
    for (const Task& t : tasks) {
        benchmark::internal::Benchmark* b = benchmark::RegisterBenchmark(t.name, t.run);
        // Manual time is for tasks that report their own through SetIterationTime; the others are
        // timed by the wall clock instead of processor time.
        if (t.manualTime) b->UseManualTime();
        else b->UseRealTime();
    }

    // --benchmark_filter picks the tasks; ratios of tasks left out are not
    // reported.
    const std::string filter = benchmark::GetBenchmarkFilter();
    std::vector<size_t> order;
    // The pattern may match anywhere in a name: Talm picks both BM_TalmOneChar and BM_TalmLine.
    for (size_t i = 0; i < tasks.size(); ++i)
        if (filter.empty() || filter == "." || filter == "all" || std::regex_search(tasks[i].name, std::regex(filter)))
            order.push_back(i);
    Collector c;
    std::mt19937 rng(f.seed);
    std::map<std::string, Series> series;
    bool failed = false;
    for (int round = 0; round < f.rounds; ++round) {
        // The generator is seeded once before the rounds, so each round gets a new order and the
        // same seed repeats the whole sequence.
        std::shuffle(order.begin(), order.end(), rng);
        for (size_t i : order) {
            // The collector serves all blocks; without this the runs of the block before would be
            // counted again for this task.
            c.runs.clear();
            // Google Benchmark appends /manual_time or /real_time to the registered name, hence
            // the slash in the pattern; the anchors keep out names that merely contain this one.
            benchmark::RunSpecifiedBenchmarks(&c, std::string("^") + tasks[i].name + "(/|$)");
            for (Run& r : c.runs) {
                if (r.error_occurred) {
                    // The message is printed in the first round only, so a lasting error is not
                    // repeated for every round.
                    if (round == 0) std::fprintf(stderr, "%s: %s\n", tasks[i].name, r.error_message.c_str());
                    failed = true;
                    continue;
                }
                r.repetitions = f.rounds;
                r.repetition_index = round;
                // The entry is created with its first good run, so a Series found in the map is
                // never empty, as Median and Quantile need.
                series[tasks[i].name].runs.push_back(r);
            }
        }
    }

    std::vector<std::pair<const Ratio*, Spread>> spreads;
    for (const Ratio& r : ratios)
        if (const std::vector<double> v = RatioValues(r, series, f.rounds); !v.empty()) spreads.push_back({&r, SpreadOf(v)});

    std::vector<Run> all, aggregates;
    for (const Task& t : tasks)
        if (const auto it = series.find(t.name); it != series.end()) {
            all.insert(all.end(), it->second.runs.begin(), it->second.runs.end());
            aggregates.push_back(Median(it->second));
        }
    // A ratio borrows from the first aggregate, so there has to be one.
    if (!aggregates.empty())
        for (const auto& [r, s] : spreads) aggregates.push_back(RatioRun(*r, s, aggregates.front(), f.rounds));
    all.insert(all.end(), aggregates.begin(), aggregates.end());

    auto writeJson = [&](std::ostream& os) {
        benchmark::JSONReporter json;
        json.SetOutputStream(&os);
        json.SetErrorStream(&std::cerr);
        // The context opens the JSON document and Finalize closes it, so the runs have to be
        // reported between the two.
        json.ReportContext(benchmark::BenchmarkReporter::Context());
        json.ReportRuns(all);
        json.Finalize();
    };
    if (f.jsonOnStdout) writeJson(std::cout);
    else PrintTable(f, tasks, series, spreads);
    if (!f.out.empty()) {
        std::ofstream os(f.out);
        writeJson(os);
        // Writes to a stream that failed to open do nothing and leave it failed, so this one test
        // covers the opening as well.
        if (!os) {
            std::fprintf(stderr, "%s: cannot write %s\n", argv[0], f.out.c_str());
            return 1;
        }
    }
    return failed ? 1 : 0;
}
