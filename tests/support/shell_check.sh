#!/bin/sh
# Every shell test, and the helper the window tests source, stops on its
# own errors: it sets -eu before it does anything, parses, and defines no
# function twice (counting the helper it sources), since a second definition
# silently replaces the first. Names each script that does not.
# Usage: shell_check.sh TESTS_FOLDER
set -eu
tests=$(cd "$1" && pwd)
helpers=$tests/support/window.sh
fail=0
for script in $(find "$tests" -name '*.sh' | sort); do
    name=${script#"$tests"/}
    sh -n "$script" || { echo "$name: does not parse"; fail=1; }
    # The first line that is neither a comment nor blank sets -eu.
    first=$(grep -v '^[[:space:]]*\(#.*\)\{0,1\}$' "$script" | head -n 1)
    case $first in
    "set -eu" | "set -eu "*) ;;
    *) echo "$name: begins with \"$first\", not set -eu"; fail=1 ;;
    esac
    sourced=
    [ "$script" = "$helpers" ] || ! grep -q 'support/window.sh' "$script" || sourced=$helpers
    twice=$(cat "$script" $sourced | sed -n 's/^[[:space:]]*\([A-Za-z_][A-Za-z0-9_]*\)[[:space:]]*()[[:space:]]*{.*/\1/p' |
        sort | uniq -d | tr '\n' ' ' | sed 's/ $//')
    [ -z "$twice" ] || { echo "$name: defines $twice more than once"; fail=1; }
done
exit $fail
