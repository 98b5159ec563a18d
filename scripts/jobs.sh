#!/bin/sh
# Prints how many jobs a build or a test run may take, for every script here:
# TALM_JOBS when it is set, else one a core, at most 8, since the build
# machine is shared.
set -eu
if [ -n "${TALM_JOBS:-}" ]; then
    echo "$TALM_JOBS"
    exit 0
fi
n=$(nproc 2>/dev/null || echo 2)
[ "$n" -gt 8 ] && n=8
echo "$n"
