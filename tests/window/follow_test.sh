#!/bin/sh
# The pointer follows the hand: ocrat or ocr98 in its real window on a virtual
# X screen, mouse taken by a click (the default), with the driver dialect
# given. What the program saw is read from its recording (TALM_RECORD writes
# the pointer where the program read it):
#  - the click puts the pointer under the host pointer;
#  - 100 host pixels right and 100 down move it 100 / scale each way;
#  - 74 one-pixel host moves move it exactly 37 at scale 2 (74 at scale 1);
#  - an "L" drawn on "TAL1" is read along the host path, within one pixel;
#  - after "Up" twice on System Setting (6 mickeys per 8 pixels to 4) the
#    same 100 by 100 moves it further by the gauge's rate, 6 over 4.
# Prints the pointer's error after a 1000-pixel hand path and the worst
# distance between what the program read of the L and the hand's path.
# Each step waits, within a bound, for the recording to show what it asked.
# Usage: follow_test.sh PROGRAM SCALE ms|nec
set -eu
. "$(dirname "$0")/../support/window.sh"
bin=$1
S=$2
dialect=$3
for tool in Xvfb xdotool; do
    command -v $tool >/dev/null 2>&1 || { echo "$tool is not installed"; exit 77; }
done
name=$(basename "$bin")
case $name in
ocr98) W=1024 ;;
*) W=640 ;;
esac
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
bad() { echo "$name $dialect scale $S: $*"; fail=1; }

x_start 2200x1700x24

ln -s "$bin" "$dir/$name"
(cd "$dir" && exec env TALM_SCALE=$S TALM_MOUSE=$dialect TALM_RECORD="$dir/rec.talm" "./$name" >out 2>err) &
pid=$!
wid=$(window_of "Talm $name")
[ -n "$wid" ] || { echo "no window"; cat "$dir/err"; exit 1; }
# Mapped first, then given the picture's width at the scale.
sized() {
    set -- $(xdotool getwindowgeometry "$wid" | tr -c '0-9\n' ' ' | tr '\n' ' ')
    WX=$2 WY=$3
    [ "$5" = $((W * S)) ]
}
wait_for 10 sized || { echo "the window never had the picture's width at scale $S"; exit 1; }

# The pointer where the program last read it, and how many times it has
# read EVENT (a line of its recording: "up left", "# mouse taken").
at() { grep '^move ' "$dir/rec.talm" | tail -n 1 | cut -d' ' -f2-; }
count() { grep -c "^$1\$" "$dir/rec.talm" || :; }
more() { [ "$(count "$1")" -gt "$2" ]; }
# xdo EVENT XDOTOOL-ARGS...: xdotool, then a wait for the program to read
# one more EVENT.
xdo() {
    _event=$1
    shift
    _before=$(count "$_event")
    xdotool "$@"
    wait_for 10 more "$_event" "$_before" || bad "the program never read $_event"
}
# near X Y: the pointer read within a pixel of (X, Y) on each axis.
near() {
    set -- "$1" "$2" $(at)
    [ $# = 4 ] && [ $(($3 - $1)) -le 1 ] && [ $(($3 - $1)) -ge -1 ] && [ $(($4 - $2)) -le 1 ] && [ $(($4 - $2)) -ge -1 ]
}
is_at() { [ "$(at)" = "$1" ]; }
# The host pointer onto picture pixel (X, Y) and a click there, which takes
# the mouse (given back before) there.
click_at() {
    xdo "# mouse taken" mousemove $((WX + $1 * S + S / 2)) $((WY + $2 * S + S / 2)) click 1
    wait_for 10 is_at "$1 $2" || bad "the click at $1 $2: the pointer at $(at)"
}
give_back() { xdo "# mouse given back" click 2; }
# N host moves of (DX, DY) pixels, far enough apart in time that SDL never
# takes one for a copy of the one before (it drops a raw motion like the one
# before it within the same millisecond), even on a loaded machine.
moves() {
    steps=""
    i=0
    while [ $i -lt $1 ]; do steps="$steps mousemove_relative -- $2 $3 sleep 0.02"; i=$((i + 1)); done
    xdotool $steps
}
# expect WHAT X Y: waits for the program to read the pointer at (X, Y).
expect() { wait_for 10 is_at "$2 $3" || bad "$1: the pointer at $(at), want $2 $3"; }

# The wide board's title: the click takes the mouse there.
click_at 320 58
moves 74 1 0
expect "74 one-pixel moves" $((320 + 74 / S)) 58
moves 1 -100 100
expect "100 left, 100 down" $((320 + 74 / S - 100 / S)) $((58 + 100 / S))

# A hand path of 1000 host pixels: 500 down and right, 500 up and right.
set -- $(at)
x0=$1 y0=$2
moves 50 6 8
moves 50 6 -8
# The hand only moves right: the pointer comes within a pixel of the end
# with the path's last steps alone.
wait_for 10 near $((x0 + 600 / S)) $y0 || :
set -- $(at)
ex=$(($1 - x0 - 600 / S)) ey=$(($2 - y0))
echo "$name $dialect scale $S: after a 1000-pixel hand path the pointer is $ex, $ey program pixels off"
for d in $ex $ey; do [ $d -le 1 ] && [ $d -ge -1 ] || bad "after a 1000-pixel hand path the pointer is $ex, $ey off"; done

# The wide board dragged down out of the way (its title by 220 pixels), then
# "TAL1" raised by a click; an L drawn on it from (240, 95): 60 down, 40 right.
give_back
xdo "# mouse taken" mousemove $((WX + 320 * S + S / 2)) $((WY + 58 * S + S / 2)) mousedown 1
moves 55 0 $((4 * S))
# (within the pixel the driver's remainder from before may take off)
wait_for 10 near 320 278 || bad "the wide board's title dragged: the pointer at $(at), want 320 278 within a pixel"
xdo "up left" mouseup 1
give_back
click_at 430 210
give_back
click_at 240 95
from=$(wc -l <"$dir/rec.talm")
xdo "down left" mousedown 1
moves 30 0 $((2 * S))
moves 20 $((2 * S)) 0
wait_for 10 near 280 155 || :
xdo "up left" mouseup 1
# Each point read from the press to the release, against the hand's path:
# down from (240, 95) to (240, 155), then right to (280, 155).
worst=$(tail -n +$((from + 1)) "$dir/rec.talm" | awk '
    function abs(v) { return v < 0 ? -v : v }
    function max(a, b) { return a > b ? a : b }
    /^up left/ { exit }
    /^move / {
        x = $2; y = $3
        down = max(abs(x - 240), y < 95 ? 95 - y : y > 155 ? y - 155 : 0)
        right = max(abs(y - 155), x < 240 ? 240 - x : x > 280 ? x - 280 : 0)
        d = down < right ? down : right
        if (d > w) w = d
        last = x " " y
    }
    END { print w + 0; print last > "/dev/stderr" }' 2>"$dir/last")
[ "$worst" -le 1 ] || bad "the L was read $worst pixels off the hand's path"
end=$(cat "$dir/last")
set -- $end
[ $((280 - $1)) -le 1 ] && [ $((280 - $1)) -ge -1 ] && [ $((155 - $2)) -le 1 ] && [ $((155 - $2)) -ge -1 ] ||
    bad "the L ends at $end, want 280 155 within a pixel"
echo "$name $dialect scale $S: the L read at most $worst program pixels off the hand's path, ending at $end"

# System Setting: a click raises it (the wide board no longer covers it),
# "Up" twice (the button at (100, 100) on the board, its corner at (0, 0)).
give_back
click_at 100 5
give_back
click_at 110 108
give_back
click_at 110 108
# From "Up", 100 by 100 host pixels: 6 over 4 times 100 / scale.
p=$((100 / S))
m=$(((6 * p + 4) / 8))
moves 1 100 100
wait_for 10 near $((110 + m * 2)) $((108 + m * 2)) || :
set -- $(at)
# What the driver makes of those mickeys at its new rate, within the pixel
# its remainder from before may add.
for d in $(($1 - 110 - m * 8 / 4)) $(($2 - 108 - m * 8 / 4)); do
    [ $d -le 1 ] && [ $d -ge -1 ] || bad "100 by 100 host pixels after Up twice: the pointer at $1 $2, want $((110 + m * 2)) $((108 + m * 2)) within a pixel"
done
echo "$name $dialect scale $S: 100 by 100 host pixels after Up twice moved the pointer $(($1 - 110)) $(($2 - 108))"

give_back
signal TERM "$pid"
status=0
wait "$pid" || status=$?
pid=
[ $status = 0 ] || bad "SIGTERM: status $status, want 0"
exit $fail
