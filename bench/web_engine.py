#!/usr/bin/env python3
"""The page's engine beside the native one, in one run: bench/engine_time
built natively (on the SSE2 kernel unless told otherwise) and by the web
builds (WebAssembly SIMD, and the plain build), the web ones under Node,
all pinned to one core and taking turns block by block, in an order
shuffled every round. Each figure is the median of the rounds [quartiles];
each ratio is taken within every round.

Usage: bench/web_engine.py [--rounds N] [--passes N] [--core N] [--kernel K]
                           [--json FILE] NATIVE WEB.js [WEB.js...]
"""
import argparse
import json
import os
import random
import statistics
import subprocess
import sys


def quartiles(v):
    q = statistics.quantiles(sorted(v), n=4, method="inclusive") if len(v) > 1 else [v[0]] * 3
    return q[1], q[0], q[2]


class Engine:
    def __init__(self, name, argv, env):
        self.name = name
        self.p = subprocess.Popen(argv, stdin=subprocess.PIPE, stdout=subprocess.PIPE, env=env, text=True)
        ready = self.p.stdout.readline().split()
        if len(ready) != 3 or ready[0] != "ready":
            sys.exit(f"web_engine.py: {name} did not start: {ready}")
        self.kernel, self.right = ready[1], int(ready[2])
        self.ns = []

    def block(self, passes):
        self.p.stdin.write(f"{passes}\n")
        self.p.stdin.flush()
        line = self.p.stdout.readline()
        if not line:
            sys.exit(f"web_engine.py: {self.name} stopped")
        return float(line)

    def close(self):
        self.p.stdin.write("0\n")
        self.p.stdin.close()
        self.p.wait()


def main():
    a = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    a.add_argument("--rounds", type=int, default=30)
    a.add_argument("--passes", type=int, default=20, help="passes over the 36 characters a block")
    a.add_argument("--core", type=int, default=11)
    a.add_argument("--kernel", default="sse2", help="the native kernel (TALM_KERNEL)")
    a.add_argument("--seed", type=int, default=21)
    a.add_argument("--json", help="write the figures here too")
    a.add_argument("native")
    a.add_argument("web", nargs="+")
    o = a.parse_args()
    pin = ["taskset", "-c", str(o.core)]
    env = dict(os.environ, TALM_KERNEL=o.kernel)
    engines = [Engine("native", pin + [o.native], env)]
    for js in o.web:
        # This Emscripten's loader would fetch the .wasm where Node has fetch.
        engines.append(Engine(os.path.basename(js), pin + ["node", "--no-experimental-fetch", js], dict(os.environ)))
    for e in engines:
        e.block(o.passes)  # warm up
    rng = random.Random(o.seed)
    for _ in range(o.rounds):
        order = engines[:]
        rng.shuffle(order)
        for e in order:
            e.ns.append(e.block(o.passes))
    for e in engines:
        e.close()
    native = engines[0]
    print(f"{o.rounds} rounds of {o.passes} passes over 36 unseen characters, pinned to core {o.core}; "
          "each figure the median of the rounds [quartiles]\n")
    print(f"{'Engine':28} {'kernel':8} {'ns a char':>22} right_of_36")
    for e in engines:
        m, q1, q3 = quartiles(e.ns)
        print(f"{e.name:28} {e.kernel:8} {m:9.0f} [{q1:5.0f}-{q3:5.0f}] {e.right:6}")
    print(f"\n{'Ratio of times a character':40} median [quartiles]")
    figures = {"rounds": o.rounds, "passes": o.passes, "engines": {}, "ratios": {}}
    for e in engines:
        m, q1, q3 = quartiles(e.ns)
        figures["engines"][e.name] = {"kernel": e.kernel, "ns": m, "q1": q1, "q3": q3, "right_of_36": e.right}
    for e in engines[1:]:
        r = [w / n for w, n in zip(e.ns, native.ns)]
        m, q1, q3 = quartiles(r)
        name = f"{e.name} ({e.kernel}) / native ({native.kernel})"
        print(f"{name:40} {m:6.2f} [{q1:.2f}-{q3:.2f}]")
        figures["ratios"][name] = {"median": m, "q1": q1, "q3": q3}
    if o.json:
        with open(o.json, "w") as f:
            json.dump(figures, f, indent=1)


if __name__ == "__main__":
    main()
