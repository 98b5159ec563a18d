#!/bin/sh
# Builds ocrat and runs it: in a window when there is a display, else the
# demo script replayed headless with its snapshots written to out/.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S "$root" -B "$root/build-run" -DTALM_SANITIZE=OFF -DTALM_TESTS=OFF -DTALM_BENCH=OFF
cmake --build "$root/build-run" --target ocrat talm -j"$jobs"
ocrat="$root/build-run/app/ocrat"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -z "${TALM_SCRIPT:-}" ]; then
    exec "$ocrat"
fi
demo="$root/demo/demo.talm"
[ -f "$demo" ] || { echo "no display, and no demo script at $demo" >&2; exit 1; }
mkdir -p "$root/out"
rm -f "$root/out"/*.png
# Snapshots are written beside the script: replay a copy that lives in out/.
# The program runs from a fresh folder so the demo starts with no taught
# characters and leaves none behind in build-run/.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$ocrat" "$work/ocrat"
cp "$demo" "$root/out/demo.talm"
status=0
TALM_SCRIPT="$root/out/demo.talm" "$work/ocrat" || status=$?
echo "ocrat ended with status $status; snapshots:"
ls "$root/out"/*.png 2>/dev/null || echo "(none)"
exit $status
