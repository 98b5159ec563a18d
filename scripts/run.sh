#!/bin/sh
# Builds a deliverable (ocrat, the default, or ocr98), with talm beside it, and
# runs it: in a window when there is a display, else the demo script replayed
# headless with its snapshots written to out/ (ocrat) or out/ocr98/ (ocr98).
# Usage: scripts/run.sh [ocrat|ocr98]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
prog=${1:-ocrat}
case "$prog" in
ocrat) out="$root/out" ;;
ocr98) out="$root/out/ocr98" ;;
*) echo "usage: $0 [ocrat|ocr98]" >&2; exit 2 ;;
esac
"$root/scripts/setup.sh" run
jobs=$("$root/scripts/jobs.sh")
(cd "$root" && cmake --preset run && cmake --build --preset run --target "$prog" talm -j"$jobs")
exe="$root/build-run/app/$prog"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -z "${TALM_SCRIPT:-}" ]; then
    exec "$exe"
fi
# The boards stand at the same places on both machines: one demo serves both.
demo="$root/demo/demo.talm"
[ -f "$demo" ] || { echo "no display, and no demo script at $demo" >&2; exit 1; }
mkdir -p "$out"
rm -f "$out"/*.png
# Snapshots are written beside the script: replay a copy that lives in the
# output folder. The program runs from a fresh folder so the demo starts with
# no taught characters and leaves none behind in build-run/; the folder stays
# afterwards, so the file the closing lines name is there to look at.
work="$out/demo-data"
rm -rf "$work"
mkdir -p "$work"
cp "$exe" "$work/$prog"
cp "$demo" "$out/demo.talm"
status=0
TALM_SCRIPT="$out/demo.talm" "$work/$prog" || status=$?
# One line says where the pictures went, after whatever the program said.
set -- "$out"/*.png
if [ -e "$1" ]; then
    eval "last=\${$#}"
    echo "run.sh: $prog ended with status $status; its $# pictures are in $out/ (the last: ${last##*/})"
else
    echo "run.sh: $prog ended with status $status and wrote no picture"
fi
exit $status
