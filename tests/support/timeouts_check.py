#!/usr/bin/env python3
"""Every test has a limit of its own: names each test of the build that has
no TIMEOUT property (ctest's default of 1,500 s would let a hung test hold a
run for 25 minutes). Usage: timeouts_check.py BUILD_FOLDER"""
import json
import subprocess
import sys

listing = subprocess.run(["ctest", "--show-only=json-v1"], cwd=sys.argv[1],
                         capture_output=True, text=True, check=True).stdout
tests = json.loads(listing)["tests"]
missing = [t["name"] for t in tests
           if not any(p["name"] == "TIMEOUT" for p in t.get("properties", []))]
for name in missing:
    print(f"{name}: no TIMEOUT")
print(f"{len(tests) - len(missing)} of {len(tests)} tests have a TIMEOUT")
sys.exit(1 if missing else 0)
