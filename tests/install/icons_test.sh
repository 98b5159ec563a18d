#!/bin/sh
# The committed icons are what the programs draw: each is made again from
# ocrat's and ocr98's own screens and must match pixel for pixel.
# Usage: icons_test.sh BUILD
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
sh "$here/../../packaging/icons.sh" "$build" "$tmp" || { echo "FAIL: packaging/icons.sh"; exit 1; }
fail=0
for prog in ocrat ocr98; do
    for size in 48 64 128 256 192 512; do
        "$build/packaging/talm_icon" --same "$here/../../packaging/icons/$prog-$size.png" "$tmp/$prog-$size.png" ||
            { echo "FAIL: $prog-$size.png is not what $prog draws (packaging/icons.sh makes it again)"; fail=1; }
    done
done
exit $fail
