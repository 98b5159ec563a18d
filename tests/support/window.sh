# Sourced by the window tests (POSIX sh, under set -eu): a virtual X server of
# the test's own, waits that look for what they wait for within a bound, and
# signals sent only to a program that is still this shell's child.
# The tests that source it set -eu first; it sets it too, so that an error
# of its own stops the test wherever it is sourced from.
set -eu

# wait_for SECONDS COMMAND...: runs COMMAND until it succeeds; fails once
# SECONDS have gone by without it.
wait_for() {
    _until=$(($(date +%s) + $1 + 1))
    shift
    until "$@"; do
        [ "$(date +%s)" -lt "$_until" ] || return 1
        sleep 0.02
    done
}

# x_start SCREEN (WIDTHxHEIGHTxDEPTH): Xvfb on the first free display, which
# it names itself once it accepts clients (-displayfd), so that tests started
# at the same moment never reach for the same display; sets DISPLAY and xpid.
# Without -noreset the server starts over each time its last client leaves
# (a program that ended, with no xdotool running), and a program or xdotool
# that connects meanwhile finds no display.
x_start() {
    _xdir=$(mktemp -d)
    : >"$_xdir/display"
    Xvfb -displayfd 3 -screen 0 "$1" -nolisten tcp -noreset 3>"$_xdir/display" 2>"$_xdir/err" &
    xpid=$!
    if ! wait_for 30 grep -q '^[0-9][0-9]*$' "$_xdir/display"; then
        echo "Xvfb named no display:"
        cat "$_xdir/err"
        return 1
    fi
    DISPLAY=:$(cat "$_xdir/display")
    export DISPLAY
}

# test_folder: the test's own folder in $dir; however the test ends, its
# program ($pid), its X server and the folder go with it.
test_folder() {
    dir=$(mktemp -d)
    xpid=
    pid=
    trap _test_end EXIT
    trap 'exit 1' INT TERM HUP PIPE
}
_test_end() {
    signal KILL "$pid"
    x_stop
    rm -rf "$dir"
}

# x_said: what the X server has written on standard error.
x_said() { cat "$_xdir/err" 2>/dev/null || :; }

# x_stop: the X server ends (the programs on it lose their display).
x_stop() {
    [ -n "${xpid:-}" ] || return 0
    signal TERM "$xpid"
    wait "$xpid" 2>/dev/null || :
    xpid=
    rm -rf "$_xdir"
}

# child PID: PID is still a process this shell started. The shell reaps a
# child that has ended while it runs other commands, and the system hands its
# number to the next process once the numbers come round (quickly on a busy
# machine): a signal sent to an ended child's number reaches a stranger,
# another test's X server perhaps.
child() {
    [ -n "$1" ] && [ -r "/proc/$1/stat" ] || return 1
    # The parent's number, after the command's name in parentheses.
    _ppid=$(sed 's/.*) [A-Za-z] \([0-9]*\) .*/\1/' "/proc/$1/stat" 2>/dev/null) || return 1
    [ "$_ppid" = $$ ]
}

# signal SIG PID: sends SIG to PID if it is still this shell's child.
signal() {
    if child "$2"; then kill -"$1" "$2" 2>/dev/null || :; fi
}

# windows SEARCH...: the windows xdotool search finds. It walks the window
# tree, and a window that goes away under it (a program's window closing, or
# made and dropped as one opens) ends it with an X error (BadWindow), as if
# there were none: the walk is then made again.
windows() {
    _try=0
    while ! xdotool search "$@" 2>"$_xdir/search.err"; do
        [ -s "$_xdir/search.err" ] && [ $_try -lt 20 ] || return 0
        _try=$((_try + 1))
    done
}

# window_of NAME: the first window whose title begins with NAME, waited for
# until it is on the screen (mapped), so that a click there reaches it.
window_of() {
    _first=
    wait_for 30 _found "$1" || :
    echo "$_first"
}
_found() { _first=$(windows --onlyvisible --name "^$1" | head -n 1) && [ -n "$_first" ]; }

# ended PID: the child has ended (it may wait, a zombie, for the shell).
ended() { ! child "$1" || [ "$(sed 's/.*) \([A-Za-z]\) .*/\1/' "/proc/$1/stat" 2>/dev/null)" = Z ]; }
