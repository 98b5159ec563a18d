#!/bin/sh
# Talm installed (cmake --install with DESTDIR into a temporary prefix) as a
# person gets it:
#  1. the tree holds the three programs, their manual pages, the desktop
#     entries with their icons and the documents (the README with the
#     pictures it shows), and nothing else (no test, no benchmark);
#  2. from the prefix made read-only, with HOME and XDG_DATA_HOME temporary:
#     ocrat teaches "l" and ocr98 "-"; both land in one file in the user's
#     data folder (ocr98 finds what ocrat taught: no "Data Load Error"),
#     nothing is written into the prefix; the closing lines name that file;
#     with XDG_DATA_HOME unset the file is under ~/.local/share;
#  3. talm list with no --data shows what the installed boards taught, and
#     a chrdata.tal in the current folder still comes first; talm teach
#     makes the user's data folder and its file as the boards would, and
#     where that folder cannot be made fails as they do, writing nothing;
#  4. the same programs copied to a folder the user can write keep their
#     file beside them, and the user's data folder is left alone;
#  5. man -l renders each manual page without a warning.
# Usage: installed_test.sh BUILD (a build folder, built)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
fail=0
bad() { echo "FAIL: $*"; fail=1; }

# Root writes anywhere a mode allows nothing: the prefix is then made
# read-only by a read-only bind mount in a mount namespace of the test's own.
if [ "$(id -u)" = 0 ] && [ -z "${TALM_IN_NAMESPACE:-}" ]; then
    TALM_IN_NAMESPACE=1 exec unshare -m sh "$0" "$@" || exit 77
fi

tmp=$(mktemp -d)
trap 'umount "$tmp/stage/opt/talm" 2>/dev/null; chmod -R u+w "$tmp" 2>/dev/null; rm -rf "$tmp"' EXIT
prefix=/opt/talm
stage=$tmp/stage
root=$stage$prefix

# 1. The tree.
DESTDIR=$stage cmake --install "$build" --prefix "$prefix" >/dev/null || { echo "FAIL: cmake --install"; exit 1; }
(cd "$stage" && find . -type f | sort) >"$tmp/tree"
cat >"$tmp/want" <<TREE
./opt/talm/bin/ocr98
./opt/talm/bin/ocrat
./opt/talm/bin/talm
./opt/talm/share/applications/ocr98.desktop
./opt/talm/share/applications/ocrat.desktop
./opt/talm/share/doc/talm/README.md
./opt/talm/share/doc/talm/changelog.gz
./opt/talm/share/doc/talm/docs/coach-panel.png
./opt/talm/share/doc/talm/docs/demo-read.png
./opt/talm/share/doc/talm/docs/demo98-read.png
./opt/talm/share/doc/talm/docs/web-page.png
./opt/talm/share/doc/talm/docs/web-phone-pad.png
./opt/talm/share/icons/hicolor/128x128/apps/ocr98.png
./opt/talm/share/icons/hicolor/128x128/apps/ocrat.png
./opt/talm/share/icons/hicolor/256x256/apps/ocr98.png
./opt/talm/share/icons/hicolor/256x256/apps/ocrat.png
./opt/talm/share/icons/hicolor/48x48/apps/ocr98.png
./opt/talm/share/icons/hicolor/48x48/apps/ocrat.png
./opt/talm/share/icons/hicolor/64x64/apps/ocr98.png
./opt/talm/share/icons/hicolor/64x64/apps/ocrat.png
./opt/talm/share/man/man1/ocr98.1.gz
./opt/talm/share/man/man1/ocrat.1.gz
./opt/talm/share/man/man1/talm.1.gz
TREE
diff "$tmp/want" "$tmp/tree" >"$tmp/tree.diff" || { bad "the installed tree differs:"; cat "$tmp/tree.diff"; }
cmp -s "$root/share/doc/talm/README.md" "$here/../../README.md" || bad "the README installed is not the project's"
# Every picture the README shows is installed where its link leads.
pictures=$(sed -n -e 's/.*!\[[^]]*\](\([^)#]*\)).*/\1/p' -e 's/.*<img [^>]*src="\([^"]*\)".*/\1/p' "$root/share/doc/talm/README.md")
[ -n "$pictures" ] || bad "the installed README shows no picture"
for pic in $pictures; do
    cmp -s "$root/share/doc/talm/$pic" "$here/../../$pic" || bad "the README's picture $pic is not installed beside it"
done
for prog in ocrat ocr98; do
    grep -qx "Exec=$prog" "$root/share/applications/$prog.desktop" || bad "$prog.desktop does not start $prog"
    grep -qx "Icon=$prog" "$root/share/applications/$prog.desktop" || bad "$prog.desktop has not its icon"
done

# 2. Read-only prefix: the data go to the user's data folder.
if [ -n "${TALM_IN_NAMESPACE:-}" ]; then
    mount --bind -o ro "$root" "$root" || exit 77
else
    chmod -R a-w "$root"
fi
touch "$root/bin/probe" 2>/dev/null && { echo "the prefix cannot be made read-only here"; exit 77; }
(cd "$stage" && find . | sort) >"$tmp/before"
mkdir -p "$tmp/home" "$tmp/work" "$tmp/empty"
cp "$here/teach-l.talm" "$here/teach-dash.talm" "$tmp/work/"
xdg=$tmp/xdg
data=$xdg/talm/chrdata.tal
# One program run: PROGRAM SCRIPT OUT [VAR=VALUE...], in the work folder, by
# its bare name found through PATH as a desktop starts it.
run() {
    prog=$1 script=$2 out=$3
    shift 3
    status=0
    (cd "$tmp/work" && env HOME="$tmp/home" PATH="$root/bin:/usr/bin:/bin" "$@" \
        TALM_SCRIPT="$tmp/work/$script" "$prog" >"$tmp/$out" 2>"$tmp/$out.err") || status=$?
    [ $status = 0 ] || { bad "$prog $script: status $status"; cat "$tmp/$out.err"; }
}
run ocrat teach-l.talm at.out XDG_DATA_HOME="$xdg"
grep -q "Data Load Error" "$tmp/at.out" || bad "ocrat's first run found a data file"
run ocr98 teach-dash.talm 98.out XDG_DATA_HOME="$xdg"
# The closing lines name the file in the user's data folder.
kept="Taught characters are kept in $(realpath "$xdg/talm")/chrdata.tal."
grep -qxF "$kept" "$tmp/at.out" || { bad "ocrat's closing lines do not name the user's data file:"; cat "$tmp/at.out"; }
grep -q "Data Load Error" "$tmp/98.out" && bad "ocr98 did not find the file ocrat saved"
[ "$(cut -f1 "$data" 2>/dev/null | tr -d '\r' | tr '\n' ' ')" = "l - " ] || { bad "the user's data file:"; cat -A "$data"; }
# The data file, and the lock its writers share.
[ "$(find "$xdg" -type f ! -name chrdata.tal.lock)" = "$data" ] || bad "more than the data file in the user's data folder: $(find "$xdg" -type f)"
[ "$(stat -c %a "$xdg/talm")" = 700 ] || bad "the data folder was made for others too: $(stat -c %a "$xdg/talm")"
run ocrat teach-l.talm home.out XDG_DATA_HOME=
[ "$(cut -f1 "$tmp/home/.local/share/talm/chrdata.tal" 2>/dev/null | tr -d '\r')" = l ] || bad "without XDG_DATA_HOME the file is not under ~/.local/share/talm"
(cd "$stage" && find . | sort) >"$tmp/after"
cmp -s "$tmp/before" "$tmp/after" || { bad "something was written into the prefix:"; diff "$tmp/before" "$tmp/after"; }
[ -z "$(find "$tmp/work" -name chrdata.tal)" ] || bad "a data file in the folder the program was started from"

# 3. talm with no --data.
(cd "$tmp/empty" && HOME="$tmp/home" XDG_DATA_HOME="$xdg" "$root/bin/talm" list >"$tmp/list" 2>&1) || bad "talm list: status $?"
printf '1\tl\n2\t-\nEntries of each character:\n-\t1\nl\t1\n' >"$tmp/list.want"
cut -f1,2 "$tmp/list" | diff "$tmp/list.want" - || bad "talm list with no --data does not show what the boards taught"
printf 'x\t1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1\r\n' >"$tmp/empty/chrdata.tal"
(cd "$tmp/empty" && HOME="$tmp/home" XDG_DATA_HOME="$xdg" "$root/bin/talm" list >"$tmp/list2" 2>&1) ||
    bad "talm list beside a chrdata.tal: status $?"
[ "$(head -n 1 "$tmp/list2" | cut -f2)" = x ] || bad "talm list passed over the chrdata.tal in the current folder"

# talm teach with no --data before any board has run: the user's data folder
# is made, as the boards make it, and the file in it.
rm "$tmp/empty/chrdata.tal"
(cd "$tmp/empty" && HOME="$tmp/home" XDG_DATA_HOME="$tmp/xdg3" "$root/bin/talm" teach A "$here/../../packaging/icons/ocrat-256.png" \
    >"$tmp/teach" 2>&1) || { bad "talm teach with no --data: status $?"; cat "$tmp/teach"; }
[ "$(cut -f1 "$tmp/xdg3/talm/chrdata.tal" 2>/dev/null | tr -d '\r')" = A ] || bad "talm teach did not make the file in the user's data folder"
[ -e "$tmp/empty/chrdata.tal" ] && bad "talm teach wrote into the current folder"

# talm where the user's data folder cannot be made (XDG_DATA_HOME a file, in
# the read-only prefix, too long; HOME under a file): it fails as the boards
# do, in one line with status 1, and writes nothing anywhere (no chrdata.tal
# in the current folder in its place).
printf 'x\t1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1\r\n' >"$tmp/friend.tal"
: >"$tmp/afile"
long=$tmp/$(printf '%05000d' 0)
(cd "$stage" && find . | sort) >"$tmp/before2"
for setting in "XDG_DATA_HOME=$tmp/afile" "XDG_DATA_HOME=$root/share" "XDG_DATA_HOME=$long" "XDG_DATA_HOME= HOME=$tmp/afile/home"; do
    for cmd in "teach A $here/../../packaging/icons/ocrat-256.png" "add $tmp/friend.tal"; do
        status=0
        (cd "$tmp/empty" && env HOME="$tmp/home" $setting "$root/bin/talm" $cmd >"$tmp/nofolder.out" 2>"$tmp/nofolder.err") ||
            status=$?
        what="talm ${cmd%% *} with $setting"
        [ $status = 1 ] || bad "$what: status $status"
        [ "$(wc -l <"$tmp/nofolder.err")" = 1 ] || { bad "$what: not one line:"; cat "$tmp/nofolder.err"; }
        grep -q "^talm: cannot make the data folder" "$tmp/nofolder.err" || { bad "$what says:"; cat "$tmp/nofolder.err"; }
        [ -s "$tmp/nofolder.out" ] && bad "$what printed: $(cat "$tmp/nofolder.out")"
        [ -z "$(ls -A "$tmp/empty")" ] || bad "$what wrote into the current folder: $(ls -A "$tmp/empty")"
    done
done
[ -s "$tmp/afile" ] && bad "the file named as the data folder was written"
(cd "$stage" && find . | sort) >"$tmp/after2"
cmp -s "$tmp/before2" "$tmp/after2" || { bad "talm wrote into the prefix:"; diff "$tmp/before2" "$tmp/after2"; }

# 4. A folder the user can write: the file stays beside the program.
mkdir -p "$tmp/mine"
cp "$root/bin/ocrat" "$root/bin/ocr98" "$tmp/mine/"
for prog in ocrat ocr98; do
    (cd "$tmp/work" && HOME="$tmp/home" XDG_DATA_HOME="$tmp/xdg2" TALM_SCRIPT="$tmp/work/teach-l.talm" \
        "$tmp/mine/$prog" >"$tmp/mine.out" 2>&1) || bad "$prog from a writable folder: status $?"
done
[ "$(cut -f1 "$tmp/mine/chrdata.tal" 2>/dev/null | tr -d '\r' | tr '\n' ' ')" = "l l " ] || bad "the writable folder's file is not beside the programs"
[ -e "$tmp/xdg2" ] && bad "a program in a writable folder made the user's data folder"

# 5. Manual pages.
for page in ocrat ocr98 talm; do
    LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$root/share/man/man1/$page.1.gz" >"$tmp/$page.txt" 2>"$tmp/$page.warn" ||
        bad "man -l $page.1.gz failed"
    [ -s "$tmp/$page.warn" ] && { bad "man -l $page.1.gz warns:"; cat "$tmp/$page.warn"; }
    grep -q "^NAME" "$tmp/$page.txt" || bad "$page.1 has no NAME"
    grep -q "^EXIT STATUS" "$tmp/$page.txt" || bad "$page.1 has no EXIT STATUS"
    grep -q "^FILES" "$tmp/$page.txt" || bad "$page.1 has no FILES"
done
for sec in ENVIRONMENT "INPUT SCRIPTS" "DATA FILE"; do
    grep -q "^$sec" "$tmp/ocrat.txt" || bad "ocrat.1 has no $sec"
done
# Every command talm's usage names has its entry on the page.
commands=$("$root/bin/talm" --help | sed -n 's/^\(usage:\)\{0,1\} *talm \([a-z][a-z]*\).*/\2/p')
[ -n "$commands" ] || bad "talm --help names no command"
for cmd in $commands; do
    grep -q "^       $cmd\b" "$tmp/talm.txt" || bad "talm.1 does not describe $cmd"
done
exit $fail
