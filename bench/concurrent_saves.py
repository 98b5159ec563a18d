#!/usr/bin/env python3
"""Saves at once onto one data file, counted: pairs of programs started
together in one folder (so they share chrdata.tal, as scripts/run.sh's do),
each teaching two characters and ending at the same moment; a logout (SIGHUP
to both, each with characters taught); and a board's save against
talm remove. Prints the pairs tried and the characters lost.

Usage: concurrent_saves.py BUILD_DIR [PAIRS]   (BUILD_DIR holds app/ocrat, app/ocr98, talm/talm)
"""
import os
import random
import signal
import subprocess
import sys
import tempfile
import time

V = b"1,1,1,1,1,1,2,2,1,0,1,0,1,0,1,0,2,1,2,1,4,2,3,0,0,0"


def teach(chars, tail=""):
    s = "drag 320 58 320 278\nclick 430 210\ndrag 240 100 300 100\n"
    for c in chars:
        s += "click 385 118\ntype %s\nclick 385 98\n" % c
    return s + tail


def chars_of(path):
    with open(path, "rb") as f:
        return [l[:1].decode() for l in f.read().splitlines() if l]


def start(folder, machine, tag, script):
    with open(os.path.join(folder, tag + ".talm"), "w") as f:
        f.write(script)
    env = dict(os.environ, TALM_SCRIPT=os.path.join(folder, tag + ".talm"))
    return subprocess.Popen([os.path.join(folder, machine)], cwd=folder, env=env,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def pair(build, folder, first, second, hangup):
    for m in ("ocrat", "ocr98"):
        os.symlink(os.path.abspath(os.path.join(build, "app", m)), os.path.join(folder, m))
    with open(os.path.join(folder, "chrdata.tal"), "wb") as f:
        f.write(b"A\t" + V + b"\r\n")
    tail = "snap %s.png\nwait 1000000\nkey Ctrl-C\n"
    a = start(folder, first, "one", teach("bc", tail % "one" if hangup else ""))
    b = start(folder, second, "two", teach("de", tail % "two" if hangup else ""))
    if hangup:
        while not all(os.path.exists(os.path.join(folder, t + ".png")) for t in ("one", "two")):
            time.sleep(0.005)
        a.send_signal(signal.SIGHUP)
        b.send_signal(signal.SIGHUP)
    a.wait()
    b.wait()
    got = chars_of(os.path.join(folder, "chrdata.tal"))
    return sum(1 for c in "Abcde" if c not in got)


def board_and_remove(build, folder, rng):
    os.symlink(os.path.abspath(os.path.join(build, "app", "ocrat")), os.path.join(folder, "ocrat"))
    with open(os.path.join(folder, "chrdata.tal"), "wb") as f:
        f.write(b"".join(c + b"\t" + V + b"\r\n" for c in (b"A", b"B", b"C")))
    board = start(folder, "ocrat", "one", teach("x"))
    time.sleep(rng.random() * 0.05)
    subprocess.run([os.path.abspath(os.path.join(build, "talm", "talm")), "remove", "2"], cwd=folder,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    board.wait()
    got = chars_of(os.path.join(folder, "chrdata.tal"))
    return ("x" not in got) + ("B" in got) + ("A" not in got) + ("C" not in got)


def main():
    build = sys.argv[1]
    n = int(sys.argv[2]) if len(sys.argv) > 2 else 100
    rng = random.Random(18)
    top = tempfile.mkdtemp(prefix="talm-concurrent-")
    kinds = [("ocrat + ocrat", lambda d: pair(build, d, "ocrat", "ocrat", False)),
             ("ocrat + ocr98", lambda d: pair(build, d, "ocrat", "ocr98", False)),
             ("SIGHUP to ocrat + ocr98", lambda d: pair(build, d, "ocrat", "ocr98", True)),
             ("ocrat + talm remove", lambda d: board_and_remove(build, d, rng))]
    for name, run in kinds:
        lost = 0
        for i in range(n):
            d = os.path.join(top, "%s-%d" % (name.replace(" ", ""), i))
            os.makedirs(d)
            lost += run(d)
        print("%s: %d pairs, %d characters lost or brought back" % (name, n, lost))
    subprocess.run(["rm", "-rf", top])


if __name__ == "__main__":
    main()
