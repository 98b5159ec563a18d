#!/bin/sh
# TALM_RECORD: ocrat or ocr98 in a real window under a virtual X display records what
# a test does with the mouse and keys; the recording, replayed headless, ends
# in a snapshot identical to the window's own picture, dumped with xwd at the
# moment the recording stood at. Seamless: a quick stroke, keys, "Match", a
# rub-out and the wide board dragged down. On click: a click takes the mouse
# and draws a dot, a middle click gives it back (both recorded as comments).
# The window is dumped once the program has read the last of it and its
# picture has stopped changing.
# Usage: record_window_test.sh PROGRAM XWD_SAME (PROGRAM: ocrat or ocr98)
set -eu
. "$(dirname "$0")/support/window.sh"
bin=$1
same=$2
name=$(basename "$bin")
for tool in Xvfb xdotool xwd; do
    command -v $tool >/dev/null 2>&1 || { echo "$tool is not installed"; exit 77; }
done
top=$(mktemp -d)
xpid=
pid=
cleanup() {
    signal KILL "$pid"
    x_stop
    if [ -n "${TALM_KEEP:-}" ]; then echo "kept in $top"; else rm -rf "$top"; fi
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP PIPE

# The window is centred on the screen, 256 pixels wider and higher than the
# picture: picture (x, y) is (x + 128, y + 128). The boards stand at the same
# places on both machines.
case $name in
ocr98) screen=1280x1024x24 ;;
*) screen=896x736x24 ;;
esac
seamless='
    to 60 120; xdotool mousedown 1
    for p in "70 110" "80 100" "90 110" "100 130" "110 150" "120 140"; do to $p; sleep 0.03; done
    xdotool mouseup 1
    sleep 0.2
    xdotool type "ab"
    to 535 198; xdotool click 1
    sleep 0.3
    to 208 126; xdotool mousedown 3
    sleep 0.05
    to 212 128; sleep 0.05; xdotool mouseup 3
    sleep 0.2
    # The wide board dragged down by its title bar, 60 pixels.
    to 308 58; sleep 0.1; xdotool mousedown 1; sleep 0.1
    for y in 68 88 118; do to 308 $y; sleep 0.1; done
    xdotool mouseup 1
    sleep 0.2
    to 448 356
    last="move 448 356"
    exit_at="535 298"'
onclick='
    to 108 136; xdotool click 1
    sleep 0.3
    xdotool click 2
    last="# mouse given back"
    exit_at="535 238"'

to() { xdotool mousemove $(($1 + 128)) $(($2 + 128)); }
read_last() { [ "$(grep -v '^wait ' "$dir/rec.talm" | tail -n 1)" = "$last" ]; }
# settled: two dumps of the window a moment apart are the same, and the
# program read nothing between them; the first stays as win.xwd.
settled() {
    wc -c <"$dir/rec.talm" >"$dir/length"
    xwd -silent -id "$win" >"$dir/win.xwd"
    sleep 0.1
    xwd -silent -id "$win" >"$dir/again.xwd"
    cmp -s "$dir/win.xwd" "$dir/again.xwd" && [ "$(wc -c <"$dir/rec.talm")" = "$(cat "$dir/length")" ]
}

# session NAME MODE ACTIONS
session() {
    dir=$top/$1
    mkdir "$dir"
    ln -s "$bin" "$dir/prog"
    ok=0
    x_start "$screen"
    (cd "$dir" && exec env TALM_SCALE=1 TALM_MOUSE_CAPTURE=$2 TALM_RECORD="$dir/rec.talm" ./prog >out 2>err) &
    pid=$!
    win=$(window_of "Talm $name")
    [ -n "$win" ] || { echo "$1: no window"; cat "$dir/err"; exit 1; }
    eval "$3"
    wait_for 10 read_last || { echo "$1: the program never read: $last"; ok=1; }
    wait_for 10 settled || { echo "$1: the window never stopped changing"; ok=1; }
    to $exit_at
    xdotool click 1
    # A loaded machine may lose the click on "Exit": SIGTERM ends the run
    # the same way; only a run that still will not end is broken off.
    wait_for 10 ended "$pid" || signal TERM "$pid"
    wait_for 10 ended "$pid" || signal INT "$pid"
    status=0
    wait "$pid" || status=$?
    pid=
    x_stop
    [ $status = 0 ] || { echo "$1: window run: status $status, want 0"; ok=1; }
    # The recording as it stood when the window was dumped, then a snapshot.
    head -c "$(cat "$dir/length")" "$dir/rec.talm" >"$dir/replay.talm"
    echo "snap final.png" >>"$dir/replay.talm"
    (cd "$dir" && TALM_SCRIPT=replay.talm ./prog >rout 2>rerr) || { echo "$1: replay failed"; cat "$dir/rerr"; ok=1; }
    "$same" "$dir/win.xwd" "$dir/final.png" || { echo "$1: the replay's last screen is not the window's"; ok=1; }
    grep -q "^down left" "$dir/rec.talm" || { echo "$1: no button recorded"; ok=1; }
    [ $ok = 0 ] || { echo "--- $1: recording"; cat "$dir/rec.talm"; echo "--- stderr"; cat "$dir/err"; }
    return $ok
}

fail=0
session seamless seamless "$seamless" || fail=1
session onclick onclick "$onclick" || fail=1
for note in "# mouse taken" "# mouse given back"; do
    grep -qx "$note" "$top/onclick/rec.talm" || { echo "onclick: '$note' not recorded"; fail=1; }
done
exit $fail
