#!/bin/sh
# Makes the icons of ocrat and ocr98 from their own screens: each program
# replays its icon script headless, and the square around "TAL1"'s drawing
# is cut from the snapshot and scaled to each size. The desktop's sizes
# and the web page's (192, 512) are written to OUT (default: packaging/icons).
# Usage: packaging/icons.sh BUILD [OUT]   (BUILD: a build folder with ocrat,
# ocr98 and talm_icon built)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
out=${2:-$here/icons}
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for prog in ocrat ocr98; do
    cp "$here/icon-$prog.talm" "$work/"
    # A fresh folder: nothing taught, nothing left behind.
    (cd "$work" && TALM_SCRIPT="$work/icon-$prog.talm" "$build/app/$prog" >/dev/null 2>&1)
    for size in 48 64 128 256 192 512; do
        "$build/packaging/talm_icon" "$work/icon-$prog.png" 200 50 180 "$size" "$out/$prog-$size.png"
    done
done
