#!/bin/sh
# TALM_RECORD: ocrat or ocr98 in a real window under a virtual X display records what
# a test does with the mouse and keys; the recording, replayed headless, ends
# in a snapshot identical to the window's own picture, dumped with xwd at the
# moment the recording stood at. Seamless: a quick stroke, keys, "Match", a
# rub-out and the wide board dragged down. On click: a click takes the mouse
# and draws a dot, a middle click gives it back (both recorded as comments).
# Usage: record_window_test.sh PROGRAM XWD_SAME (PROGRAM: ocrat or ocr98)
bin=$1
same=$2
name=$(basename "$bin")
for tool in xvfb-run xdotool xwd; do
    command -v $tool >/dev/null 2>&1 || { echo "$tool is not installed"; exit 77; }
done
top=$(mktemp -d)
[ -n "$TALM_KEEP" ] && echo "kept in $top" || trap 'rm -rf "$top"' EXIT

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
    exit_at="535 298"'
onclick='
    to 108 136; xdotool click 1
    sleep 0.3
    xdotool click 2
    sleep 0.3
    exit_at="535 238"'

# session NAME MODE ACTIONS
session() {
    dir=$top/$1
    mkdir "$dir"
    ln -s "$bin" "$dir/prog"
    TALM_SCALE=1 TALM_MOUSE_CAPTURE=$2 TALM_RECORD="$dir/rec.talm" xvfb-run -a -s "-screen 0 $screen" sh -c '
        cd "$1"
        to() { xdotool mousemove $(($1 + 128)) $(($2 + 128)); }
        ./prog >out 2>err &
        pid=$!
        win=$(timeout 20 xdotool search --sync --name "^Talm $3" | head -1)
        [ -n "$win" ] || { echo "no window" >&2; kill $pid; exit 1; }
        sleep 0.5
        eval "$2"
        sleep 1
        xwd -silent -id $win >win.xwd
        wc -c <rec.talm >length
        to $exit_at; xdotool click 1
        i=0
        while kill -0 $pid 2>/dev/null && [ $i -lt 200 ]; do sleep 0.05; i=$((i + 1)); done
        # A loaded machine may lose the click on "Exit": SIGTERM ends the
        # run the same way; only a run that still will not end is broken off.
        kill -TERM $pid 2>/dev/null
        while kill -0 $pid 2>/dev/null && [ $i -lt 400 ]; do sleep 0.05; i=$((i + 1)); done
        kill -INT $pid 2>/dev/null
        wait $pid
        echo $? >status
    ' sh "$dir" "$3" "$name"
    ok=0
    [ "$(cat "$dir/status" 2>/dev/null)" = 0 ] || { echo "$1: window run: status $(cat "$dir/status" 2>/dev/null), want 0"; ok=1; }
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
