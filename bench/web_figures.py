#!/usr/bin/python3
"""Figures of the web build: the size of each .wasm and .js, the time from
page load to the first picture in headless Chromium, and the browser's CPU
share while the page sits idle for 10 seconds (all of Chromium's processes,
read from /proc).

With --phone, instead the page as a phone of 390 by 844 CSS pixels shows
it: the time to its first picture, the scale the canvas is shown at, and a
screenshot of that first picture (docs/web-phone-MACHINE.png).

With --sizes, the idle share at each of the sizes the page's layout is
tested at, on a first visit (no data file: ocr98 says "Data Load Error").

With --pad, a screenshot of ocrat's page on a phone in portrait (device
scale 2) zoomed on "TAL1" with two fingers, an A written on it with one
(docs/web-phone-pad.png).

Usage: bench/web_figures.py [--phone | --sizes | --pad] [WEB_DIR] (default out/web)
"""
import os
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
from web_test import Page, LAYOUT_SIZES, line, pinch  # noqa: E402
from selenium.webdriver.common.actions import interaction  # noqa: E402

TICK = os.sysconf("SC_CLK_TCK")


def descendants(pid):
    parent = {}
    for d in os.listdir("/proc"):
        if d.isdigit():
            try:
                parent[int(d)] = int(open(f"/proc/{d}/stat").read().rsplit(")", 1)[1].split()[1])
            except OSError:
                pass
    kids, todo = [], [pid]
    while todo:
        p = todo.pop()
        children = [c for c, pp in parent.items() if pp == p]
        kids += children
        todo += children
    return kids


def cpu_seconds(pids):
    total = 0
    for p in pids:
        try:
            f = open(f"/proc/{p}/stat").read().rsplit(")", 1)[1].split()
            total += int(f[11]) + int(f[12])  # utime, stime
        except OSError:
            pass
    return total / TICK


def idle_share(page, url, seconds=10):
    page.driver.get(url)
    if url != "about:blank":
        page.wait_for("the first picture", "return Module.talmFrames > 0")
    time.sleep(3)  # the start settles
    pids = descendants(page.driver.service.process.pid)
    t0, c0 = time.time(), cpu_seconds(pids)
    time.sleep(seconds)
    return 100 * (cpu_seconds(pids) - c0) / (time.time() - t0), len(pids)


def first_pictures(page, loads=5):
    """The time from load to the first picture of each of LOADS loads, sorted."""
    firsts = []
    for _ in range(loads):
        page.open()
        page.wait_for("the first picture", "return Module.talmFrames > 0")
        firsts.append(page.js("return Module.talmFirstFrame"))
    return sorted(firsts)


def phone(web, m):
    page = Page(web, m, tempfile.mkdtemp(prefix="talm-fig-"))
    try:
        page.emulate(390, 844, True)
        firsts = first_pictures(page)
        time.sleep(0.5)
        scale = page.js("return Module.talmFit")
        left, top, right, bottom, vw, vh = page.rect("screen")
        shot = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "docs", f"web-phone-{m}.png")
        page.driver.save_screenshot(shot)
    finally:
        page.close()
    print(f"{m} at 390x844: first picture {firsts[len(firsts) // 2]:.0f} ms after load (median of 5, "
          f"{firsts[0]:.0f}..{firsts[-1]:.0f}); canvas {right - left:.0f}x{bottom - top:.0f} at scale {scale:.3f}, "
          f"top {top:.0f} of {vh}; screenshot {os.path.relpath(shot)}")


def idle_at_sizes(web, m):
    page = Page(web, m, tempfile.mkdtemp(prefix="talm-fig-"))
    try:
        blank, _ = idle_share(page, "about:blank")
        for width, height, touch in LAYOUT_SIZES:
            page.emulate(width, height, touch)
            idle, n = idle_share(page, page.url)
            print(f"{m} at {width}x{height}: idle 10 s: {idle:.1f} % of a core over Chromium's {n} processes "
                  f"(about:blank: {blank:.1f} %)")
    finally:
        page.close()


def pad(web):
    page = Page(web, "ocrat", tempfile.mkdtemp(prefix="talm-fig-"))
    try:
        page.emulate(390, 844, True, dpr=2)
        page.open()
        page.wait_for("the first picture", "return Module.talmFrames > 0")
        finger = lambda points: page.contacts(interaction.POINTER_TOUCH, [points])
        finger(line(320, 58, 320, 278))  # the wide board down, TAL1 forward
        finger([(430, 210)])
        x0, _ = page.client_of(224, 130)
        x1, _ = page.client_of(416, 130)
        at = page.client_of(320, 130)
        pinch(page, at, 40, 40 * 382 / (x1 - x0), move=(195 - at[0], 270 - at[1]))
        for stroke in (line(252, 160, 270, 100, 2), line(270, 100, 288, 160, 2), line(259, 138, 281, 138, 2)):
            finger(stroke)
        time.sleep(0.5)
        shot = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "docs", "web-phone-pad.png")
        page.driver.save_screenshot(shot)
        print(f"ocrat at 390x844, zoom {page.zoom():.2f}: screenshot {os.path.relpath(shot)}")
    finally:
        page.close()


def main():
    args = sys.argv[1:]
    modes = [a for a in args if a in ("--phone", "--sizes", "--pad")]
    on_phone = "--phone" in modes
    args = [a for a in args if a not in modes]
    web = args[0] if args else "out/web"
    if "--pad" in modes:
        pad(web)
        return
    if "--sizes" in modes:
        for m in ("ocrat", "ocr98"):
            idle_at_sizes(web, m)
        return
    if on_phone:
        for m in ("ocrat", "ocr98"):
            if os.path.exists(os.path.join(web, m + ".wasm")):
                phone(web, m)
        return
    for m in ("ocrat", "ocr98"):
        if not os.path.exists(os.path.join(web, m + ".wasm")):
            continue
        sizes = {e: os.path.getsize(os.path.join(web, m + e)) for e in (".wasm", ".js")}
        page = Page(web, m, tempfile.mkdtemp(prefix="talm-fig-"))
        try:
            firsts = first_pictures(page)
            idle, n = idle_share(page, page.url)
            blank, _ = idle_share(page, "about:blank")
        finally:
            page.close()
        print(f"{m}: {m}.wasm {sizes['.wasm']} bytes, {m}.js {sizes['.js']} bytes; "
              f"load to first picture {firsts[len(firsts) // 2]:.0f} ms (median of 5, {firsts[0]:.0f}..{firsts[-1]:.0f}); "
              f"idle 10 s: {idle:.1f} % of a core over Chromium's {n} processes (about:blank: {blank:.1f} %)")


if __name__ == "__main__":
    main()
