#!/bin/sh
# Builds Talm with AddressSanitizer and UndefinedBehaviorSanitizer and runs
# every test. Usage: scripts/test.sh [ctest arguments]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
jobs=$("$root/scripts/jobs.sh")
# The configuration is CMakePresets.json's "test": the sanitizers, and every
# warning an error.
(cd "$root" && cmake --preset test && cmake --build --preset test -j"$jobs")
# The web pages' tests use out/web/; they are skipped without Emscripten.
if command -v emcc >/dev/null 2>&1; then
    "$root/scripts/web.sh"
    # The page's engine check, beside the pages (tests/web/engine_check.cpp).
    for b in build-web build-web-plain; do
        NODE_PATH="${NODE_PATH:-/usr/share/nodejs}" cmake --build "$root/$b" --target engine_check -j"$jobs"
    done
fi
cd "$root/build-test"
ctest --output-on-failure -j"$jobs" "$@"
# The fuzz targets, briefly (TALM_FUZZ_SECONDS each, 0 to leave them out);
# only for the whole suite, not for a chosen part of it.
seconds=${TALM_FUZZ_SECONDS:-20}
if [ $# -eq 0 ] && [ "$seconds" != 0 ]; then
    "$root/fuzz/run.sh" "$seconds"
fi
