#!/bin/sh
# Builds the machines for the web (Emscripten) and the pages around them into
# out/web/. With --serve, then serves out/web/ on http://127.0.0.1:8000/.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
serve=0
case "${1:-}" in
--serve) serve=1 ;;
"") ;;
*) echo "usage: scripts/web.sh [--serve]" >&2; exit 2 ;;
esac
"$root/scripts/setup.sh"
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
build="$root/build-web"
out="$root/out/web"
emcmake cmake -S "$root" -B "$build" -DTALM_WEB=ON -DCMAKE_BUILD_TYPE=Release >/dev/null
jobs=$("$root/scripts/jobs.sh")
mkdir -p "$out"
cp "$root/web/index.html" "$root/web/talm.js" "$root/web/talm.css" "$out/"
for m in ocrat ocr98; do
    sed "s/@MACHINE@/$m/g" "$root/web/machine.html" >"$out/$m.html"
    rm -f "$out/$m.js" "$out/$m.wasm"
    cmake --build "$build" --target "$m" -j"$jobs"
    js=$(find "$build" -name "$m.js" -not -path '*/CMakeFiles/*' | head -n 1)
    cp "$js" "${js%.js}.wasm" "$out/"
done
"$root/web/offline.sh" "$out"  # manifests, icons and the offline cache's worker
echo "web.sh: built $out"
if [ "$serve" = 1 ]; then
    echo "serving $out on http://127.0.0.1:8000/ (Ctrl-C stops)"
    cd "$out"
    exec python3 -m http.server 8000 --bind 127.0.0.1
fi
