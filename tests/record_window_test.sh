#!/bin/sh
# TALM_RECORD: ocrat in a real window under a virtual X display records what
# a test does with the mouse and keys (a stroke on the wide board, "Match",
# the board dragged and a rub-out); the recording, replayed headless, ends in
# a snapshot identical to the window's own picture, taken with xwd at the
# moment the recording stood at. Both recording modes of the mouse are run.
# Usage: record_window_test.sh OCRAT XWD_SAME
bin=$1
same=$2
for tool in xvfb-run xdotool xwd; do
    command -v $tool >/dev/null 2>&1 || { echo "$tool is not installed"; exit 77; }
done
dir=$(mktemp -d)
[ -n "$TALM_KEEP" ] && echo "kept in $dir" || trap 'rm -rf "$dir"' EXIT
ln -s "$bin" "$dir/ocrat"
TALM_SCALE=1 TALM_MOUSE_CAPTURE=${3:-seamless} TALM_RECORD="$dir/rec.talm" xvfb-run -a -s "-screen 0 1024x768x24" sh -c '
    cd "$1"
    ./ocrat >out 2>err &
    pid=$!
    win=$(xdotool search --sync --name "^Talm ocrat" | head -1)
    sleep 0.5
    # The window is centred on the 1024x768 screen: picture (x, y) is (x + 192, y + 144).
    xdotool mousemove 252 264 mousedown 1
    for p in "262 254" "272 244" "282 254" "292 274" "302 294" "312 284"; do xdotool mousemove $p; sleep 0.03; done
    xdotool mouseup 1
    sleep 0.2
    xdotool type "ab"
    xdotool mousemove 727 342 click 1
    sleep 0.3
    xdotool mousemove 400 270 mousedown 3
    sleep 0.05
    xdotool mousemove 404 272 sleep 0.05 mouseup 3
    sleep 0.2
    # The wide board dragged down by its title bar, 60 pixels.
    xdotool mousemove 500 202 sleep 0.1 mousedown 1 sleep 0.1
    for y in 212 232 262; do xdotool mousemove 500 $y; sleep 0.1; done
    xdotool mouseup 1
    sleep 0.2
    xdotool mousemove 640 500
    sleep 1
    xwd -silent -id $win >win.xwd
    wc -c <rec.talm >length
    xdotool mousemove 727 442 click 1
    i=0
    while kill -0 $pid 2>/dev/null && [ $i -lt 200 ]; do sleep 0.05; i=$((i + 1)); done
    kill -INT $pid 2>/dev/null
    wait $pid
    echo $? >status
' sh "$dir"
fail=0
[ "$(cat "$dir/status" 2>/dev/null)" = 0 ] || { echo "window run: status $(cat "$dir/status" 2>/dev/null), want 0"; fail=1; }
# The recording as it stood when the window was dumped, then a snapshot.
head -c "$(cat "$dir/length")" "$dir/rec.talm" >"$dir/replay.talm"
echo "snap final.png" >>"$dir/replay.talm"
(cd "$dir" && TALM_SCRIPT=replay.talm ./ocrat >rout 2>rerr) || { echo "replay failed"; cat "$dir/rerr"; fail=1; }
"$same" "$dir/win.xwd" "$dir/final.png" || { echo "the replay's last screen is not the window's"; fail=1; }
grep -q "^down left" "$dir/rec.talm" || { echo "no button recorded"; fail=1; }
[ $fail = 0 ] || { echo "--- recording"; cat "$dir/rec.talm"; echo "--- stderr"; cat "$dir/err"; }
exit $fail
