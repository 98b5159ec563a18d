#!/bin/sh
# A deliverable in its real window on a virtual X screen of 1920 by 1080,
# driven with xdotool as a person would, and looked at in screenshots of the
# X screen:
#  1. a click takes the mouse; relative motion (mickeys, at the driver's
#     speed) drags the wide board down by its title bar, raises "TAL1", draws
#     a stroke and presses "Match": the screen shows the moved board, the
#     stroke's ink and "Unknown..." in the picture's exact colours, sharp at
#     the scale that fits; a middle click gives the mouse back over the
#     machine's pointer, a click takes it again where it was, "Exit" ends
#     the program (status 0, its banner);
#  2. a character taught, then the close button: it is in the data file;
#  3. the same with SIGTERM, in seamless mode, in the middle of a board's drag
#     (the button is let go first), with a TALM_SCALE too large for the
#     desktop (lowered, with one line on standard error);
#  4. a data file that cannot be written: the message box's bells reach the
#     speaker, and with no sound device nothing reaches the terminal;
#  5. the same with SDL's disk audio driver as the sound device: the tones
#     written have the pitch and length the machine asked for;
#  6. Ctrl-C typed into the window: the break (status 1, nothing saved);
#  7. the display goes away under the program: it ends, saving, at once.
# Each step waits for what the program has read (its recording: TALM_RECORD)
# or shows, and the pointer is where the driver's arithmetic below puts it.
# Usage: app_window_test.sh PROGRAM SHOT_CHECK TONE_CHECK X_CLOSE
set -eu
. "$(dirname "$0")/support/window.sh"
absolute() { echo "$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"; }
prog=$(absolute "$1")
check=$(absolute "$2")
tones=$(absolute "$3")
xclose=$(absolute "$4")
for tool in Xvfb xdotool xwd; do
    command -v $tool >/dev/null 2>&1 || { echo "$tool is not installed"; exit 77; }
done
name=$(basename "$prog")
# Where things are, in picture pixels, on each deliverable.
# Both have the boards in the same places; the environment sets the driver's
# speed to 6 mickeys per 8 pixels. FIT is the scale at which the window fits
# the 1920 by 1080 screen, BELL the message box's bell.
TITLE="320 58" BOTTOM="320 278" TAL1="430 210" FROM="240 100" TO="300 100" DOWN_TO="270 160"
MATCH="385 98" REGIST="385 118" OK="385 98" EXIT="385 158" STR1="220 200"
MOVED="at 5 273 7 at 205 54 9"   # the wide board's title below, TAL1's on top
RATE=6
case $name in
ocrat) W=640 H=480 FIT=2 BELL="896 Hz 125 ms" ;;
ocr98) W=1024 H=768 FIT=1 BELL="2000 Hz 50 ms" ;;
*)
    echo "no window scenario for $name"
    exit 77
    ;;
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
bad() {
    echo "$*"
    fail=1
}
# Standard error without the program's own screen control sequences: what
# else reached the terminal.
foreign() { sed 's/\x1b\[[0-9;]*[A-Za-z]//g' "$1" | grep -v '^$'; }

# Starts the program in a fresh folder of its own ($run) and finds its window.
start() {
    run=$dir/$1
    shift
    mkdir -p "$run"
    ln -s "$prog" "$run/$name"
    (cd "$run" && exec env TALM_LOG="$run/log" TALM_RECORD="$run/rec" "$@" "./$name" >"$run/out" 2>"$run/err") &
    pid=$!
    wid=$(window_of "Talm $name")
    if [ -z "$wid" ]; then
        echo "$run: no window"
        for f in out err; do echo "$f:"; cat "$run/$f"; done
        echo "the X server's standard error:"
        x_said
        exit 1
    fi
    # Mapped first, then given the picture's size at its scale.
    wait_for 10 sized || bad "$run: window ${WW}x$WH, not the picture's size at a scale"
}
# sized: the window has the picture's size at a whole scale; sets WX, WY,
# WW, WH and S.
sized() {
    set -- $(xdotool getwindowgeometry "$wid" | tr -c '0-9\n' ' ' | tr '\n' ' ')
    WX=$2 WY=$3 WW=$5 WH=$6
    S=$((WW / W))
    [ $S -ge 1 ] && [ $WW = $((W * S)) ] && [ $WH = $((H * S)) ]
}

# Waits for the program's end; its status in $status.
finish() {
    wait_for 10 ended "$pid" || bad "$run: the program did not end"
    signal KILL "$pid"
    status=0
    wait "$pid" || status=$?
    pid=
}

# What the program has read, from its recording: the pointer (X Y) and how
# many times a button went down or up, or a key came.
pointer() { grep '^move ' "$run/rec" | tail -n 1 | cut -d' ' -f2-; }
count() { grep -c "^$1\$" "$run/rec" || :; }
pointer_is() { [ "$(pointer)" = "$1 $2" ]; }
more() { [ "$(count "$1")" -gt "$2" ]; }
# read_as EVENT: waits until the program has read one more EVENT ("down
# left", "up left", "key T") than it had when it was last asked about it.
read_from() { before=$(count "$1"); }
read_as() { wait_for 10 more "$1" "$before" || bad "$run: the program never read $1"; }
# at_model: waits until the program has read the pointer where the model
# below says it is.
at_model() { wait_for 10 pointer_is $cx $cy || bad "$run: the pointer at $(pointer), want $cx $cy"; }

# The host pointer onto picture pixel (X, Y), then a click there takes the
# mouse with the pointer at (X, Y).
take_at() {
    read_from "# mouse taken"
    xdotool mousemove $((WX + $1 * S + S / 2)) $((WY + $2 * S + S / 2)) click 1
    cx=$1 cy=$2 ax=0 ay=0
    counted
    read_as "# mouse taken"
    at_model
}
# The window counts the host's motion afresh each time it takes the mouse.
counted() { hx=0 hy=0 mx=0 my=0; }

# The machine's pointer to (X, Y) by relative host motion of at most 3 host
# pixels a step, followed as the window turns host pixels into mickeys
# (host pixels over the scale are program pixels, at 6 mickeys per 8 pixels,
# the nearest count) and the driver turns mickeys into pixels. At 6 mickeys
# per 8 pixels one pixel in four cannot be reached: the pointer then stops
# one short. SDL takes a raw motion like the one before it in the same
# millisecond for a copy and drops it, so no step repeats the one before (a
# slow machine can put many in one millisecond): the size alternates, and a
# step that would repeat is made smaller or waits.
clamp() { [ $1 -gt $cap ] && echo $cap || { [ $1 -lt -$cap ] && echo -$cap || echo $1; }; }
less() { [ $1 -gt 1 ] && echo $(($1 - 1)) || { [ $1 -lt -1 ] && echo $(($1 + 1)) || echo $1; }; }
# mickeys HOST_TOTAL: the mickeys the window has reported for it in all.
mickeys() {
    p=$(($1 / S))
    if [ $p -lt 0 ]; then echo $((-((-6 * p + 4) / 8))); else echo $(((6 * p + 4) / 8)); fi
}
# axis C A H SENT D: the pointer, the driver's remainder, the host total and
# the mickeys reported after D more host pixels, as "C A H SENT".
axis() {
    h=$(($3 + $5))
    m=$(mickeys $h)
    a=$(($2 + (m - $4) * 8))
    p=$((a / RATE))
    echo $(($1 + p)) $((a - p * RATE)) $h $m
}
# near A B: within a pixel; closer TARGET OLD NEW: NEW is nearer TARGET.
near() { [ $((($1 - $2) * ($1 - $2))) -le 1 ]; }
closer() { [ $((($1 - $3) * ($1 - $3))) -lt $((($1 - $2) * ($1 - $2))) ]; }
to() {
    moves=""
    n=0
    lx=0 ly=0 cap=3
    while { [ $cx != $1 ] || [ $cy != $2 ]; } && [ $n -lt 600 ]; do
        dx=$(clamp $((($1 - cx) * S)))
        dy=$(clamp $((($2 - cy) * S)))
        cap=$((5 - cap))
        if [ $dx = $lx ] && [ $dy = $ly ]; then
            dx=$(less $dx)
            [ $dx = $lx ] && dy=$(less $dy)
            [ $dx = $lx ] && [ $dy = $ly ] && moves="$moves sleep 0.02"
        fi
        set -- $1 $2 $(axis $cx $ax $hx $mx $dx) $(axis $cy $ay $hy $my $dy)
        # One short of a pixel the rate cannot reach, a step closer on
        # neither axis: the pointer stays there.
        if near $1 $cx && near $2 $cy && ! closer $1 $cx $3 && ! closer $2 $cy $7; then
            set -- $1 $2
            break
        fi
        cx=$3 ax=$4 hx=$5 mx=$6 cy=$7 ay=$8 hy=$9 my=${10}
        set -- $1 $2
        lx=$dx ly=$dy
        moves="$moves mousemove_relative -- $dx $dy sleep 0.005"
        n=$((n + 1))
    done
    [ -z "$moves" ] || xdotool $moves
    at_model
}
click() { read_from "up left"; xdotool click 1; read_as "up left"; }
press() { to $1 $2; click; }
drag() {
    to $1 $2
    read_from "down left"
    xdotool mousedown 1
    read_as "down left"
    sx=$cx sy=$cy
    to $3 $4
    read_from "up left"
    xdotool mouseup 1
    read_as "up left"
}
key() { read_from "key $1"; xdotool type "$1"; read_as "key $1"; }
shot() { xwd -root -silent >"$dir/shot.xwd"; }
shows() { shot && "$check" "$dir/shot.xwd" "$dir/colours/colours.png" $WX $WY $S "$@" >/dev/null 2>&1; }
# look CHECK...: waits for the screen to show it (the program draws after it
# has read the click); if it never does, what is wrong with the last one.
look() {
    wait_for 10 shows "$@" ||
        "$check" "$dir/shot.xwd" "$dir/colours/colours.png" $WX $WY $S "$@" ||
        bad "$run: the screen is not as it should be"
}
title_is() { [ "$(xdotool getwindowname "$wid")" = "$1" ]; }
# titled TEXT: waits for the window's title to read TEXT.
titled() { wait_for 10 title_is "$1" || bad "$run: title $(xdotool getwindowname "$wid"), want $1"; }

# Draws a T on "TAL1" (uncovered) and teaches it: "Regist", the letter, "Ok".
teach_t() {
    set -- $FROM $TO
    drag $1 $2 $3 $4
    drag $((($1 + $3) / 2)) $2 $(echo $DOWN_TO)
    press $REGIST
    key T
    press $OK
}

# The machine's own colours, from a snapshot of its replay.
mkdir -p "$dir/colours"
echo "snap colours.png" >"$dir/colours/snap.talm"
(cd "$dir/colours" && TALM_SCRIPT=snap.talm "$prog" >/dev/null 2>&1)
[ -s "$dir/colours/colours.png" ] || { echo "no snapshot from the replay"; exit 1; }

x_start 1920x1080x24

# 1. Take the mouse, drag, raise, draw, match, give back, take again, exit.
start look
[ "$WW.$WH" = "$((W * FIT)).$((H * FIT))" ] || bad "look: window ${WW}x$WH, want the scale that fits: $((W * FIT))x$((H * FIT))"
take_at $TITLE
drag $TITLE $BOTTOM
press $TAL1
set -- $FROM $TO
drag $1 $2 $3 $4
stroke="$sx $sy $cx $cy"
press $MATCH
look $MOVED ink $stroke text $STR1 "Unknown..."
titled "Talm $name - Ctrl+Alt or middle click gives the mouse back"
xdotool click 2
titled "Talm $name - click to take the mouse"
# Given back over the machine's pointer: a click there takes it at the same
# pixel (this presses "Match" again), and the way to "Exit" is as before.
click
counted
at_model
press $EXIT
finish
[ "$status" = 0 ] || bad "look: status $status, want 0"
grep -q "closed." "$run/out" || bad "look: no banner on standard output"
[ ! -e "$run/chrdata.tal" ] || bad "look: nothing was taught, yet a data file was written"
[ "$(tr '\n' '|' <"$run/log")" = "mouse taken|mouse given back|mouse taken|" ] ||
    bad "look: log: $(tr '\n' '|' <"$run/log")"
[ -z "$(foreign "$run/err")" ] || bad "look: standard error: $(foreign "$run/err")"

# 2. Teach a character, then the close button.
start close
take_at $TITLE
drag $TITLE $BOTTOM
press $TAL1
teach_t
"$xclose" "$wid"
finish
[ "$status" = 0 ] || bad "close: status $status, want 0"
grep -q "^T	" "$run/chrdata.tal" 2>/dev/null || bad "close: the taught T is not in the data file"
grep -q "^close$" "$run/log" || bad "close: no close in the log"

# 3. The same in seamless mode with SIGTERM, at a scale too large.
start term TALM_MOUSE_CAPTURE=seamless TALM_SCALE=$((FIT + 1))
[ "$S" = $FIT ] || bad "term: scale $S, want $((FIT + 1)) lowered to $FIT"
[ "$(foreign "$run/err" | wc -l)" = 1 ] && grep -q "TALM_SCALE=$((FIT + 1)) .*scale $FIT" "$run/err" ||
    bad "term: standard error: $(cat "$run/err")"
# Seamless: the host pointer onto picture pixel (X, Y) puts the machine's there.
put() {
    xdotool mousemove $((WX + $1 * S + S / 2)) $((WY + $2 * S + S / 2))
    cx=$1 cy=$2
    at_model
}
put_drag() {
    put $1 $2
    read_from "down left"
    xdotool mousedown 1
    read_as "down left"
    x=$1 y=$2
    while [ $x != $3 ] || [ $y != $4 ]; do
        x=$((x + (x < $3 ? 4 : x > $3 ? -4 : 0)))
        [ $(((x - $3) * (x - $1))) -le 0 ] || x=$3
        y=$((y + (y < $4 ? 4 : y > $4 ? -4 : 0)))
        [ $(((y - $4) * (y - $2))) -le 0 ] || y=$4
        put $x $y
    done
    read_from "up left"
    xdotool mouseup 1
    read_as "up left"
}
put_press() { put $1 $2; click; }
put_drag $TITLE $BOTTOM
put_press $TAL1
set -- $FROM $TO
put_drag $1 $2 $3 $4
put_drag $((($1 + $3) / 2)) $2 $(echo $DOWN_TO)
put_press $REGIST
key T
put_press $OK
# SIGTERM while "TAL1" is being dragged by its title bar: the machine lets
# the button go, the drag ends and the run ends as "Exit" does.
put 320 58
read_from "down left"
xdotool mousedown 1
read_as "down left"
put 330 62
signal TERM "$pid"
finish
xdotool mouseup 1
[ "$status" = 0 ] || bad "term: status $status, want 0"
grep -q "^T	" "$run/chrdata.tal" 2>/dev/null || bad "term: the taught T is not in the data file"

# 4. The data file cannot be written: the bells, and no sound device.
mkdir -p "$dir/bells/chrdata.tal"
start bells
take_at $TITLE
drag $TITLE $BOTTOM
press $TAL1
teach_t
press $EXIT
finish
[ "$status" = 0 ] || bad "bells: status $status, want 0"
[ "$(grep -c "^beep $BELL$" "$run/log")" = 2 ] || bad "bells: log: $(cat "$run/log")"
[ "$(grep -c "sound device" "$run/log")" -le 1 ] || bad "bells: no sound device noted more than once"
[ -z "$(foreign "$run/err")" ] || bad "bells: standard error: $(foreign "$run/err")"

# 5. The same, heard through a sound device that writes to a file.
mkdir -p "$dir/speaker/chrdata.tal"
start speaker SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$dir/speaker/sound"
take_at $TITLE
drag $TITLE $BOTTOM
press $TAL1
teach_t
press $EXIT
finish
[ "$status" = 0 ] || bad "speaker: status $status, want 0"
! grep -q "sound device" "$run/log" || bad "speaker: log: $(cat "$run/log")"
[ "$(grep "^beep" "$run/log" | tr '\n' '|')" = "beep $BELL|beep $BELL|" ] || bad "speaker: log: $(cat "$run/log")"
# Two tones of the bell's length, at its pitch within 1 % (the samples
# come 22050 times a second).
set -- $BELL
heard=$("$tones" "$run/sound" 22050) || heard="(none: $heard)"
echo "$heard" | awk -v hz=$1 -v ms=$3 '$1 == ms && $3 >= hz * 0.99 && $3 <= hz * 1.01 { n++ } END { exit n != 2 || NR != 2 }' ||
    bad "speaker: heard $(echo "$heard" | tr '\n' '|') want two tones of $3 ms at $1 Hz"

# 6. Ctrl-C typed into the window.
start break
take_at $TITLE
xdotool key ctrl+c
finish
[ "$status" = 1 ] || bad "break: status $status, want 1"
[ "$(tr '\n' '|' <"$run/log")" = "mouse taken|break|" ] || bad "break: log: $(tr '\n' '|' <"$run/log")"
[ ! -e "$run/chrdata.tal" ] || bad "break: a data file was written"

# 7. The display goes away.
start gone
take_at $TITLE
drag $TITLE $BOTTOM
press $TAL1
teach_t
x_stop
finish
[ "$status" = 0 ] || bad "gone: status $status, want 0"
[ "$(foreign "$run/err" | wc -l)" = 1 ] || bad "gone: standard error: $(foreign "$run/err")"
grep -q "^T	" "$run/chrdata.tal" 2>/dev/null || bad "gone: the taught T is not in the data file"

[ $fail = 0 ] || for r in "$dir"/*/; do
    echo "--- $r"
    for f in out err log; do
        if [ -s "$r/$f" ]; then echo "$f:"; cat "$r/$f"; fi
    done
done
exit $fail
