#!/bin/sh
# TALM_KERNEL as every program takes it: a name that is no kernel, or one
# this processor lacks, stops the program at its start with one line on
# standard error, nothing on standard output and status 2; a kernel it has
# runs the program as usual.
# Usage: choice_test.sh PROGRAM...
set -eu
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail=0
refused() {  # PROGRAM KERNEL
    status=0
    TALM_KERNEL=$2 "$1" --help >"$tmp/out" 2>"$tmp/err" </dev/null || status=$?
    [ "$status" = 2 ] || { echo "FAIL: TALM_KERNEL=$2 $1: status $status, not 2"; fail=1; }
    [ ! -s "$tmp/out" ] || { echo "FAIL: TALM_KERNEL=$2 $1 wrote to standard output"; fail=1; }
    lines=$(wc -l <"$tmp/err")
    [ "$lines" = 1 ] || { echo "FAIL: TALM_KERNEL=$2 $1: $lines lines on standard error, not 1"; cat "$tmp/err"; fail=1; }
    grep -q "TALM_KERNEL=$2" "$tmp/err" || { echo "FAIL: TALM_KERNEL=$2 $1 does not name the setting"; fail=1; }
}
for prog in "$@"; do
    refused "$prog" avx1024
    refused "$prog" AVX2
    # WebAssembly's unit is never on this processor.
    refused "$prog" simd128
done
# A kernel the processor has changes nothing talm says.
talm=$1
"$talm" --help >"$tmp/want" 2>&1
for k in plain sse2 avx2 avx512; do
    case $k in
    avx2) grep -qw avx2 /proc/cpuinfo || continue ;;
    avx512) grep -qw avx512bw /proc/cpuinfo && grep -qw avx512vl /proc/cpuinfo || continue ;;
    esac
    TALM_KERNEL=$k "$talm" --help >"$tmp/got" 2>&1 || { echo "FAIL: TALM_KERNEL=$k talm --help failed"; fail=1; }
    cmp -s "$tmp/want" "$tmp/got" || { echo "FAIL: TALM_KERNEL=$k talm --help says something else"; fail=1; }
done
exit $fail
