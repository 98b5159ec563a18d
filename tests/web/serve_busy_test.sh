#!/bin/sh
# scripts/web.sh --serve on a port another program holds says so in one line
# on standard error and ends with status 1, before it installs or builds
# anything; web/serve.py says the same when the port is taken at serving
# time, and never names an address to open it cannot serve. web.sh runs from
# a copy of the tree's scripts whose setup.sh only marks that it ran, so a
# check that let the build start shows as a failure here, not as a build.
# Usage: serve_busy_test.sh ROOT (the source tree)
set -eu
root=$(cd "$1" && pwd)
tmp=$(mktemp -d)
holder=
trap '[ -n "$holder" ] && kill "$holder" 2>/dev/null; rm -rf "$tmp"' EXIT
fail=0
bad() { echo "FAIL: $*"; fail=1; }

mkdir -p "$tmp/tree/scripts" "$tmp/tree/web"
cp "$root/scripts/web.sh" "$tmp/tree/scripts/"
cp "$root/web/serve.py" "$tmp/tree/web/"
printf '#!/bin/sh\ntouch "%s/setup-ran"\nexit 1\n' "$tmp" >"$tmp/tree/scripts/setup.sh"
chmod +x "$tmp/tree/scripts/setup.sh"

# A listener on a port the kernel picks, held until the test ends.
python3 -c '
import socket, sys, time
s = socket.socket()
s.bind(("127.0.0.1", 0))
s.listen()
with open(sys.argv[1] + ".new", "w") as f:
    f.write(str(s.getsockname()[1]))
import os
os.rename(sys.argv[1] + ".new", sys.argv[1])
time.sleep(600)
' "$tmp/port" &
holder=$!
i=0
while [ ! -s "$tmp/port" ]; do
    i=$((i + 1))
    [ $i -le 100 ] || { echo "FAIL: the listener did not start"; exit 1; }
    kill -0 "$holder" 2>/dev/null || { echo "FAIL: the listener ended"; exit 1; }
    sleep 0.1
done
port=$(cat "$tmp/port")
want="web.sh: port $port on 127.0.0.1 is in use (another server is on it: stop it, or give another port)"

# One run of the command: COMMAND... ; its status, output and errors kept.
run() {
    status=0
    "$@" >"$tmp/out" 2>"$tmp/err" || status=$?
}
run sh "$tmp/tree/scripts/web.sh" --serve "$port"
[ "$status" = 1 ] || bad "web.sh --serve $port: status $status, not 1"
[ "$(cat "$tmp/err")" = "$want" ] || bad "web.sh --serve $port said on standard error: $(cat "$tmp/err")"
[ ! -s "$tmp/out" ] || bad "web.sh --serve $port said on standard output: $(cat "$tmp/out")"
[ ! -e "$tmp/setup-ran" ] || bad "web.sh went on to install and build on a port in use"

run python3 "$tmp/tree/web/serve.py" "$port" "$tmp"
[ "$status" = 1 ] || bad "serve.py $port: status $status, not 1"
[ "$(cat "$tmp/err")" = "$want" ] || bad "serve.py $port said on standard error: $(cat "$tmp/err")"
[ ! -s "$tmp/out" ] || bad "serve.py $port said on standard output: $(cat "$tmp/out")"
exit $fail
