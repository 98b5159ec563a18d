#!/bin/sh
# ocrat (or ocr98) in a real window under a virtual X display, ended by signals: SIGTERM
# and SIGHUP end it as "Exit" does (status 0, the banner, no word of keeping as nothing
# was taught), SIGINT is the break
# (status 1, the forced-stop line); each time the window goes away.
# Usage: app_window_signals_test.sh PROGRAM [NAME]   (NAME: ocrat or ocr98, the window's title)
set -eu
. "$(dirname "$0")/support/window.sh"
bin=$1
name=${2:-ocrat}
for tool in Xvfb xdotool; do
    command -v $tool >/dev/null 2>&1 || { echo "$tool is not installed"; exit 77; }
done
dir=$(mktemp -d)
xpid=
pid=
cleanup() {
    signal KILL "$pid"
    x_stop
    rm -rf "$dir"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP PIPE
ln -s "$bin" "$dir/ocrat"
# listed NAME: a window whose title begins with NAME is on the screen.
listed() { [ -n "$(windows --name "^$1")" ]; }
fail=0
for sig in TERM HUP INT; do
    x_start 1280x1024x24
    (cd "$dir" && exec env TALM_SCALE=1 ./ocrat >out 2>err) &
    pid=$!
    [ -n "$(window_of "Talm $name")" ] || { echo "SIG$sig: no window"; fail=1; }
    signal $sig "$pid"
    status=0
    wait "$pid" || status=$?
    pid=
    window=gone
    if listed "Talm $name"; then window=left; fi
    x_stop
    want=0
    [ $sig != INT ] || want=1
    [ "$status" = $want ] || { echo "SIG$sig: status $status, want $want"; fail=1; }
    [ $window = gone ] || { echo "SIG$sig: the window stayed"; fail=1; }
    if [ $sig = INT ]; then
        grep -q "User Break" "$dir/out" || { echo "SIGINT: no User Break line"; fail=1; }
    else
        grep -qx "Character recognition workbench closed." "$dir/out" || { echo "SIG$sig: no banner"; fail=1; }
        # Nothing was taught: nothing is said of keeping it.
        grep -q "kept" "$dir/out" && { echo "SIG$sig: keeping named with nothing taught"; fail=1; }
    fi
    [ $fail = 0 ] || { echo "--- stdout"; cat "$dir/out"; echo "--- stderr"; cat "$dir/err"; break; }
done
exit $fail
