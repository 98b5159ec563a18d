#!/bin/sh
# Builds the libFuzzer targets with clang in build-fuzz/ and runs each for
# SECONDS (default 20) from its seed corpus in fuzz/corpus/NAME. New inputs
# go to build-fuzz/corpus/NAME, crashes to build-fuzz/crash-NAME-*.
# Usage: fuzz/run.sh [SECONDS [TARGET...]]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-20}
[ $# -gt 0 ] && shift
build="$root/build-fuzz"
(cd "$root" && cmake --preset fuzz >/dev/null)  # CMakePresets.json's "fuzz": clang
targets=${*:-$(ls "$root/fuzz/corpus")}
jobs=$("$root/scripts/jobs.sh")
for t in $targets; do cmake --build "$build" --target "fuzz_$t" -j"$jobs" >/dev/null; done
status=0
for t in $targets; do
    corpus="$build/corpus/$t"
    mkdir -p "$corpus"
    log="$build/fuzz-$t.log"
    # talm's commands print on every run: their output is closed (libFuzzer
    # and the sanitizers keep their own).
    case $t in png | options) quiet=-close_fd_mask=3 ;; coach) quiet=-close_fd_mask=2 ;; *) quiet= ;; esac
    if ASAN_OPTIONS=detect_leaks=1 "$build/fuzz/fuzz_$t" "$corpus" "$root/fuzz/corpus/$t" \
        -max_total_time="$seconds" -max_len=8192 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$build/crash-$t-" $quiet >"$log" 2>&1; then
        runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
        echo "fuzz_$t: ${seconds} s, $runs runs, no failure"
    else
        echo "fuzz_$t: FAILED (see $log)"
        tail -40 "$log"
        status=1
    fi
done
exit $status
