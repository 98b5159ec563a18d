#!/bin/sh
# The Debian package as cpack makes it from the build: named
# talm_VERSION_ARCH.deb, holding the three programs, their manual pages
# (compressed), the desktop entries and icons under /usr; its dependencies
# found from the binaries (SDL2, libpng); lintian finds no error but the
# missing copyright file (no licence is chosen yet).
# Usage: deb_test.sh BUILD VERSION
set -eu
build=$(cd "$1" && pwd)
version=$2
for tool in cpack dpkg-deb dpkg-shlibdeps lintian; do
    command -v $tool >/dev/null 2>&1 || { echo "$tool is not installed"; exit 77; }
done
fail=0
bad() { echo "FAIL: $*"; fail=1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
(cd "$tmp" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$tmp" >"$tmp/cpack.log" 2>&1) || { cat "$tmp/cpack.log"; echo "FAIL: cpack"; exit 1; }
deb=$tmp/talm_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || { bad "no $deb; made: $(ls "$tmp"/*.deb 2>/dev/null)"; exit 1; }
dpkg-deb -c "$deb" | awk '{print $6}' >"$tmp/contents"
for f in ./usr/bin/ocrat ./usr/bin/ocr98 ./usr/bin/talm \
         ./usr/share/man/man1/ocrat.1.gz ./usr/share/man/man1/ocr98.1.gz ./usr/share/man/man1/talm.1.gz \
         ./usr/share/applications/ocrat.desktop ./usr/share/applications/ocr98.desktop \
         ./usr/share/icons/hicolor/48x48/apps/ocrat.png ./usr/share/icons/hicolor/256x256/apps/ocr98.png \
         ./usr/share/doc/talm/README.md; do
    grep -qx "$f" "$tmp/contents" || bad "the package lacks $f"
done
grep -E 'test|bench|fuzz|\.1$' "$tmp/contents" && bad "the package holds a test, benchmark or uncompressed page"
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libsdl2 libpng; do
    echo "$depends" | grep -q "$lib" || bad "Depends has no $lib: $depends"
done
[ -n "$(dpkg-deb -f "$deb" Description | sed -n 2p)" ] || bad "the package has no long description"
dpkg-deb -x "$deb" "$tmp/root"
for page in ocrat ocr98 talm; do
    gzip -t "$tmp/root/usr/share/man/man1/$page.1.gz" || bad "$page.1.gz is not gzipped"
done
# lintian fails when it finds an error: the errors are read from what it says.
lintian "$deb" >"$tmp/lintian" 2>&1 || :
grep '^E:' "$tmp/lintian" | grep -v 'no-copyright-file' >"$tmp/errors" || :
[ -s "$tmp/errors" ] && { bad "lintian:"; cat "$tmp/errors"; }
exit $fail
