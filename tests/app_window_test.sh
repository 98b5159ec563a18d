#!/bin/sh
# ocrat in a real window under a virtual X display: the pointer follows the
# host pointer (seamless), a stroke is drawn on the wide board, "Match" reads
# it (with nothing taught the line holds no character), and "Exit" ends the
# program with status 0 and its banner.
# Usage: app_window_test.sh OCRAT
bin=$1
for tool in xvfb-run xdotool; do
    command -v $tool >/dev/null 2>&1 || { echo "$tool is not installed"; exit 77; }
done
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
ln -s "$bin" "$dir/ocrat"
TALM_SCALE=1 TALM_MOUSE_CAPTURE=seamless xvfb-run -a -s "-screen 0 1024x768x24" sh -c '
    cd "$1"
    ./ocrat >out 2>err &
    pid=$!
    xdotool search --sync --name "^Talm ocrat" >/dev/null
    sleep 0.5
    # The window is centred on the 1024x768 screen: picture (x, y) is (x + 192, y + 144).
    xdotool mousemove 292 244 mousedown 1
    for y in 254 264 274 284 294; do xdotool mousemove 292 $y; sleep 0.05; done
    xdotool mouseup 1
    sleep 0.2
    xdotool mousemove 727 342 click 1
    sleep 0.3
    xdotool mousemove 727 382 click 1
    i=0
    while kill -0 $pid 2>/dev/null && [ $i -lt 200 ]; do sleep 0.05; i=$((i + 1)); done
    kill -INT $pid 2>/dev/null
    wait $pid
    echo $? >status
' sh "$dir"
fail=0
[ "$(cat "$dir/status" 2>/dev/null)" = 0 ] || { echo "status: $(cat "$dir/status" 2>/dev/null), want 0"; fail=1; }
grep -q "closed." "$dir/out" || { echo "no banner on standard output"; fail=1; }
[ ! -e "$dir/chrdata.tal" ] || { echo "nothing was taught, yet a data file was written"; fail=1; }
[ $fail = 0 ] || { echo "--- stdout"; cat "$dir/out"; echo "--- stderr"; cat "$dir/err"; }
exit $fail
