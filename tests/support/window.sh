# Sourced by the window tests (POSIX sh, under set -eu): a virtual X server of
# the test's own, waits that look for what they wait for within a bound, and
# signals sent only to a program that is still this shell's child.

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
x_start() {
    _xdir=$(mktemp -d)
    : >"$_xdir/display"
    Xvfb -displayfd 3 -screen 0 "$1" -nolisten tcp 3>"$_xdir/display" 2>"$_xdir/err" &
    xpid=$!
    if ! wait_for 30 grep -q '^[0-9][0-9]*$' "$_xdir/display"; then
        echo "Xvfb named no display:"
        cat "$_xdir/err"
        return 1
    fi
    DISPLAY=:$(cat "$_xdir/display")
    export DISPLAY
    rm -rf "$_xdir"
}

# x_stop: the X server ends (the programs on it lose their display).
x_stop() {
    [ -n "${xpid:-}" ] || return 0
    signal TERM "$xpid"
    wait "$xpid" 2>/dev/null || :
    xpid=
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

# window_of NAME: the first window whose title begins with NAME, waited for.
window_of() {
    timeout 30 xdotool search --sync --name "^$1" 2>/dev/null | head -n 1
}

# ended PID: the child has ended (it may wait, a zombie, for the shell).
ended() { ! child "$1" || [ "$(sed 's/.*) \([A-Za-z]\) .*/\1/' "/proc/$1/stat" 2>/dev/null)" = Z ]; }
