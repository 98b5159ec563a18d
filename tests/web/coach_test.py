#!/usr/bin/python3
"""The coach's panel on the page after a run taught through the page.

Usage: coach_test.py WEB_DIR MACHINE NATIVE_PROGRAM TALM

Two l and three - are taught on TAL1 through the page, the last - drawn as
an l. After "Exit" the panel beside the canvas shows what talm check says of
the same file taught by the native machine: the estimate, each character's
count, the planted label among the suspects; its "Remove" takes that entry
from the stored file as talm remove does. Loading the file again shows its
check once the program has started with it. Exit status 77: no web build or no
browser (skipped).
"""
import json
import os
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import web_test as w  # noqa: E402  (skips without selenium)


def teach(stroke, key):
    return [stroke, ("click", 385, 118), ("key", key), ("click", 385, 98), ("click", 385, 138)]


STEPS = (w.UNCOVER + teach(("drag", 270, 95, 270, 165), "l") + teach(("drag", 276, 92, 276, 168), "l")
         + teach(("drag", 240, 130, 300, 130), "-") + teach(("drag", 238, 136, 302, 136), "-")
         + teach(("drag", 262, 97, 262, 163), "-") + w.EXIT)
PLANTED = 5


def talm(program, folder, *args):
    r = subprocess.run([program, *args], cwd=folder, capture_output=True, timeout=60)
    assert r.returncode == 0, f"talm {' '.join(args)}: status {r.returncode}\n{r.stderr.decode(errors='replace')}"
    return r.stdout.decode()


def panel(page):
    return page.js("""
        const p = document.getElementById('coach');
        const items = sel => Array.from(p.querySelectorAll(sel));
        return {hidden: p.hidden, estimate: p.querySelector('.estimate').textContent,
                chars: Object.fromEntries(items('li[data-char]').map(li => [li.dataset.char, li.textContent])),
                suspects: items('li[data-entry]').map(li => [Number(li.dataset.entry), li.querySelector('button').textContent]),
                advice: items('ul.advice li').map(li => li.textContent)};""")


def case_coach(page, native, machine, program):
    native.run(STEPS, "coach")
    taught = native.data()
    report = json.loads(talm(program, native.dir, "check", "--json"))
    text = talm(program, native.dir, "check").splitlines()
    assert [s["entry"] for s in report["suspects"]][:1] == [PLANTED], f"the planted - is no first suspect: {report}"
    shutil.copy(os.path.join(native.dir, "chrdata.tal"), os.path.join(native.dir, "removed.tal"))
    talm(program, native.dir, "remove", "--data", "removed.tal", str(PLANTED))
    removed = open(os.path.join(native.dir, "removed.tal"), "rb").read()
    after = json.loads(talm(program, native.dir, "check", "--json", "--data", "removed.tal"))

    w.started(page, w.SEAMLESS)
    page.input(STEPS)
    page.wait_for("the check after the end", "return Module.talmEnded && Module.talmSaved > 0 && Module.talmChecked > 0")
    assert page.data_in_indexeddb(machine) == taught, "the page taught another file than the native machine"
    p = panel(page)
    assert not p["hidden"], "no panel after the end"
    assert p["estimate"] == text[0], (p["estimate"], text[0])
    assert p["chars"] == {c: f"{c} {t['entries']}" for c, t in report["characters"].items()}, p["chars"]
    assert p["suspects"] == [[s["entry"], "Remove"] for s in report["suspects"][:5]], p["suspects"]
    assert p["advice"] == [l.strip() for l in text[text.index("Advice:") + 1:]], p["advice"]
    assert 1 <= len(p["advice"]) <= 5

    page.driver.find_element("css selector", f"#coach li[data-entry='{PLANTED}'] button").click()
    page.wait_for("the check again", "return Module.talmChecked > 1")
    end = time.time() + 20
    while page.data_in_indexeddb(machine) != removed and time.time() < end:
        time.sleep(0.1)
    assert page.data_in_indexeddb(machine) == removed, "Remove did not store what talm remove writes"
    p = panel(page)
    assert p["chars"] == {c: f"{c} {t['entries']}" for c, t in after["characters"].items()}, p["chars"]
    assert PLANTED not in [e for e, _ in p["suspects"]] or any(s["entry"] == PLANTED for s in after["suspects"]), p
    assert p["suspects"] == [[s["entry"], "Remove"] for s in after["suspects"][:5]], p["suspects"]

    # A file loaded from the desktop: the program starts again with it, and
    # the panel shows its check beside the canvas.
    page.js("window.talmBefore = true")
    page.driver.find_element("id", "again").click()
    page.wait_for("the start again", "return !window.talmBefore && window.Module && Module.talmFrames > 0")
    assert page.js("return document.getElementById('coach').hidden"), "a panel at a plain start"
    page.driver.find_element("id", "load").send_keys(os.path.join(native.dir, "chrdata.tal"))
    # The page asks whether to add the file's entries or to replace its own.
    page.wait_for("the question", "return !document.getElementById('loadask').hidden")
    page.driver.find_element("id", "replace").click()
    page.wait_for("the check after the load", "return window.Module && Module.talmFrames > 0 && Module.talmChecked > 0")
    assert page.data_in_indexeddb(machine) == taught, "the loaded file is not stored as it is"
    p = panel(page)
    assert p["estimate"] == text[0] and p["suspects"][0] == [PLANTED, "Remove"], p
    assert page.js("return getComputedStyle(document.getElementById('screen')).display") != "none"


def main():
    web_dir, machine, program, talm_program = sys.argv[1:5]
    why = w.missing(web_dir, machine, ["talmcheck.wasm"])
    if why:
        print(why)
        return w.SKIP
    w.on_page(web_dir, machine, program, lambda page, native: case_coach(page, native, machine, talm_program))
    print(f"coach on {machine}.html: ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
