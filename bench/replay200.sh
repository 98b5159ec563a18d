#!/bin/sh
# Counts the instructions ocrat spends replaying 200 pen strokes drawn on the
# wide board, then "Match" and "Exit", under callgrind.
# Usage: bench/replay200.sh path/to/ocrat
set -eu
ocrat=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$ocrat" "$work/ocrat"
{
    i=0
    while [ $i -lt 200 ]; do
        x=$((40 + (i * 29) % 560))
        y=$((310 + (i * 7) % 10))
        echo "drag $x $y $((x + 12)) $((y + 70))"
        i=$((i + 1))
    done
    echo "click 535 417"
    echo "click 535 457"
} >"$work/strokes.talm"
cd "$work"
TALM_SCRIPT="$work/strokes.talm" valgrind --tool=callgrind --callgrind-out-file="$work/cg.out" ./ocrat \
    >/dev/null 2>"$work/valgrind.log" || echo "ocrat ended with status $?" >&2
grep -o 'Collected : [0-9]*' "$work/valgrind.log" | sed 's/Collected : /instructions: /'
callgrind_annotate "$work/cg.out" 2>/dev/null | sed -n '/Ir/,$p' | sed -n "12,${LINES_SHOWN:-30}p"
