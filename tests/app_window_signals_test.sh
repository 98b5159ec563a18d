#!/bin/sh
# ocrat (or ocr98) in a real window under a virtual X display, ended by signals: SIGTERM
# and SIGHUP end it as "Exit" does (status 0, the banner, no word of keeping as nothing
# was taught), SIGINT is the break
# (status 1, the forced-stop line); each time the window goes away.
# Usage: app_window_signals_test.sh PROGRAM [NAME]   (NAME: ocrat or ocr98, the window's title)
bin=$1
name=${2:-ocrat}
for tool in xvfb-run xdotool; do
    command -v $tool >/dev/null 2>&1 || { echo "$tool is not installed"; exit 77; }
done
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
ln -s "$bin" "$dir/ocrat"
fail=0
for sig in TERM HUP INT; do
    TALM_SCALE=1 xvfb-run -a -s "-screen 0 1280x1024x24" sh -c '
        cd "$1"
        ./ocrat >out 2>err &
        pid=$!
        xdotool search --sync --name "^Talm $3" >/dev/null
        sleep 0.3
        kill -$2 $pid
        wait $pid
        echo $? >status
        xdotool search --name "^Talm $3" >/dev/null 2>&1 && echo left >window || echo gone >window
    ' sh "$dir" $sig "$name"
    status=$(cat "$dir/status" 2>/dev/null)
    want=0
    [ $sig = INT ] && want=1
    [ "$status" = $want ] || { echo "SIG$sig: status $status, want $want"; fail=1; }
    [ "$(cat "$dir/window")" = gone ] || { echo "SIG$sig: the window stayed"; fail=1; }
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
