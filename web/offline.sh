#!/bin/sh
# Makes the web build in OUT an installable app that works offline: a
# manifest and icons for each machine's page, and sw.js stamped with the
# build (a hash of every file it keeps) and the list of those files, so that
# a new build is a new cache. Run again whenever a file in OUT changes.
# Usage: web/offline.sh OUT
set -eu
here=$(cd "$(dirname "$0")" && pwd)
out=$1
mkdir -p "$out/icons"
cp "$here/offline.js" "$out/"
for m in ocrat ocr98; do
    case $m in
    ocrat) what="IBM PC/AT with VGA" ;;
    ocr98) what="NEC PC-9801 with a GA-1024 board" ;;
    esac
    sed "s/@MACHINE@/$m/g; s|@WHAT@|$what|g" "$here/app.webmanifest" >"$out/$m.webmanifest"
    cp "$here/../packaging/icons/$m-192.png" "$here/../packaging/icons/$m-512.png" "$out/icons/"
done
# Every file of the build but the worker itself, the folder's own address first.
files=$(cd "$out" && find . -type f ! -name sw.js | sed 's|^\./||' | LC_ALL=C sort)
build=$(cd "$out" && { echo $files; cat $files; } | sha256sum | cut -c1-16)
list="'./'"
for f in $files; do list="$list, '$f'"; done
sed "s/@BUILD@/$build/; s|@FILES@|$list|" "$here/sw.js" >"$out/sw.js"
echo "web/offline.sh: $out kept offline as build $build"
