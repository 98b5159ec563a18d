#!/bin/sh
# The window path: echo_events under a virtual X display opens its window at
# scale 1, takes typed keys and a click through it (the click takes the mouse,
# Ctrl+Alt gives it back) and ends through the break on a real SIGINT:
# status 1, "break" in the machine's log. Each step waits for the lines it
# makes (events on standard output, the log's) before the next.
# Usage: window_test.sh ECHO_EVENTS
set -eu
. "$(dirname "$0")/../support/window.sh"
bin=$1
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
fail=0
expect() {
    [ "$2" = "$3" ] || { printf '%s:\n got: %s\nwant: %s\n' "$1" "$2" "$3"; fail=1; }
}
lines() { [ "$(wc -l <"$1" 2>/dev/null || echo 0)" -ge "$2" ]; }
# step FILE N: waits for FILE to have N lines.
step() { wait_for 10 lines "$1" "$2" || { echo "$1: $(cat "$1" 2>/dev/null | tr '\n' '|') never reached $2 lines"; fail=1; }; }

x_start 1024x768x24
: >"$dir/log"
TALM_LOG="$dir/log" TALM_SCALE=1 "$bin" >"$dir/out" 2>"$dir/err" &
pid=$!
wid=$(window_of "Talm ocrat")
[ -n "$wid" ] || { echo "no window"; cat "$dir/err"; exit 1; }
step "$dir/out" 1
# The window is centred on the 1024x768 screen: its pixel (100, 50).
xdotool mousemove 292 194
xdotool type x
xdotool key F5
step "$dir/out" 4
xdotool mousedown 1
step "$dir/out" 6
xdotool mouseup 1
step "$dir/out" 7
xdotool key ctrl+alt
step "$dir/log" 2
# Given back while the button is held: letting go still reaches the program.
xdotool mousedown 1
step "$dir/out" 8
xdotool key ctrl+alt
step "$dir/log" 4
xdotool mouseup 1
step "$dir/out" 9
title_is() { [ "$(xdotool getwindowname "$wid")" = "$1" ]; }
wait_for 10 title_is "Talm ocrat - click to take the mouse" || :
title=$(xdotool getwindowname "$wid")
signal INT "$pid"
status=0
wait "$pid" || status=$?
pid=
expect status "$status" 1
expect events "$(tr '\n' '|' <"$dir/out")" \
    "-5 0 0 320 240|120 0 0 320 240|28 0 0 320 240|69 0 0 320 240|-5 0 0 100 50|-1 1 0 100 50|-2 0 0 100 50|-1 1 0 100 50|-2 0 0 100 50|"
expect log "$(tr '\n' '|' <"$dir/log")" "mouse taken|mouse given back|mouse taken|mouse given back|break|"
expect title "$title" "Talm ocrat - click to take the mouse"
[ $fail = 0 ] || { echo "--- stderr"; cat "$dir/err"; }
exit $fail
