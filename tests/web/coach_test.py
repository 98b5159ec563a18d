#!/usr/bin/python3
"""The coach's panel on the page after a run taught through the page.

Usage: coach_test.py WEB_DIR MACHINE NATIVE_PROGRAM TALM [coach | coach_tabs | coach_match]

Two l and three - are taught on TAL1 through the page, the last - drawn as
an l. After "Exit" the panel beside the canvas shows what talm check says of
the same file taught by the native machine: the estimate, each character's
count, the planted label among the suspects; its "Remove" takes that entry
from the stored file as talm remove does. Loading the file again shows its
check once the program has started with it. coach_tabs: a "Remove" chosen before
another tab saved. coach_match: "Remove" beside the program running on a
loaded file, then "Match". Exit status 77: no web build or no browser (skipped).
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


def remove_planted(page, machine, checks, removed):
    """Presses the planted entry's "Remove" after `checks` checks, and waits
    for the check after it and for the stored file to be what talm remove
    writes."""
    page.driver.find_element("css selector", f"#coach li[data-entry='{PLANTED}'] button").click()
    page.wait_for("the check after removing", f"return Module.talmChecked > {checks}")
    end = time.time() + 20
    while page.data_in_indexeddb(machine) != removed and time.time() < end:
        time.sleep(0.1)
    assert page.data_in_indexeddb(machine) == removed, "Remove did not store what talm remove writes"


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

    remove_planted(page, machine, 1, removed)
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


def case_coach_tabs(page, native, machine, program):
    """"Remove" chosen from the check of a file that another tab changed since
    removes nothing and shows the check of the file as it is now; chosen again
    from that check, it removes the entry from the file as it is now, keeping
    what the other tab saved."""
    native.run(STEPS, "coach")
    native.run(w.UNCOVER + w.STROKE + w.TEACH_L + w.EXIT, "more")
    now = native.data()
    shutil.copy(os.path.join(native.dir, "chrdata.tal"), os.path.join(native.dir, "removed.tal"))
    talm(program, native.dir, "remove", "--data", "removed.tal", str(PLANTED))
    removed = open(os.path.join(native.dir, "removed.tal"), "rb").read()

    tabs = w.Tabs(page)
    w.started(page, w.SEAMLESS)
    page.input(STEPS)
    page.wait_for("the check after the end", "return Module.talmEnded && Module.talmSaved > 0 && Module.talmChecked > 0")
    tabs.open("b")
    page.input(w.UNCOVER + w.STROKE + w.TEACH_L + w.EXIT)
    page.wait_for("tab b's save", "return Module.talmEnded && Module.talmSaved > 0")
    assert page.data_in_indexeddb(machine) == now, page.data_in_indexeddb(machine)

    tabs("a").driver.find_element("css selector", f"#coach li[data-entry='{PLANTED}'] button").click()
    page.wait_for("the check again", "return Module.talmChecked > 1")
    assert page.data_in_indexeddb(machine) == now, "Remove took an entry from a file it had not checked"
    note = page.js("const n = document.querySelector('#coach p.note'); return n && n.textContent")
    assert note and "another tab" in note, note
    assert PLANTED in [e for e, _ in panel(page)["suspects"]], panel(page)
    remove_planted(page, machine, 2, removed)


PROBE = [("drag", 262, 97, 262, 163), ("click", 385, 98)]  # the planted stroke, then Match


def case_coach_match(page, native, machine, program):
    """"Remove" beside the program started on a loaded file: when nothing
    has reached the program yet, it starts again on the file without the
    entry, and Match reads as the desktop program reads talm remove's file.
    Once a button has reached it, the panel says the entry goes at the next
    start instead; Match reads with it until then, and the save at Exit
    keeps it removed."""
    native.run(STEPS, "coach")
    taught = native.data()
    loaded = os.path.join(native.dir, "..", "taught.tal")
    shutil.copy(os.path.join(native.dir, "chrdata.tal"), loaded)
    native.run(w.UNCOVER + PROBE + [("snap", "with.png")], "with")
    talm(program, native.dir, "remove", str(PLANTED))
    removed = native.data()
    native.run(w.UNCOVER + PROBE + [("snap", "without.png")], "without")
    assert native.snap("with.png") != native.snap("without.png"), "the probe reads the same with the entry and without"

    def load():
        page.js("window.talmBefore = true")
        page.driver.find_element("id", "load").send_keys(os.path.abspath(loaded))
        page.wait_for("the question", "return !document.getElementById('loadask').hidden")
        page.driver.find_element("id", "replace").click()
        page.wait_for("the check after the load",
                      "return !window.talmBefore && window.Module && Module.talmFrames > 0 && Module.talmChecked > 0")
        assert page.data_in_indexeddb(machine) == taught

    w.started(page, w.SEAMLESS)
    load()
    page.js("window.talmBefore = true")
    page.driver.find_element("css selector", f"#coach li[data-entry='{PLANTED}'] button").click()
    page.wait_for("the start again without the entry",
                  "return !window.talmBefore && window.Module && Module.talmFrames > 0 && Module.talmChecked > 0")
    assert page.data_in_indexeddb(machine) == removed, "Remove did not store what talm remove writes"
    assert PLANTED not in [e for e, _ in panel(page)["suspects"]], panel(page)
    page.input(w.UNCOVER + PROBE)
    page.expect_picture(native.snap("without.png"), "Match after Remove")

    load()
    page.input(w.UNCOVER)
    page.js("window.talmBefore = true")
    page.driver.find_element("css selector", f"#coach li[data-entry='{PLANTED}'] button").click()
    page.wait_for("the check after removing", "return Module.talmChecked > 1")
    assert page.js("return !!window.talmBefore"), "the program started again, losing what reached it"
    note = page.js("const n = document.querySelector('#coach p.note'); return n && n.textContent")
    assert note and "until it starts again" in note, note
    assert page.data_in_indexeddb(machine) == removed
    page.input(PROBE)
    page.expect_picture(native.snap("with.png"), "Match before the next start")
    page.input(w.EXIT)
    page.wait_for("the end", "return Module.talmEnded")
    assert page.data_in_indexeddb(machine) == removed, "the save at Exit put the removed entry back"


def main():
    web_dir, machine, program, talm_program = sys.argv[1:5]
    case = sys.argv[5] if len(sys.argv) > 5 else "coach"
    why = w.missing(web_dir, machine, ["talmcheck.wasm"])
    if why:
        print(why)
        return w.SKIP
    run = {"coach": case_coach, "coach_tabs": case_coach_tabs, "coach_match": case_coach_match}[case]
    w.on_page(web_dir, machine, program, lambda page, native: run(page, native, machine, talm_program))
    print(f"{case} on {machine}.html: ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
