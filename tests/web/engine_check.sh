#!/bin/sh
# Runs the page's engine check (tests/web/engine_check.cpp, built by the web
# build) under Node: status 77 (skipped) when that build is not there.
# Usage: engine_check.sh ENGINE_CHECK.js
set -eu
js=$1
if [ ! -f "$js" ] || ! command -v node >/dev/null 2>&1; then
    echo "engine_check.sh: no $js, or no node: skipped"
    exit 77
fi
# Node's own fetch cannot read the module beside the script from a path.
exec node --no-experimental-fetch "$js"
