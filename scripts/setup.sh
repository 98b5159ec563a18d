#!/bin/sh
# Installs what Talm needs, when it is missing: with "run", only what building
# and running ocrat, ocr98 and talm needs (scripts/run.sh); with "web", only
# what building and serving the web pages needs (scripts/web.sh); without,
# everything the programs, tests, benchmarks, fuzz targets and pages need.
# Usage: scripts/setup.sh [run|web]
set -eu
case "${1:-}" in
run) need=run ;;
web) need=web ;;
"") need=all ;;
*) echo "usage: scripts/setup.sh [run|web]" >&2; exit 2 ;;
esac
packages="cmake g++ make pkg-config libsdl2-dev libpng-dev"
# The web pages: Emscripten (with its own clang and node) builds them with
# cmake and make; python3 serves them.
[ "$need" = web ] && packages="cmake make emscripten python3"
if [ "$need" = all ]; then
packages="$packages clang python3 libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth xdotool"
# The window test takes screenshots (xwd) and presses the close button (Xlib).
packages="$packages x11-apps libx11-dev"
# bench/window_figures.py counts the idle window's system calls.
packages="$packages strace"
# The recognition report draws the glyphs of these handwriting fonts.
packages="$packages libfreetype-dev fonts-dkg-handwriting fonts-breip fonts-rufscript fonts-sjfonts fonts-tlwg-purisa-ttf fonts-comic-neue fonts-humor-sans fonts-kristi"
# The web pages: Emscripten builds them, headless Chromium tests them.
packages="$packages emscripten chromium chromium-driver python3-selenium"
# The fuzz targets link clang's libFuzzer runtime (only recommended by clang);
# the unversioned package follows the version of Debian's clang.
packages="$packages libclang-rt-dev"
# bench/compare reads the same characters with Zinnia.
packages="$packages libzinnia-dev zinnia-utils"
# Installing: the Debian package is made with dpkg-shlibdeps (dpkg-dev) and
# checked with lintian; the manual pages are read with man -l.
packages="$packages dpkg-dev lintian man-db file"
fi
missing=""
for p in $packages; do
    dpkg -s "$p" >/dev/null 2>&1 || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
echo "installing:$missing"
if [ "$(id -u)" = 0 ]; then
    apt-get update -q && DEBIAN_FRONTEND=noninteractive apt-get install -y -q $missing
elif command -v sudo >/dev/null 2>&1; then
    sudo apt-get update -q && sudo DEBIAN_FRONTEND=noninteractive apt-get install -y -q $missing
else
    echo "missing packages:$missing (run as root or install sudo)" >&2
    exit 1
fi
