#!/usr/bin/env python3
"""What the window costs, for each deliverable given, on a virtual X screen
of 1920 by 1080 (Xvfb, driven by xdotool):

  first picture   from exec to the first picture shown
  idle            CPU share over 10 s with nothing happening
  idle calls      system calls over a further 10 s of nothing (strace -c -f)
  moving          CPU share over 10 s while the pointer moves 60 times a
                  second (the mouse taken by a click, relative motion)
  per picture     CPU time per picture shown while moving
  latency p95     from the machine taking a host mouse event to the picture
                  that shows it (time stamps of TALM_LOG_TIMES=1)
  threads, peak RSS

Usage: bench/window_figures.py PROGRAM... [--env NAME=VALUE]...
"""
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

MOVES_PER_SECOND = 60
SECONDS = 10


def start_x():
    r, w = os.pipe()
    x = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0", "1920x1080x24", "-nolisten", "tcp"],
                         pass_fds=(w,), stderr=subprocess.DEVNULL)
    os.close(w)
    display = b""
    while not display.endswith(b"\n"):
        chunk = os.read(r, 16)
        if not chunk:
            raise SystemExit("Xvfb did not start")
        display += chunk
    os.close(r)
    return x, ":" + display.decode().strip()


def cpu_ns(pid):
    with open(f"/proc/{pid}/schedstat") as f:
        total = int(f.read().split()[0])
    # Threads other than the main one count too.
    for t in os.listdir(f"/proc/{pid}/task"):
        if int(t) != pid:
            try:
                with open(f"/proc/{pid}/task/{t}/schedstat") as f:
                    total += int(f.read().split()[0])
            except OSError:
                pass
    return total


def status(pid, field):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    return 0


def idle_calls(pid):
    """System calls of every thread of pid over SECONDS, counted by strace."""
    if not shutil.which("strace"):
        return float("nan")
    tracer = subprocess.Popen(["strace", "-c", "-f", "-p", str(pid)], stderr=subprocess.PIPE, text=True)
    time.sleep(SECONDS)
    tracer.send_signal(signal.SIGINT)
    out = tracer.communicate(timeout=30)[1]
    if f"Process {pid} attached" not in out:
        raise SystemExit("strace could not watch the program:\n" + out)
    # No call at all leaves strace's table out.
    total = [line.split() for line in out.splitlines() if line.split()[-1:] == ["total"]]
    return int(total[0][3]) if total else 0


def log_times(path, what):
    out = []
    with open(path) as f:
        for line in f:
            parts = line.split()
            if len(parts) == 4 and parts[0] == what and parts[1] == "at":
                out.append(int(parts[2]))
    return out


def percentile(values, p):
    if not values:
        return float("nan")
    values = sorted(values)
    return values[min(len(values) - 1, int(round(p / 100 * (len(values) - 1))))]


def measure(program, extra_env):
    x, display = start_x()
    folder = tempfile.mkdtemp(prefix="window_figures.")
    name = os.path.basename(program)
    os.symlink(os.path.abspath(program), os.path.join(folder, name))
    log = os.path.join(folder, "log")
    env = dict(os.environ, DISPLAY=display, TALM_LOG=log, TALM_LOG_TIMES="1", **extra_env)
    xdo = lambda *args: subprocess.run(["xdotool", *args], env=env, check=True, stdout=subprocess.PIPE, text=True)
    try:
        t_exec = time.monotonic()
        p = subprocess.Popen(["./" + name], cwd=folder, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        while not (os.path.exists(log) and log_times(log, "shown")):
            if time.monotonic() - t_exec > 20:
                raise SystemExit(f"{name}: no picture within 20 s")
            time.sleep(0.005)
        first = log_times(log, "shown")[0] / 1e6 - t_exec
        wid = xdo("search", "--sync", "--name", "^Talm " + name).stdout.split()[0]
        geo = [int(n) for n in re.findall(r"\d+", xdo("getwindowgeometry", wid).stdout)]
        left, top, width, height = geo[1], geo[2], geo[4], geo[5]
        time.sleep(2)
        threads = status(p.pid, "Threads")

        c0, t0 = cpu_ns(p.pid), time.monotonic()
        time.sleep(SECONDS)
        idle = (cpu_ns(p.pid) - c0) / ((time.monotonic() - t0) * 1e9)
        calls = idle_calls(p.pid)

        # The mouse taken at the window's middle, then a square walked round
        # and round, one relative move every 1/60 s.
        xdo("mousemove", str(left + width // 2), str(top + height // 2), "click", "1")
        time.sleep(1)
        pattern = [(3, 0)] * 15 + [(0, 3)] * 15 + [(-3, 0)] * 15 + [(0, -3)] * 15
        moves = []
        for i in range(MOVES_PER_SECOND * SECONDS):
            dx, dy = pattern[i % len(pattern)]
            moves += ["mousemove_relative", "--", str(dx), str(dy), "sleep", f"{1 / MOVES_PER_SECOND:.4f}"]
        shown_before = len(log_times(log, "shown"))
        c0, t0 = cpu_ns(p.pid), time.monotonic()
        mover = subprocess.Popen(["xdotool", *moves], env=env)
        peak_threads = threads
        while mover.poll() is None:
            peak_threads = max(peak_threads, status(p.pid, "Threads"))
            time.sleep(0.2)
        busy_ns, wall = cpu_ns(p.pid) - c0, time.monotonic() - t0
        time.sleep(0.2)
        shown = log_times(log, "shown")
        inputs = log_times(log, "input")
        pictures = len(shown) - shown_before
        latencies, j = [], 0
        for t in inputs:
            while j < len(shown) and shown[j] < t:
                j += 1
            if j < len(shown):
                latencies.append((shown[j] - t) / 1000)
        rss = status(p.pid, "VmHWM")
        p.send_signal(2)  # the break ends it
        p.wait(timeout=10)
        return {
            "program": name,
            "window": f"{width}x{height}",
            "first picture ms": first * 1000,
            "idle %": idle * 100,
            "idle calls": calls,
            "moving %": busy_ns / (wall * 1e9) * 100,
            "pictures/s": pictures / wall,
            "per picture ms": busy_ns / 1e6 / max(1, pictures),
            "latency p95 ms": percentile(latencies, 95),
            "threads": peak_threads,
            "peak RSS MB": rss / 1024,
        }
    finally:
        x.terminate()
        x.wait()


def main():
    programs, extra_env = [], {}
    args = sys.argv[1:]
    while args:
        a = args.pop(0)
        if a == "--env":
            k, v = args.pop(0).split("=", 1)
            extra_env[k] = v
        else:
            programs.append(a)
    if not programs:
        raise SystemExit(__doc__)
    rows = [measure(p, extra_env) for p in programs]
    keys = list(rows[0].keys())
    print("| " + " | ".join(keys) + " |")
    print("|" + "---|" * len(keys))
    for r in rows:
        print("| " + " | ".join(f"{r[k]:.2f}" if isinstance(r[k], float) else str(r[k]) for k in keys) + " |")


if __name__ == "__main__":
    main()
