#!/bin/sh
# Builds the machines for the web (Emscripten) and the pages around them into
# out/web/, installing first only what that needs (scripts/setup.sh web).
# With --serve, then serves out/web/ on http://127.0.0.1:PORT/ (8000 unless
# given) and says the address to open; a port in use is one line, status 1.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
serve=0
port=8000
usage() { echo "usage: scripts/web.sh [--serve [PORT]]" >&2; exit 2; }
case "${1:-}" in
--serve)
    serve=1
    if [ $# -ge 2 ]; then
        case "$2" in '' | *[!0-9]*) usage ;; esac
        [ "$2" -ge 1 ] && [ "$2" -le 65535 ] || usage
        port=$2
    fi
    [ $# -le 2 ] || usage
    ;;
"") [ $# -le 1 ] || usage ;;
*) usage ;;
esac
# A port already taken is told now, not after the build.
if [ "$serve" = 1 ] && command -v python3 >/dev/null 2>&1; then
    python3 "$root/web/serve.py" "$port" "$root" --check || exit 1
fi
"$root/scripts/setup.sh" web
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
build="$root/build-web"
# The programs on WebAssembly SIMD, and NAME-plain beside them for browsers
# without it (web/simd.js picks one): CMakePresets.json's "web" and
# "web-plain"; emcmake names the toolchain of the Emscripten found.
(cd "$root" && emcmake cmake --preset web >/dev/null && emcmake cmake --preset web-plain >/dev/null)
out="$root/out/web"
jobs=$("$root/scripts/jobs.sh")
mkdir -p "$out"
cp "$root/web/index.html" "$root/web/talm.js" "$root/web/coach.js" "$root/web/view.js" "$root/web/simd.js" "$root/web/talm.css" \
    "$out/"
for m in ocrat ocr98; do
    sed "s/@MACHINE@/$m/g" "$root/web/machine.html" >"$out/$m.html"
done
# Each machine, then the page's check (talm check and remove, one module for
# both pages), from each build.
for b in "$build" "$build-plain"; do
    suffix=
    [ "$b" = "$build" ] || suffix=-plain
    for t in ocrat ocr98 talmcheck; do
        rm -f "$out/$t$suffix.js" "$out/$t$suffix.wasm"
        cmake --build "$b" --target "$t" -j"$jobs"
        js=$(find "$b" -name "$t$suffix.js" -not -path '*/CMakeFiles/*' | head -n 1)
        cp "$js" "${js%.js}.wasm" "$out/"
    done
done
"$root/web/offline.sh" "$out"  # manifests, icons and the offline cache's worker
echo "web.sh: built $out"
if [ "$serve" = 1 ]; then
    exec python3 "$root/web/serve.py" "$port" "$out"
fi
