#!/usr/bin/env python3
"""The random soak: scripts from gen.py replayed on ocrat, run after run in one
folder, so the data file carries over as it does for a person.

Each run replays one script on the watched build (ocrat with the observer of
watch.cpp, which stops the program if the board stack grows above 50, holds a
board twice or more than one registration board, and records every character
as it is taught) and, with --twin, the same script from the same data file on
the plain ocrat. Checked after each run:
  - no sanitizer report, no crash; status 0, or 1 after a break;
  - the data file: after a break exactly as it was; otherwise the old bytes,
    a line end where the old last line had none, and one well-formed CR LF
    line for each character taught, in order (ahead of a Ctrl-Z mark);
  - the plain ocrat ends the same way and leaves the same data file.

A script is replayed a session (--session steps) at a time, one program
start each; an "Exit" hit by accident ends a session early.

With --partner, a second program replays each session at the same time onto
the same data file (through a link to it); the check is then that the file
ends with every line each of them taught, in either order of their saves.

Usage: soak.py --watched PATH [--twin PATH] [--partner PATH] [--machine ocrat|ocr98] [--seed N] [--steps N]
               [--runs N] [--session STEPS] [--keep DIR]
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gen  # noqa: E402

LINE = re.compile(rb"[\x21-\x7e]\t(-?[0-9]+,){25}-?[0-9]+\r\n")
GRID = set("".join(gen.GRID))
SANITIZER = re.compile(r"Sanitizer|runtime error|soak watch")
ENV = dict(os.environ, ASAN_OPTIONS="exitcode=86:detect_leaks=1", UBSAN_OPTIONS="print_stacktrace=1")


def fail(msg, run_dir):
    sys.exit("soak: %s (files kept in %s)" % (msg, run_dir))


def expected_file(before, lines):
    """What a save of `lines` makes of the file `before` (None: no file)."""
    if not lines:
        return before
    new = b"".join(lines)
    if before is None:
        return new
    mark = before.find(b"\x1a")
    head, tail = (before, b"") if mark < 0 else (before[:mark], before[mark:])
    end = b"" if not head or head.endswith(b"\n") else b"\n" if head.endswith(b"\r") else b"\r\n"
    return head + end + new + tail


def read(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except FileNotFoundError:
        return None


def run_one(program, folder, script_text, record):
    """Runs `program` through a link in `folder`; returns status, out, err, peak kB."""
    return finish(start(program, folder, script_text, record), folder)


def start(program, folder, script_text, record):
    """Starts `program` through a link in `folder`; finish() waits for it."""
    link = os.path.join(folder, "ocrat")
    if os.path.lexists(link):
        os.remove(link)
    os.symlink(program, link)
    with open(os.path.join(folder, "run.talm"), "w") as f:
        f.write(script_text)
    env = dict(ENV, TALM_SCRIPT=os.path.join(folder, "run.talm"))
    if record:
        env["SOAK_RECORD"] = record
    cmd = [link]
    timed = os.path.exists("/usr/bin/time")
    if timed:
        cmd = ["/usr/bin/time", "-f", "peak %M", "-o", os.path.join(folder, "time.txt")] + cmd
    return subprocess.Popen(cmd, cwd=folder, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE)


def finish(p, folder):
    out, err = p.communicate(timeout=3600)
    timed = os.path.exists("/usr/bin/time")
    peak = 0
    if timed:
        with open(os.path.join(folder, "time.txt")) as f:
            m = re.search(r"peak (\d+)", f.read())
            peak = int(m.group(1)) if m else 0
    return p.returncode, out, err.decode(errors="replace"), peak


def taught_lines(record):
    lines, stack = [], 0
    for row in open(record).read().splitlines():
        words = row.split()
        if words[0] == "taught":
            ch, feats = int(words[1]), words[2:]
            if chr(ch) not in GRID:
                raise ValueError("taught a character not on the grid: %d" % ch)
            lines.append(bytes([ch]) + b"\t" + ",".join(feats).encode() + b"\r\n")
        elif words[0] == "stack":
            stack = max(stack, int(words[1]))
    return lines, stack


MARK_EVERY = 50


def check_run(a, main_dir, twin_dir, data, top, text, where, totals):
    """One start of the program on `text`; False after a break (nothing more to replay)."""
    before = read(data)
    if a.twin:
        shutil.rmtree(twin_dir)
        os.makedirs(twin_dir)
        if before is not None:
            shutil.copyfile(data, os.path.join(twin_dir, "chrdata.tal"))
    record = os.path.join(top, "record.txt")
    proc = start(os.path.abspath(a.watched), main_dir, text, record)
    if a.partner:
        # The same session on a second program at once, its data file the
        # same file (a link to it): both save onto it as they end.
        partner_dir = os.path.join(top, "partner")
        os.makedirs(partner_dir, exist_ok=True)
        if not os.path.lexists(os.path.join(partner_dir, "chrdata.tal")):
            os.symlink(data, os.path.join(partner_dir, "chrdata.tal"))
        partner_record = os.path.join(top, "partner-record.txt")
        pproc = start(os.path.abspath(a.partner), partner_dir, text, partner_record)
    status, out, err, peak = finish(proc, main_dir)
    if SANITIZER.search(err) or status not in (0, 1):
        fail("%s: status %d\n%s" % (where, status, err[-3000:]), top)
    lines, stack = taught_lines(record)
    partner_lines = []
    if a.partner:
        p_status, p_out, p_err, p_peak = finish(pproc, partner_dir)
        if SANITIZER.search(p_err) or p_status not in (0, 1):
            fail("%s: the partner ended with status %d\n%s" % (where, p_status, p_err[-3000:]), top)
        partner_lines = taught_lines(partner_record)[0] if p_status == 0 else []
        peak = max(peak, p_peak)
        totals["partner"] += len(partner_lines)
    after = read(data)
    own = lines if status == 0 else []
    # Whichever saved first, the file ends with every line each of them taught.
    wanted = [expected_file(expected_file(before, own), partner_lines),
              expected_file(expected_file(before, partner_lines), own)]
    if status == 1:
        if b"User Break.\a\n" not in out:
            fail("%s: status 1 without a break" % where, top)
        if after not in wanted:
            fail("%s: the break changed the data file" % where, top)
        totals["breaks"] += 1
    else:
        if after not in wanted:
            fail("%s: the data file is not the old one with the %d lines taught (and the partner's %d)"
                 % (where, len(lines), len(partner_lines)), top)
        if after is not None and not all(LINE.fullmatch(l) for l in after.splitlines(True)):
            fail("%s: a line of the data file is not well formed" % where, top)
        totals["taught"] += len(lines)
    if a.twin:
        t_status, t_out, t_err, t_peak = run_one(os.path.abspath(a.twin), twin_dir, text, None)
        if SANITIZER.search(t_err) or t_status != status or read(os.path.join(twin_dir, "chrdata.tal")) != \
                expected_file(before, own):
            fail("%s: the plain ocrat ended otherwise (status %d, %s)" % (where, t_status, t_err[-2000:]), top)
        peak = max(peak, t_peak)
    totals["stack"] = max(totals["stack"], stack)
    totals["peak"] = max(totals["peak"], peak)
    return status == 0


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--watched", required=True)
    ap.add_argument("--twin")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--steps", type=int, default=2000)
    ap.add_argument("--runs", type=int, default=1)
    ap.add_argument("--keep")
    ap.add_argument("--session", type=int, default=2500, help="steps per program start")
    ap.add_argument("--machine", default="ocrat", choices=sorted(gen.MACHINES))
    ap.add_argument("--partner", help="a second program replaying each session at once onto the same data file")
    a = ap.parse_args()

    top = a.keep or tempfile.mkdtemp(prefix="talm-soak-")
    os.makedirs(top, exist_ok=True)
    main_dir, twin_dir = os.path.join(top, "watched"), os.path.join(top, "twin")
    for d in (main_dir, twin_dir):
        shutil.rmtree(d, ignore_errors=True)
        os.makedirs(d)
    data = os.path.join(main_dir, "chrdata.tal")
    totals = dict(lines=0, replayed=0, taught=0, early=0, stack=0, peak=0, breaks=0, partner=0)
    started = time.time()
    starts = 0
    for run in range(a.runs):
        seed = a.seed * 1000 + run
        text, kind = gen.script(seed, a.steps, a.machine, a.session)
        lines = text.splitlines()
        cuts = [0] + [i for i, l in enumerate(lines) if l.startswith("# session ")] + [len(lines)]
        for start, stop in zip(cuts, cuts[1:]):
            body = []
            for i in range(start, stop):
                body.append(lines[i])
                if i % MARK_EVERY == 0:
                    body.append("snap mark-%d.png" % i)
            body.append("snap part-end.png")
            for f in os.listdir(main_dir):
                if f.startswith("mark-") or f in ("end.png", "part-end.png"):
                    os.remove(os.path.join(main_dir, f))
            where = "script %d (seed %d, ending %s), session from line %d" % (run, seed, kind, start + 1)
            reached = check_run(a, main_dir, twin_dir, data, top, "\n".join(body) + "\n", where, totals)
            starts += 1
            if os.path.exists(os.path.join(main_dir, "end.png")) or os.path.exists(
                    os.path.join(main_dir, "part-end.png")):
                totals["replayed"] += stop - start
            else:
                # An "Exit" hit by accident (or the break at the end): the
                # rest of the session is not replayed.
                marks = [int(f[5:-4]) for f in os.listdir(main_dir) if f.startswith("mark-")]
                totals["replayed"] += (max(marks) if marks else start) - start
                totals["early"] += reached
            if not reached:
                break
        totals["lines"] += len(lines)
    totals["starts"] = starts
    print("soak: %d scripts of %d steps (seed %d, %d script lines, %d replayed) in %d program starts "
          "(%d sessions ended early by an Exit hit, %d by a break): %d characters taught and saved, deepest board stack %d, "
          "%speak memory %d kB, %.0f s; data file %d bytes; all checks passed"
          % (a.runs, a.steps, a.seed, totals["lines"], totals["replayed"], totals["starts"], totals["early"],
             totals["breaks"], totals["taught"], totals["stack"],
             "the partner's %d taught and saved onto the same file, " % totals["partner"] if a.partner else "",
             totals["peak"], time.time() - started,
             len(read(data) or b"")))
    if not a.keep:
        shutil.rmtree(top)


if __name__ == "__main__":
    main()
