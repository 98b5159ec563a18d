#!/bin/sh
# The window path: echo_events under a virtual X display opens its window at
# scale 1, takes typed keys and a click through it (the click takes the mouse,
# Ctrl+Alt gives it back) and ends through the break on a real SIGINT:
# status 1, "break" in the machine's log.
# Usage: window_test.sh ECHO_EVENTS
bin=$1
for tool in xvfb-run xdotool; do
    command -v $tool >/dev/null 2>&1 || { echo "$tool is not installed"; exit 77; }
done
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
TALM_LOG="$dir/log" TALM_SCALE=1 xvfb-run -a -s "-screen 0 1024x768x24" sh -c '
    "$1" >"$2/out" 2>"$2/err" &
    pid=$!
    i=0
    while [ ! -s "$2/out" ] && [ $i -lt 400 ] && kill -0 $pid 2>/dev/null; do sleep 0.05; i=$((i + 1)); done
    wid=$(xdotool search --sync --name "^Talm ocrat" | head -n 1)
    # The window is centred on the 1024x768 screen: its pixel (100, 50).
    xdotool mousemove 292 194
    sleep 0.2
    xdotool type --delay 50 x
    xdotool key F5
    sleep 0.2
    xdotool mousedown 1
    sleep 0.2
    xdotool mouseup 1
    sleep 0.2
    xdotool key ctrl+alt
    sleep 0.3
    # Given back while the button is held: letting go still reaches the program.
    xdotool mousedown 1
    sleep 0.2
    xdotool key ctrl+alt
    sleep 0.2
    xdotool mouseup 1
    sleep 0.3
    xdotool getwindowname "$wid" >"$2/title"
    kill -INT $pid
    wait $pid
    echo $? >"$2/status"
' sh "$bin" "$dir"
fail=0
expect() {
    [ "$2" = "$3" ] || { printf '%s:\n got: %s\nwant: %s\n' "$1" "$2" "$3"; fail=1; }
}
expect status "$(cat "$dir/status" 2>/dev/null)" 1
expect events "$(tr '\n' '|' <"$dir/out")" \
    "-5 0 0 320 240|120 0 0 320 240|28 0 0 320 240|69 0 0 320 240|-5 0 0 100 50|-1 1 0 100 50|-2 0 0 100 50|-1 1 0 100 50|-2 0 0 100 50|"
expect log "$(tr '\n' '|' <"$dir/log" 2>/dev/null)" "mouse taken|mouse given back|mouse taken|mouse given back|break|"
expect title "$(cat "$dir/title" 2>/dev/null)" "Talm ocrat - click to take the mouse"
[ $fail = 0 ] || { echo "--- stderr"; cat "$dir/err"; }
exit $fail
