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
# distance between what the program read of the L and the hand's path. Usage: follow_test.sh PROGRAM SCALE ms|nec
bin=$1
S=$2
dialect=$3
for tool in Xvfb xdotool; do
    command -v $tool >/dev/null 2>&1 || { echo "$tool is not installed"; exit 77; }
done
name=$(basename "$bin")
dir=$(mktemp -d)
xpid=
pid=
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null
    [ -n "$xpid" ] && kill "$xpid" 2>/dev/null
    rm -rf "$dir"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP PIPE
fail=0
bad() { echo "$name $dialect scale $S: $*"; fail=1; }

: >"$dir/display"
Xvfb -displayfd 3 -screen 0 2200x1700x24 -nolisten tcp 3>"$dir/display" 2>/dev/null &
xpid=$!
i=0
while [ ! -s "$dir/display" ] && [ $i -lt 100 ]; do sleep 0.05; i=$((i + 1)); done
DISPLAY=:$(cat "$dir/display")
export DISPLAY

ln -s "$bin" "$dir/$name"
(cd "$dir" && exec env TALM_SCALE=$S TALM_MOUSE=$dialect TALM_RECORD="$dir/rec.talm" "./$name" >out 2>err) &
pid=$!
wid=$(timeout 20 xdotool search --sync --name "^Talm $name" | head -n 1)
[ -n "$wid" ] || { echo "no window"; cat "$dir/err"; exit 1; }
sleep 0.3
set -- $(xdotool getwindowgeometry "$wid" | tr -c '0-9\n' ' ' | tr '\n' ' ')
WX=$2 WY=$3

# The pointer where the program last read it.
at() { sleep 0.5; grep '^move ' "$dir/rec.talm" | tail -n 1 | cut -d' ' -f2-; }
# The host pointer onto picture pixel (X, Y) and a click there.
click_at() { xdotool mousemove $((WX + $1 * S + S / 2)) $((WY + $2 * S + S / 2)) click 1; sleep 0.3; }
# N host moves of (DX, DY) pixels, far enough apart in time that SDL never
# takes one for a copy of the one before (it drops a raw motion like the one
# before it within the same millisecond), even on a loaded machine.
moves() {
    steps=""
    i=0
    while [ $i -lt $1 ]; do steps="$steps mousemove_relative -- $2 $3 sleep 0.02"; i=$((i + 1)); done
    xdotool $steps
}
expect() { [ "$2" = "$3" ] || bad "$1: the pointer at $2, want $3"; }

# The wide board's title: the click takes the mouse there.
click_at 320 58
expect "the click" "$(at)" "320 58"
moves 74 1 0
expect "74 one-pixel moves" "$(at)" "$((320 + 74 / S)) 58"
moves 1 -100 100
expect "100 left, 100 down" "$(at)" "$((320 + 74 / S - 100 / S)) $((58 + 100 / S))"

# A hand path of 1000 host pixels: 500 down and right, 500 up and right.
set -- $(at)
x0=$1 y0=$2
moves 50 6 8
moves 50 6 -8
set -- $(at)
ex=$(($1 - x0 - 600 / S)) ey=$(($2 - y0))
echo "$name $dialect scale $S: after a 1000-pixel hand path the pointer is $ex, $ey program pixels off"
for d in $ex $ey; do [ $d -le 1 ] && [ $d -ge -1 ] || bad "after a 1000-pixel hand path the pointer is $ex, $ey off"; done

# The wide board dragged down out of the way (its title by 220 pixels), then
# "TAL1" raised by a click; an L drawn on it from (240, 95): 60 down, 40 right.
xdotool click 2
sleep 0.2
xdotool mousemove $((WX + 320 * S)) $((WY + 58 * S)) mousedown 1
sleep 0.2
moves 55 0 $((4 * S))
xdotool mouseup 1
sleep 0.2
xdotool click 2
click_at 430 210
xdotool click 2
click_at 240 95
from=$(wc -l <"$dir/rec.talm")
xdotool mousedown 1
sleep 0.1
moves 30 0 $((2 * S))
moves 20 $((2 * S)) 0
xdotool mouseup 1
sleep 0.4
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
xdotool click 2
click_at 100 5
xdotool click 2
click_at 110 108
xdotool click 2
click_at 110 108
# From "Up", 100 by 100 host pixels: 6 over 4 times 100 / scale.
p=$((100 / S))
m=$(((6 * p + 4) / 8))
moves 1 100 100
set -- $(at)
# What the driver makes of those mickeys at its new rate, within the pixel
# its remainder from before may add.
for d in $(($1 - 110 - m * 8 / 4)) $(($2 - 108 - m * 8 / 4)); do
    [ $d -le 1 ] && [ $d -ge -1 ] || bad "100 by 100 host pixels after Up twice: the pointer at $1 $2, want $((110 + m * 2)) $((108 + m * 2)) within a pixel"
done
echo "$name $dialect scale $S: 100 by 100 host pixels after Up twice moved the pointer $(($1 - 110)) $(($2 - 108))"

xdotool click 2
kill -TERM $pid
wait $pid
pid=
exit $fail
