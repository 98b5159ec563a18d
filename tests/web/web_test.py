#!/usr/bin/python3
"""The web pages in headless Chromium, beside the same machine run natively.

Usage: web_test.py CASE WEB_DIR MACHINE NATIVE_PROGRAM

WEB_DIR is the web build (scripts/web.sh writes out/web/); the test starts
its own server on it and its own browser. What the canvas shows is compared,
pixel by pixel, with the headless replay's snapshot of the same input. Exit
status 77: the web build or the browser is not there (skipped).
"""
import base64
import fcntl
import functools
import http.server
import math
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import zlib

SKIP = 77
try:
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    from selenium.common.exceptions import WebDriverException
    from selenium.webdriver.common.action_chains import ActionChains
    from selenium.webdriver.common.actions.action_builder import ActionBuilder
    from selenium.webdriver.common.keys import Keys
    from selenium.webdriver.common.actions.mouse_button import MouseButton
    from selenium.webdriver.common.actions import interaction
except ImportError:
    print("python3-selenium is not installed")
    sys.exit(SKIP)

# The wide board covers "TAL1" at start: its title bar dragged down uncovers
# it, a click brings it forward. Then "TAL1"'s buttons: Match (and the grid's
# Ok) at (385, 98), Regist at (385, 118); the wide board's Exit once moved.
UNCOVER = [("drag", 320, 58, 320, 278), ("click", 430, 210)]
STROKE = [("drag", 270, 95, 270, 165)]
TEACH_L = [("click", 385, 118), ("key", "l"), ("click", 385, 98)]
MATCH = [("click", 385, 98)]
EXIT = [("click", 535, 457)]
SEAMLESS = "?TALM_MOUSE_CAPTURE=seamless"
BANNER = "Character recognition workbench closed."


def read_png_rows(data, colours, what):
    """An 8-bit PNG's bytes of one of `colours` (its colour types):
    (width, height, bytes a pixel, palette, rows of its pixels' bytes)."""
    pos, idat, plte = 8, b"", []
    while pos < len(data):
        n = int.from_bytes(data[pos:pos + 4], "big")
        kind, body = data[pos + 4:pos + 8], data[pos + 8:pos + 8 + n]
        pos += 12 + n
        if kind == b"IHDR":
            w, h, depth, colour = int.from_bytes(body[0:4], "big"), int.from_bytes(body[4:8], "big"), body[8], body[9]
            assert depth == 8 and colour in colours and body[12] == 0, "not an 8-bit %s PNG" % what
        elif kind == b"PLTE":
            plte = [tuple(body[i:i + 3]) for i in range(0, n, 3)]
        elif kind == b"IDAT":
            idat += body
    bpp = {2: 3, 3: 1, 6: 4}[colour]
    raw, rows, prev, stride = zlib.decompress(idat), [], bytearray(w * bpp), w * bpp
    for y in range(h):
        f, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b, c = prev[i], prev[i - bpp] if i >= bpp else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        prev = line
    return w, h, bpp, plte, rows


def read_png(path):
    """An 8-bit indexed PNG: (width, height, palette, rows of indexes)."""
    w, h, _, plte, rows = read_png_rows(open(path, "rb").read(), (3,), "indexed")
    return w, h, plte, rows


def read_rgb_png(data):
    """An 8-bit RGB or RGBA PNG's bytes: (width, height, rows of RGB bytes)."""
    w, h, bpp, _, rows = read_png_rows(data, (2, 6), "RGB(A)")
    if bpp == 4:
        rows = [bytes(v for i, v in enumerate(r) if i % 4 != 3) for r in rows]
    return w, h, rows


def shown(text):
    """Text as the page's console shows it: printable characters and lines."""
    return "".join(c for c in text if c >= " " or c == "\n").strip()


def script_text(steps):
    return "".join(" ".join(str(v) for v in s) + "\n" for s in steps)


class Native:
    """The machine run headless in a folder of its own, through a link."""

    def __init__(self, program, machine, work):
        self.dir = os.path.join(work, "native")
        os.makedirs(self.dir)
        self.program = os.path.join(self.dir, machine)
        os.symlink(program, self.program)

    def run(self, steps, name, status=0):
        path = os.path.join(self.dir, name + ".talm")
        open(path, "w").write(script_text(steps))
        env = dict(os.environ, TALM_SCRIPT=path)
        r = subprocess.run([self.program], cwd=self.dir, env=env, capture_output=True, timeout=120)
        assert r.returncode == status, f"native {name}: status {r.returncode}\n{r.stderr.decode(errors='replace')}"
        return r.stdout.decode(errors="replace")

    def snap(self, name):
        return read_png(os.path.join(self.dir, name))

    def data(self):
        return open(os.path.join(self.dir, "chrdata.tal"), "rb").read()


class Quiet(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


class Page:
    """Headless Chromium on one machine's page, served from WEB_DIR."""

    def __init__(self, web_dir, machine, work):
        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(Quiet, directory=web_dir))
        threading.Thread(target=self.server.serve_forever, daemon=True).start()
        self.url = f"http://127.0.0.1:{self.server.server_address[1]}/{machine}.html"
        o = webdriver.ChromeOptions()
        o.binary_location = shutil.which("chromium")
        args = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
                "--disable-component-update", "--disable-sync", "--user-data-dir=" + os.path.join(work, "profile"),
                "--window-size=1400,1200"]
        if os.geteuid() == 0:
            args.append("--no-sandbox")
        for a in args:
            o.add_argument(a)
        self.driver = webdriver.Chrome(service=Service(shutil.which("chromedriver")), options=o)
        self.driver.set_script_timeout(30)
        self.downloads = os.path.join(work, "downloads")
        self.driver.execute_cdp_cmd("Page.setDownloadBehavior", {"behavior": "allow", "downloadPath": self.downloads})

    def download(self, button, name="chrdata.tal", timeout=60):
        """The file a click on BUTTON downloads, once whole; None if none
        came. Chromium puts an empty file by the name at once and renames the
        whole one over it from NAME.crdownload when it is done: the name alone
        says nothing about the bytes."""
        got = os.path.join(self.downloads, name)
        if os.path.exists(got):
            os.remove(got)
        self.driver.find_element("id", button).click()
        end = time.time() + timeout
        while time.time() < end:
            partial = [f for f in os.listdir(self.downloads) if f.endswith(".crdownload")] \
                if os.path.isdir(self.downloads) else []
            if os.path.exists(got) and os.path.getsize(got) > 0 and not partial:
                return open(got, "rb").read()
            time.sleep(0.1)
        return open(got, "rb").read() if os.path.exists(got) else None

    def close(self):
        self.driver.quit()
        self.server.shutdown()

    def before_load(self, js):
        self.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": js})

    def open(self, query=""):
        self.driver.get(self.url + query)

    def js(self, code, *args):
        return self.driver.execute_script(code, *args)

    def wait_for(self, what, code, timeout=30):
        end = time.time() + timeout
        while time.time() < end:
            try:
                v = self.js(code)
            except WebDriverException:  # the page is between two loads
                v = None
            if v:
                return v
            time.sleep(0.1)
        raise AssertionError(f"timed out waiting for {what}; status line: {self.status()!r}")

    def wait_for_lock_requests(self, name, n, what, timeout=60):
        """Waits until N requests for the lock NAME wait in its queue, from
        any tab of the page's origin."""
        end = time.time() + timeout
        count = 0
        while time.time() < end:
            count = self.driver.execute_async_script(
                "const done = arguments[arguments.length - 1];"
                "navigator.locks.query().then(q => done(q.pending.filter(r => r.name === arguments[0]).length),"
                " () => done(-1));", name)
            if count >= n:
                return
            time.sleep(0.1)
        raise AssertionError(f"timed out waiting for {what}: {count} waiting for {name}, want {n}")

    def status(self):
        return self.js("return document.getElementById('status').textContent")

    def console(self):
        return self.js("return document.getElementById('console').textContent")

    def canvas(self):
        """The machine's picture as the page has it (talmPicture()): width,
        height and RGB bytes."""
        b64 = self.js("""
            const c = talmPicture(), d = c.data;
            const rgb = new Uint8Array(c.width * c.height * 3);
            for (let i = 0, j = 0; i < d.length; i += 4) { rgb[j++] = d[i]; rgb[j++] = d[i + 1]; rgb[j++] = d[i + 2]; }
            let s = '';
            for (let i = 0; i < rgb.length; i += 8192) s += String.fromCharCode.apply(null, rgb.subarray(i, i + 8192));
            return [c.width, c.height, btoa(s)];""")
        return b64[0], b64[1], base64.b64decode(b64[2])

    def differences(self, png):
        w, h, plte, rows = png
        cw, ch, rgb = self.canvas()
        if (cw, ch) != (w, h):
            return f"canvas is {cw}x{ch}, picture {w}x{h}"
        bad, first = 0, None
        for y in range(h):
            row = rows[y]
            for x in range(w):
                i = 3 * (y * w + x)
                if tuple(rgb[i:i + 3]) != plte[row[x]]:
                    bad += 1
                    first = first or (x, y, tuple(rgb[i:i + 3]), row[x])
        return f"{bad} pixels differ, first (x, y, canvas colour, index) {first}" if bad else ""

    def expect_picture(self, png, what, timeout=30):
        end, diff = time.time() + timeout, "?"
        while time.time() < end:
            diff = self.differences(png)
            if not diff:
                return
            time.sleep(0.2)
        raise AssertionError(f"{what}: {diff}")

    def scale(self):
        return self.js("const c = document.getElementById('screen'); return c.clientWidth / c.width")

    def input(self, steps):
        """Real pointer and key events on the canvas, as an input script gives them."""
        el = self.driver.find_element("id", "screen")
        # Offsets count from the middle of the part of the canvas in view:
        # all of it, once a click further down the page has scrolled it.
        self.js("document.getElementById('screen').scrollIntoView({block: 'nearest', inline: 'nearest'})")
        s = self.scale()
        cw, ch = self.js("const c = document.getElementById('screen'); return [c.clientWidth, c.clientHeight]")

        def at(a, x, y):  # offsets from the element's centre, to the middle of pixel (x, y)
            a.pointer_action.move_to(el, math.floor((x + 0.5) * s - cw / 2), math.floor((y + 0.5) * s - ch / 2))

        for step in steps:
            a = ActionBuilder(self.driver, duration=0)
            if step[0] == "key":
                el.send_keys(step[1])
                continue
            if step[0] == "click":
                at(a, step[1], step[2])
                a.pointer_action.pointer_down().pointer_up()
            elif step[0] == "move":
                at(a, step[1], step[2])
            elif step[0] == "drag":
                x1, y1, x2, y2 = step[1:]
                at(a, x1, y1)
                a.pointer_action.pointer_down()
                n = max(1, (max(abs(x2 - x1), abs(y2 - y1)) + 3) // 4)
                for i in range(1, n + 1):
                    at(a, x1 + (x2 - x1) * i // n, y1 + (y2 - y1) * i // n)
                a.pointer_action.pointer_up()
            a.perform()
            time.sleep(0.1)

    def emulate(self, width, height, phone=False, dpr=1):
        """The page as a screen of WIDTH by HEIGHT CSS pixels shows it (DPR
        device pixels to the CSS pixel); a phone's has touch."""
        self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                                    {"width": width, "height": height, "deviceScaleFactor": dpr, "mobile": phone})
        self.driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": phone, "maxTouchPoints": 5})

    def rect(self, id):
        return self.js("const r = document.getElementById(arguments[0]).getBoundingClientRect();"
                       "return [r.left, r.top, r.right, r.bottom, innerWidth, innerHeight]", id)

    def client_of(self, x, y):
        """Where the page shows the centre of picture pixel (X, Y) now
        (talmClientOf), in client coordinates."""
        p = self.js("return talmClientOf(arguments[0], arguments[1])", x, y)
        return p["x"], p["y"]

    def zoom(self):
        """CSS pixels a picture pixel is shown at now."""
        return self.client_of(1, 0)[0] - self.client_of(0, 0)[0]

    def on_screen(self, x, y):
        """Picture pixel (X, Y) as a point of the viewport, and the picture
        pixel the page reads there."""
        left, top, right, bottom, _, _ = self.rect("screen")
        w, h = self.js("const c = document.getElementById('screen'); return [c.width, c.height]")
        fx, fy = self.client_of(x, y)
        cx, cy = math.floor(fx), math.floor(fy)
        return (cx, cy), (math.floor((cx - left) * w / (right - left)), math.floor((cy - top) * h / (bottom - top)))

    def fingers(self, paths, pause=0.03, kind=interaction.POINTER_TOUCH, button=0):
        """Fingers (or pens) along PATHS of client points, all together: down
        at the first point, through the rest, up at the last."""
        a = ActionBuilder(self.driver, duration=0)
        for i, path in enumerate(paths):
            p = a.add_pointer_input(kind, f"{kind}{i}")
            for n, (x, y) in enumerate(path):
                p.create_pointer_move(duration=0, x=round(x), y=round(y), origin="viewport")
                if n == 0:
                    p.create_pointer_down(button=button)
                p.create_pause(pause)
            p.create_pointer_up(button=button)
        a.perform()
        time.sleep(0.2)

    def screenshot(self):
        """What the viewport shows, device pixel by pixel: width, height, RGB rows."""
        png = base64.b64decode(self.driver.execute_cdp_cmd("Page.captureScreenshot", {"format": "png"})["data"])
        return read_rgb_png(png)

    def contacts(self, kind, paths, button=0):
        """Fingers (or a pen) along PATHS of picture pixels, all together: down
        at the first point, through the rest, up at the last. The picture
        pixels the page read along each path."""
        on = [[self.on_screen(x, y) for x, y in path] for path in paths]
        # A pause at each point: the program reads each one.
        self.fingers([[client for client, _ in path] for path in on], kind=kind, button=button)
        return [[px for _, px in path] for path in on]

    def data_in_indexeddb(self, machine):
        """chrdata.tal as IndexedDB holds it (Emscripten's IDBFS), or None."""
        b64 = self.driver.execute_async_script("""
            const done = arguments[arguments.length - 1], dir = '/' + arguments[0];
            const req = indexedDB.open(dir);
            req.onerror = () => done(null);
            req.onsuccess = () => {
              const db = req.result;
              if (!db.objectStoreNames.contains('FILE_DATA')) return done(null);
              const get = db.transaction('FILE_DATA').objectStore('FILE_DATA').get(dir + '/chrdata.tal');
              get.onsuccess = () => {
                const v = get.result;
                if (!v || !v.contents) return done(null);
                let s = '';
                for (const b of v.contents) s += String.fromCharCode(b);
                done(btoa(s));
              };
              get.onerror = () => done(null);
            };""", machine)
        return None if b64 is None else base64.b64decode(b64)


def started(page, query=""):
    page.open(query)
    page.wait_for("the first picture", "return Module.talmFrames > 0")


def case_start(page, native, machine):
    """Right after start the canvas is the replay's first snapshot."""
    native.run([("snap", "start.png")], "start")
    started(page)
    page.expect_picture(native.snap("start.png"), "start screen")
    assert page.scale() == int(page.scale()) and page.scale() >= 1, f"scale {page.scale()} is not a whole factor"


def case_teach(page, native, machine):
    """The pointer following the page's pointer through the scale: drag the
    wide board, teach "l" on TAL1, Exit, reload: IndexedDB holds the desktop's
    data file, and Match on the same stroke names the character."""
    native.run(UNCOVER[:1] + [("snap", "moved.png")] + UNCOVER[1:] + STROKE + TEACH_L + EXIT, "teach")
    taught = native.data()
    native.run(UNCOVER + STROKE + MATCH + [("snap", "match.png")], "match")

    started(page, SEAMLESS)
    # 1400 by 1200: ocrat is shown at 2, so the pointer goes through the scale.
    assert page.scale() == (2 if machine == "ocrat" else 1), f"scale {page.scale()}"
    page.input(UNCOVER[:1])
    page.expect_picture(native.snap("moved.png"), "wide board dragged by its title bar")
    hint = "const h = document.getElementById('hint'); return h.offsetWidth > 0 && h.textContent"
    assert page.js(hint) == "The pointer follows your mouse.", page.js(hint)
    page.input(UNCOVER[1:] + STROKE + TEACH_L + EXIT)
    page.wait_for("the end", "return Module.talmEnded && Module.talmSaved > 0")
    assert not page.js(hint), f"the mouse hint after the end: {page.js(hint)!r}"
    assert BANNER in page.console(), f"no exit banner on the page: {page.console()!r}"
    # The closing lines name where the page keeps what was taught.
    assert shown(page.console()).endswith(BANNER + "\nTaught characters are kept in this browser's storage for the page."), \
        page.console()
    assert page.js("return !document.getElementById('again').hidden"), "no Start again button"

    page.driver.find_element("id", "again").click()  # the same address, seamless
    page.wait_for("the first picture after the reload", "return window.Module && Module.talmFrames > 0")
    stored = page.data_in_indexeddb(machine)
    assert stored is not None, "no chrdata.tal in IndexedDB after the reload"
    assert stored == taught, f"IndexedDB holds {stored!r}, the desktop wrote {taught!r}"
    assert taught.count(b"\r\n") == 1 and taught.startswith(b"l"), f"not one line for l: {taught!r}"
    assert page.js("return Array.from(Module.FS.readFile('/%s/chrdata.tal'))" % machine) == list(taught)
    page.input(UNCOVER + STROKE + MATCH)
    page.expect_picture(native.snap("match.png"), "Match after the reload")

    got = page.download("download")
    assert got is not None, "Download chrdata.tal gave no file"
    assert got == taught, f"the downloaded file is not the desktop's: {got!r}"

    # Nothing taught in this run: nothing is said of keeping.
    page.input(EXIT)
    page.wait_for("the end of the run that taught nothing", "return Module.talmEnded")
    assert shown(page.console()).endswith(BANNER), page.console()


def case_locked(page, native, machine):
    """A click takes the mouse: from then on the page's motion counts in
    mickeys, so that at the speed every run starts with the pointer follows
    the hand one page pixel to one program pixel (scale 1): the same hand
    moves the wide board as far as the replay's moves do; a middle click
    gives the mouse back."""
    x, y, step, n = 320, 58, 4, 55
    native.run([("move", x, y), ("down", "left")] + [("move", x, y + step * (i + 1)) for i in range(n)]
               + [("up", "left"), ("snap", "moved.png")], "locked")
    started(page, "?TALM_SCALE=1")
    hint = "return document.getElementById('hint').textContent"
    assert page.js(hint) == "Click the screen to take the mouse.", page.js(hint)
    page.input([("drag", x, y, x, y + step * n)])
    page.expect_picture(native.snap("moved.png"), "wide board dragged with the mouse taken")
    lock = "return document.pointerLockElement === document.getElementById('screen')"
    assert page.js(lock), "the click did not take the mouse"
    assert page.js(hint) == "Escape or a middle click gives the mouse back.", page.js(hint)
    a = ActionBuilder(page.driver, duration=0)
    a.pointer_action.pointer_down(MouseButton.MIDDLE).pointer_up(MouseButton.MIDDLE)
    a.perform()
    page.wait_for("the mouse given back", "return !document.pointerLockElement")


def case_sound(page, native, machine):
    """The speaker: a save that fails shows "Data Save Error" with a beep as
    the box opens and one as it closes, at the replay's pitch and length; the
    page sounds them through Web Audio, which the first click started."""
    os.mkdir(os.path.join(native.dir, "chrdata.tal"))  # no file can be written there
    log = os.path.join(native.dir, "log")
    os.environ["TALM_LOG"] = log
    native.run(UNCOVER + STROKE + TEACH_L + EXIT, "sound")
    del os.environ["TALM_LOG"]
    want = [[int(w[1]), int(w[3])] for w in (l.split() for l in open(log)) if w[0] == "beep"]
    assert want, "the replay heard no beep"

    started(page, SEAMLESS)
    page.js("Module.FS.mkdir('/%s/chrdata.tal')" % machine)
    page.input(UNCOVER + STROKE + TEACH_L + EXIT)
    page.wait_for("the end", "return Module.talmEnded")
    assert page.js("return Module.talmBeeps") == want, (page.js("return Module.talmBeeps"), want)
    assert page.js("return !!Module.talmAudio && Module.talmBeepEnd > 0"), "no beep reached Web Audio"


def case_break(page, native, machine):
    """Ctrl-C typed on the page asks first, in a bar over the canvas: "Go on"
    leaves the run as it was; "Break" breaks it, and the program's handler
    ends it with the replay's words and status."""
    out = native.run([("key", "Ctrl-C"), ("wait", 100)], "break", status=1)
    started(page)
    el = page.driver.find_element("id", "screen")
    ask = page.driver.find_element("id", "ask")
    ctrl_c = lambda: ActionChains(page.driver).key_down(Keys.CONTROL).send_keys("c").key_up(Keys.CONTROL).perform()
    ActionChains(page.driver).click(el).perform()
    before = page.console()
    ctrl_c()
    page.wait_for("the question", "return !document.getElementById('ask').hidden")
    assert " ".join(ask.text.split()) == "Ctrl-C breaks the program: nothing taught in this run is saved. Break Go on", ask.text
    page.driver.find_element("id", "goon").click()
    time.sleep(1)
    assert not page.js("return !!Module.talmEnded"), "Go on ended the run"
    assert not ask.is_displayed(), "the question stays after Go on"
    assert page.console() == before, page.console()
    el.click()
    ctrl_c()
    page.wait_for("the question again", "return !document.getElementById('ask').hidden")
    page.driver.find_element("id", "break").click()
    page.wait_for("the end", "return Module.talmEnded")
    assert "status 1" in page.status(), page.status()
    assert shown(page.console()) == shown(out), (page.console(), out)


def case_bad_input(page, native, machine):
    """No WebAssembly: one line. Storage refused: a line, and the program runs.
    A loaded file in which the engine reads no entry: refused."""
    page.before_load("if (sessionStorage.getItem('case') === 'nowasm') delete window.WebAssembly;"
                     "if (sessionStorage.getItem('case') === 'noidb')"
                     " IDBFactory.prototype.open = () => { throw new DOMException('refused', 'InvalidStateError'); };")
    page.open()
    page.js("sessionStorage.setItem('case', 'nowasm')")
    page.open()
    page.wait_for("the no-WebAssembly line", "return document.getElementById('status').textContent")
    assert "WebAssembly" in page.status(), page.status()
    assert page.js("return typeof Module === 'undefined'"), "the machine was loaded without WebAssembly"

    native.run([("snap", "start.png")], "start")
    page.js("sessionStorage.setItem('case', 'noidb')")
    page.open()
    page.wait_for("the first picture", "return Module.talmFrames > 0")
    assert "refuses storage" in page.status(), page.status()
    page.expect_picture(native.snap("start.png"), "start screen without storage")

    # A file in which the engine reads no entry (a PNG, say) is refused with
    # one line, and what the page holds stays as it was.
    junk = b"\x89PNG\r\n\x1a\n this is no data file \xff\xfe\r\nl 1 2 3\r\n" + bytes(range(256))
    path = os.path.join(native.dir, "..", "junk.png")
    with open(path, "wb") as f:
        f.write(junk)
    page.js("sessionStorage.setItem('case', '')")
    page.open()
    page.wait_for("the first picture", "return Module.talmFrames > 0")
    held = page.data_in_indexeddb(machine)
    page.driver.find_element("id", "load").send_keys(os.path.abspath(path))
    page.wait_for("the refusal", "return document.getElementById('status').textContent")
    assert page.status() == "junk.png holds no entry the engine reads: not loaded, nothing changed.", page.status()
    assert page.data_in_indexeddb(machine) == held, "a refused file changed what the page holds"
    assert page.js("return document.getElementById('loadask').hidden"), "a refused file was offered"
    assert not page.js("return !!Module.talmEnded"), "the refusal ended the run"
    # A good file next: the question alone, the refusal is gone.
    good = os.path.join(native.dir, "..", "good.tal")
    with open(good, "wb") as f:
        f.write(entries("a"))
    page.driver.find_element("id", "load").send_keys(os.path.abspath(good))
    page.wait_for("the question", "return !document.getElementById('loadask').hidden")
    assert page.status() == "" and not page.js("return document.getElementById('status').offsetHeight"), page.status()
    page.driver.find_element("id", "keep").click()
    assert page.status() == "" and page.js("return document.getElementById('loadask').hidden")


def entries(*chars):
    """Data file lines the engine reads: a character and its 26 values."""
    return b"".join(c.encode() + b"," + b",".join(b"%d" % ((i * 7 + ord(c)) % 9) for i in range(26)) + b"\r\n"
                    for c in chars)


def case_load(page, native, machine):
    """A desktop file loaded: the page says how many entries it holds and
    asks; "Replace" makes it the page's file, "Add" puts its entries after
    the page's (the download then gives the old lines, then the new); the
    file from before stays on offer until the next save, and the program
    starts again with the result, as the desktop program starts with it."""
    first, second = entries("a", "b"), entries("x", "y", "z")
    files = {}
    for name, body in (("first.tal", first), ("second.tal", second)):
        files[name] = os.path.join(native.dir, "..", name)
        with open(files[name], "wb") as f:
            f.write(body)
    started(page, SEAMLESS)

    def load(name, choice):
        page.driver.find_element("id", "load").send_keys(os.path.abspath(files[name]))
        page.wait_for("the question", "return !document.getElementById('loadask').hidden")
        question = page.js("return document.getElementById('loadwhat').textContent")
        page.js("Module.talmFrames = 0")
        page.driver.find_element("id", choice).click()
        page.wait_for("the start after loading", "return window.Module && Module.talmFrames > 0")
        return question

    q = load("first.tal", "replace")
    assert q == "first.tal holds 2 entries. Add them to the 0 here, or replace them?", q
    assert page.data_in_indexeddb(machine) == first
    assert load("second.tal", "add") == "second.tal holds 3 entries. Add them to the 2 here, or replace them?"
    assert page.data_in_indexeddb(machine) == first + second, page.data_in_indexeddb(machine)

    def downloaded(button):
        got = page.download(button)
        assert got is not None, f"{button} gave no file"
        return got

    assert downloaded("download") == first + second, "the download after adding"
    old = downloaded("download-old")
    assert old == first, ("the file from before the load", old, page.status())
    assert "Data Load Error" not in page.console(), page.console()

    assert load("first.tal", "replace") == "first.tal holds 2 entries. Add them to the 5 here, or replace them?"
    assert page.data_in_indexeddb(machine) == first
    assert downloaded("download-old") == first + second, "the file from before the replace"
    # The next save ("Exit" after teaching writes the file) takes the offer away.
    page.input(UNCOVER + STROKE + TEACH_L + EXIT)
    page.wait_for("the end", "return Module.talmEnded")
    page.wait_for("the offer withdrawn", "return document.getElementById('download-old').hidden")


def line(x1, y1, x2, y2, step=4):
    n = max(1, (max(abs(x2 - x1), abs(y2 - y1)) + step - 1) // step)
    return [(x1 + (x2 - x1) * i // n, y1 + (y2 - y1) * i // n) for i in range(n + 1)]


def held(points, *buttons):
    """The replay of a contact along POINTS holding BUTTONS."""
    steps = [("move",) + tuple(points[0])] + [("down", b) for b in buttons]
    steps += [("move",) + tuple(p) for p in points[1:]]
    return steps + [("up", b) for b in buttons]


SIZES = [(1920, 1080, False), (800, 600, False), (390, 844, True), (844, 390, True)]


def narrow(width, height):
    """A small screen, as the page's style names it."""
    return width <= 700 or height <= 500


def case_fit(page, native, machine):
    """The whole screen at the largest whole factor that fits below the
    header, and below 1x scaled down to fit: on every screen the whole of the
    machine's screen (every board button with it) and the header are visible
    (on ocr98's small screens once "Whole screen" is pressed: the first view
    there is the boards' top-left 640 by 480, fitted); turning the screen
    refits at once."""
    w, h = (640, 480) if machine == "ocrat" else (1024, 768)
    for width, height, phone in SIZES:
        page.emulate(width, height, phone)
        started(page)
        for turned in (False, True):
            if turned:
                page.emulate(height, width, phone)
                time.sleep(0.3)
            where = f"{height}x{width}" if turned else f"{width}x{height}"
            _, vtop, _, _, vw, vh = page.rect("view")
            if machine == "ocr98" and not turned and narrow(width, height):
                left, top, right, bottom, _, _ = page.rect("view")
                z = min((right - left) / 640, (bottom - top) / 480)
                assert abs(page.zoom() - z) < 1e-3, (where, "the boards' view", page.zoom(), z)
                for x, y in (0, 0), (639, 479):
                    cx, cy = page.client_of(x, y)
                    assert left <= cx <= right and top <= cy <= bottom, (where, "the boards not in view", x, y, cx, cy)
                page.driver.find_element("id", "whole").click()
            left, top, right, bottom, _, _ = page.rect("screen")
            assert left >= 0 and top >= 0 and right <= vw + 0.5 and bottom <= vh + 0.5, (where, left, top, right, bottom)
            _, htop, _, hbottom, _, _ = page.rect("download")
            assert htop >= 0 and hbottom <= top, (where, "the header's buttons", htop, hbottom, top)
            _, wtop, _, wbottom, _, _ = page.rect("whole")
            assert wtop >= 0 and wbottom <= top, (where, "Whole screen", wtop, wbottom, top)
            scale = (right - left) / w
            room = min((page.js("return document.documentElement.clientWidth") - 8) / w, (vh - vtop - 4) / h)
            want = math.floor(room) if room >= 1 else room
            assert abs(scale - want) < 1e-3, (where, scale, want)
            assert abs((bottom - top) / h - scale) < 1e-3, (where, "pixels not square")
            assert abs(top - vtop) < 1e-3, (where, "the whole screen not at the view's top", top, vtop)
            for x, y in [(385, 98), (385, 118), (385, 138), (385, 158), (535, 457), (535, 237)]:
                (vx, vy), _ = page.on_screen(x, y)
                assert 0 <= vx < vw and 0 <= vy < vh, (where, "button", x, y)


def case_touch(page, native, machine):
    """A phone: a finger draws on "TAL1" under it, two fingers together rub a
    stroke out, a pen draws, its barrel button and its eraser rub; "L" is
    taught and matched with touch alone. Each time the canvas shows what the
    replay of the same points shows."""
    page.emulate(390, 844, True)
    started(page)
    steps = []

    def same(what):
        native.run(steps + [("snap", "now.png")], "touch")
        page.expect_picture(native.snap("now.png"), what)

    def finger(points, *buttons, kind=interaction.POINTER_TOUCH, button=0):
        read = page.contacts(kind, [points], button)[0]
        steps.extend(held(read, *buttons))

    def tap(x, y):
        finger([(x, y)], "left")

    finger(line(320, 58, 320, 278), "left")
    tap(430, 210)
    finger(line(270, 95, 270, 165), "left")
    same("a finger's stroke on TAL1")
    two = page.contacts(interaction.POINTER_TOUCH, [[(270, 130)], [(300, 130)]])
    steps.extend(held(two[0], "left", "right"))
    same("two fingers rubbed the stroke out")
    finger(line(250, 100, 250, 160), "left", kind=interaction.POINTER_PEN)
    same("a pen's stroke")
    finger(line(240, 120, 260, 120), "right", kind=interaction.POINTER_PEN, button=2)
    same("the pen's barrel button rubbed")
    # The eraser end (button 5, which the driver cannot send): the page's own events.
    read = []
    for n, (x, y) in enumerate(line(240, 140, 260, 140)):
        (vx, vy), px = page.on_screen(x, y)
        read.append(px)
        kind = "pointerdown" if n == 0 else "pointermove"
        page.js("document.getElementById('screen').dispatchEvent(new PointerEvent(arguments[0], {pointerId: 7,"
                " pointerType: 'pen', button: arguments[0] === 'pointerdown' ? 5 : -1, buttons: 32,"
                " clientX: arguments[1], clientY: arguments[2], bubbles: true, cancelable: true}))", kind, vx, vy)
        time.sleep(0.03)
    page.js("document.getElementById('screen').dispatchEvent(new PointerEvent('pointerup', {pointerId: 7,"
            " pointerType: 'pen', button: 5, buttons: 0, clientX: arguments[0], clientY: arguments[1],"
            " bubbles: true}))", *page.on_screen(*line(240, 140, 260, 140)[-1])[0])
    time.sleep(0.2)
    steps.extend(held(read, "right"))
    same("the pen's eraser rubbed")

    # "L" taught and matched by touch: Clear, the L, "Regist", its cell, "Ok";
    # Clear, the L again, "Match".
    def el():
        finger(line(240, 100, 240, 160) + line(240, 160, 280, 160)[1:], "left")

    tap(385, 138)
    el()
    tap(385, 118)
    tap(312, 198)  # "L" in the grid: row 0, column 11
    tap(385, 98)
    tap(385, 138)
    el()
    tap(385, 98)
    same("L taught and matched by touch")


def pinch(page, at, d0, d1, move=(0, 0), steps=8):
    """Two fingers on a line across client point AT, D0 apart, spread (or
    pinched) to D1 apart while their middle moves by MOVE."""
    (x, y), paths = at, [[], []]
    for i in range(steps + 1):
        d = d0 + (d1 - d0) * i / steps
        mx, my = x + move[0] * i / steps, y + move[1] * i / steps
        paths[0].append((mx - d / 2, my))
        paths[1].append((mx + d / 2, my))
    page.fingers(paths)


def whole_zoom(page, machine):
    """The zoom at which the whole screen fits the view."""
    w, h = (640, 480) if machine == "ocrat" else (1024, 768)
    _, top, _, _, _, vh = page.rect("view")
    room = min((page.js("return document.documentElement.clientWidth") - 8) / w, (vh - top - 4) / h)
    return math.floor(room) if room >= 1 else room


def case_zoom(page, native, machine):
    """On a phone two fingers that move zoom the view about their middle and
    pan it, from the whole screen up to 4 CSS pixels a pixel, and press
    nothing: the picture stays as the machine drew it. "Whole screen" shows
    all of it again. On a desktop Ctrl and the wheel (a trackpad's pinch)
    zoom about the pointer, and the wheel alone pans a zoomed view."""
    page.emulate(390, 844, True)
    started(page)
    page.driver.find_element("id", "whole").click()
    whole = whole_zoom(page, machine)
    assert abs(page.zoom() - whole) < 1e-3, (page.zoom(), whole)
    picture = page.canvas()
    # Beside the picture, in the view's room below it, a finger or a pen
    # presses nothing.
    below = page.rect("screen")[3] + 100
    assert below < page.rect("view")[3], "no room below the picture"
    for kind in (interaction.POINTER_TOUCH, interaction.POINTER_PEN):
        page.fingers([[(100, below), (200, below + 20), (300, below)]], kind=kind)
    assert page.canvas() == picture, "a contact beside the picture reached the machine"

    # Spread about TAL1's drawing area: it stays under the fingers' middle.
    at = page.client_of(270, 130)
    pinch(page, at, 40, 120)
    z = page.zoom()
    assert abs(z - 3 * whole) < 0.05 * whole, ("spread three times", z, whole)
    got = page.client_of(270, 130)
    assert abs(got[0] - at[0]) <= z and abs(got[1] - at[1]) <= z, ("the point under the fingers moved", at, got)
    # Moved together, they pan: the picture follows them.
    pinch(page, at, 80, 80, move=(-60, 30))
    assert abs(page.zoom() - z) < 1e-3, ("panning zoomed", page.zoom(), z)
    moved = page.client_of(270, 130)
    assert abs(moved[0] - got[0] + 60) <= 1 and abs(moved[1] - got[1] - 30) <= 1, ("pan", got, moved)
    # No further than 4, and no smaller than the whole screen.
    pinch(page, (195, 400), 30, 300)
    pinch(page, (195, 400), 30, 300)
    assert abs(page.zoom() - 4) < 1e-3, ("zoomed in all the way", page.zoom())
    pinch(page, (195, 300), 300, 30)
    pinch(page, (195, 300), 300, 30)
    assert abs(page.zoom() - whole) < 1e-3, ("pinched out all the way", page.zoom(), whole)
    pinch(page, (195, 200), 40, 200)
    assert page.zoom() > 2 * whole
    page.driver.find_element("id", "whole").click()
    assert abs(page.zoom() - whole) < 1e-3, ("Whole screen", page.zoom(), whole)
    assert page.canvas() == picture, "zooming changed the machine's picture"

    # A desktop: Ctrl and the wheel, about the pointer.
    page.emulate(1280, 800)
    started(page)
    whole = whole_zoom(page, machine)
    assert abs(page.zoom() - whole) < 1e-3, (page.zoom(), whole)

    def wheel(x, y, dy, ctrl):
        page.driver.execute_cdp_cmd("Input.dispatchMouseEvent", {"type": "mouseWheel", "x": x, "y": y, "deltaX": 0,
                                                                 "deltaY": dy, "modifiers": 2 if ctrl else 0})
        time.sleep(0.1)

    x, y = page.client_of(270, 130)
    wheel(round(x), round(y), -300, True)
    z = page.zoom()
    assert abs(z - whole * math.e) < 0.01 * z, ("Ctrl and the wheel zoom in", z, whole)
    gx, gy = page.client_of(270, 130)
    assert abs(gx - round(x)) <= z and abs(gy - round(y)) <= z, ("the point under the pointer moved", (x, y), (gx, gy))
    wheel(round(x), round(y), 100, False)
    assert abs(page.zoom() - z) < 1e-3 and abs(page.client_of(270, 130)[1] - (gy - 100)) <= 1, \
        ("the wheel pans", page.zoom(), page.client_of(270, 130), gy)
    wheel(round(x), round(y), 3000, True)
    assert abs(page.zoom() - whole) < 1e-3, ("Ctrl and the wheel zoom out to the whole screen", page.zoom(), whole)
    inside = lambda: [a - b for a, b in zip(page.rect("screen")[:4], page.rect("view")[:4])]
    before = inside()
    wheel(round(x), round(y), 100, False)
    assert inside() == before and abs(page.zoom() - whole) < 1e-3, "the wheel moved the whole screen in its view"


def case_pad(page, native, machine):
    """The phone as a handwriting pad: zoomed on "TAL1" with two fingers, a
    finger draws where it touches and the view stays still while it does; a
    tap presses a button; two fingers that touch and lift without moving are
    both buttons (the stroke rubbed out). Each time the picture is the
    replay's of the same points."""
    page.emulate(390, 844, True)
    started(page)
    page.driver.find_element("id", "whole").click()
    steps = []

    def same(what):
        native.run(steps + [("snap", "now.png")], "pad")
        page.expect_picture(native.snap("now.png"), what)

    def finger(points, *buttons):
        read = page.contacts(interaction.POINTER_TOUCH, [points])[0]
        steps.extend(held(read, *buttons))

    finger(line(320, 58, 320, 278), "left")
    finger([(430, 210)], "left")
    same("TAL1 uncovered by touch")
    # TAL1's drawing area and its buttons fill the width.
    x0, _ = page.client_of(230, 130)
    x1, _ = page.client_of(400, 130)
    at = page.client_of(315, 130)
    pinch(page, at, 40, 40 * 382 / (x1 - x0), move=(195 - at[0], 300 - at[1]))
    z = page.zoom()
    assert z > 2, ("zoomed on TAL1", z)
    for x, y in [(240, 95), (300, 165), (385, 98), (385, 138)]:
        cx, cy = page.client_of(x, y)
        assert 0 <= cx < 390 and 0 <= cy < 844, ("not in view", x, y, cx, cy)
    still = page.client_of(270, 130), page.zoom()
    finger(line(270, 95, 270, 165, step=2), "left")
    assert (page.client_of(270, 130), page.zoom()) == still, "the view moved while a finger drew"
    same("a finger's stroke on TAL1, zoomed")
    two = page.contacts(interaction.POINTER_TOUCH, [[(270, 130)], [(280, 130)]])
    steps.extend(held(two[0], "left", "right"))
    same("two fingers still rubbed the stroke out, zoomed")
    finger(line(250, 100, 250, 160, step=2) + line(250, 160, 280, 160, step=2)[1:], "left")
    finger([(385, 98)], "left")  # Match
    assert (page.client_of(270, 130), page.zoom()) == still, "the view moved while a finger pressed"
    same("drawn and Match pressed, zoomed")


def case_smooth(page, native, machine):
    """At device scale 1 the whole screen on a phone is shown at less than a
    device pixel a pixel: every line of the picture one pixel thick (the
    drawing areas' borders, the letters) still shows, each device pixel the
    average of the pixels it covers, none dropped as every other one is when
    the picture is only scaled."""
    page.emulate(390, 844, True)
    started(page)
    page.driver.find_element("id", "whole").click()
    assert page.zoom() < 1
    time.sleep(0.5)
    w, h, rgb = page.canvas()
    px = lambda x, y: rgb[3 * (y * w + x):3 * (y * w + x) + 3]
    left, top, right, bottom, _, _ = page.rect("screen")
    shown_at = lambda x, y: (left + (x + 0.5) * (right - left) / w, top + (y + 0.5) * (bottom - top) / h)
    assert shown_at(7, 9) == page.client_of(7, 9)
    sw, sh, shot = page.screenshot()
    assert (sw, sh) == (390, 844), (sw, sh)
    lines, faint = 0, []
    for y in range(1, h - 1):
        for x in range(1, w - 1):
            c = px(x, y)
            for across, (ax, ay), (bx, by) in ((True, (x, y - 1), (x, y + 1)), (False, (x - 1, y), (x + 1, y))):
                bg = px(ax, ay)
                if bg == c or px(bx, by) != bg:
                    continue
                # The middle of a run of 9 such pixels along the line.
                run = [(x + i, y) if across else (x, y + i) for i in range(-4, 5)]
                if any(not (0 < u < w - 1 and 0 < v < h - 1) or px(u, v) != c or
                       px(u + (0 if across else -1), v - (1 if across else 0)) != bg or
                       px(u + (0 if across else 1), v + (1 if across else 0)) != bg for u, v in run):
                    continue
                lines += 1
                contrast = max(abs(a - b) for a, b in zip(c, bg))
                # The device pixels over the line and its two neighbours.
                ux, uy = shown_at(x - (0 if across else 1), y - (1 if across else 0))
                vx, vy = shown_at(x + (0 if across else 1), y + (1 if across else 0))
                seen = 0
                for sy in range(math.floor(uy), math.ceil(vy) + 1):
                    for sx in range(math.floor(ux), math.ceil(vx) + 1):
                        if 0 <= sx < sw and 0 <= sy < sh:
                            s = shot[sy][3 * sx:3 * sx + 3]
                            seen = max(seen, max(abs(a - b) for a, b in zip(s, bg)))
                if seen < 0.15 * contrast:
                    faint.append((x, y, "across" if across else "down", seen, contrast))
    assert lines > 50, f"only {lines} one-pixel lines found"
    assert not faint, f"{len(faint)} of {lines} one-pixel lines drop out, first {faint[:5]}"


LAYOUT_SIZES = [(1280, 800, False), (1366, 768, False), (1920, 1080, False), (390, 844, True), (844, 390, True)]


def settled(page, what, quiet=1.0, timeout=15):
    """Waits for QUIET seconds in which no attribute, style, text or node of
    the document changes."""
    page.js("""window.talmChanges = [];
        window.talmWatched = performance.now();
        new MutationObserver(rs => { for (const r of rs)
            talmChanges.push([performance.now(), r.type, r.target.id || r.target.nodeName, r.attributeName || '']); })
          .observe(document, {subtree: true, attributes: true, childList: true, characterData: true});""")
    end = time.time() + timeout
    while time.time() < end:
        since = page.js("const c = talmChanges;"
                        "return performance.now() - (c.length ? c[c.length - 1][0] : talmWatched)")
        if since >= quiet * 1000:
            return
        time.sleep(0.1)
    changes = page.js("return [talmChanges.length, talmChanges.slice(-5)]")
    raise AssertionError(f"{what}: the page never settled for {quiet} s in {timeout} s: {changes[0]} changes, last {changes[1]}")


def case_layout(page, native, machine):
    """An idle page changes nothing: at each size, on a first visit (ocr98
    says "Data Load Error" under the canvas, which makes the page taller
    than the window on a desktop) and once a data file is stored, the
    document settles, and stays so, within a few seconds of the start."""
    for visit in ("first", "later"):
        if visit == "later":
            path = os.path.join(native.dir, "..", "stored.tal")
            with open(path, "wb") as f:
                f.write(entries("a", "b"))
            page.driver.find_element("id", "load").send_keys(os.path.abspath(path))
            page.wait_for("the question", "return !document.getElementById('loadask').hidden")
            page.js("Module.talmFrames = 0")
            page.driver.find_element("id", "replace").click()
            page.wait_for("the start after loading", "return window.Module && Module.talmFrames > 0")
        for width, height, phone in LAYOUT_SIZES:
            page.emulate(width, height, phone)
            started(page)
            where = f"{machine} at {width}x{height}, {visit} visit"
            if visit == "first" and machine == "ocr98":
                assert "Data Load Error" in page.console(), (where, page.console())
            settled(page, where)
            time.sleep(1)
            n = page.js("return talmChanges.length")
            assert n == 0, (where, "changed again once settled", page.js("return talmChanges.slice(-5)"))


TEACH_DASH = [("click", 385, 118), ("key", "-"), ("click", 385, 98)]


class Tabs:
    """Tabs of one browser session on the page's origin; the page's calls
    act on the tab switched to."""

    def __init__(self, page):
        self.page = page
        self.handles = {"a": page.driver.current_window_handle}

    def open(self, name, address=None):
        self.page.driver.switch_to.new_window("tab")
        self.handles[name] = self.page.driver.current_window_handle
        if address:
            self.page.driver.get(address)
        else:
            started(self.page, SEAMLESS)

    def __call__(self, name):
        self.page.driver.switch_to.window(self.handles[name])
        return self.page


def case_tabs(page, native, machine):
    """Two tabs of the page, each started before the other saved, each
    teaching its own character: the stored file ends with both lines, as two
    runs of the desktop program one after the other write it. A lock on the
    stored file held from a third tab makes both saves wait, and once let go
    both are kept; held past 10 seconds, the save fails as the desktop's does
    when its lock is held ("Data Save Error" and its beeps, the same closing
    lines), and the stored file stays as it was. "Load chrdata.tal" with "Add"
    in a tab that started before another saved keeps what that one saved."""
    for name, teach in (("l", TEACH_L), ("dash", TEACH_DASH), ("l2", TEACH_L), ("dash2", TEACH_DASH)):
        native.run(UNCOVER + STROKE + teach + EXIT, name)
        if name == "dash":
            both = native.data()
    four = native.data()
    log = os.path.join(native.dir, "log")
    with open(os.path.join(native.dir, "chrdata.tal.lock"), "a") as held:
        fcntl.flock(held, fcntl.LOCK_EX)
        os.environ["TALM_LOG"] = log
        try:
            refused = native.run(UNCOVER + STROKE + TEACH_L + EXIT, "refused")
        finally:
            del os.environ["TALM_LOG"]
    assert native.data() == four, "the desktop program saved through a held lock"
    beeps = [[int(w[1]), int(w[3])] for w in (l.split() for l in open(log)) if w[0] == "beep"]
    assert beeps, "the refused save gave no beep"

    tabs = Tabs(page)
    started(page, SEAMLESS)
    tabs.open("b")
    for name, teach in (("a", TEACH_L), ("b", TEACH_DASH)):
        tabs(name).input(UNCOVER + STROKE + teach + EXIT)
        tabs(name).wait_for(f"tab {name}'s save", "return Module.talmEnded && Module.talmSaved > 0")
    assert page.data_in_indexeddb(machine) == both, page.data_in_indexeddb(machine)

    # A third tab holds the lock; the saves queue behind it in turn.
    tabs.open("c", page.url.rsplit("/", 1)[0] + "/index.html")
    page.js("navigator.locks.request(arguments[0], () => new Promise(letGo => { window.letGo = letGo; }))",
            f"/{machine}/chrdata.tal")
    page.wait_for("the third tab's lock", "return !!window.letGo")
    for waiting, (name, teach) in enumerate((("a", TEACH_L), ("b", TEACH_DASH)), 1):
        tabs(name).js("location.reload()")
        page.wait_for(f"tab {name} again", "return window.Module && Module.talmFrames > 0 && !Module.talmEnded")
        page.input(UNCOVER + STROKE + teach + EXIT)
        # The saves ask for the lock in this order: the next tab's Exit only
        # once this one's request is in the queue, however slow the machine.
        page.wait_for_lock_requests(f"/{machine}/chrdata.tal", waiting, f"tab {name}'s save at the lock")
    time.sleep(1)
    for name in "ab":
        assert not tabs(name).js("return !!Module.talmEnded"), f"tab {name} ended before the lock was let go"
    assert page.data_in_indexeddb(machine) == both, "a save went through the held lock"
    tabs("c").js("window.letGo()")
    for name in "ab":
        tabs(name).wait_for(f"tab {name}'s save", "return Module.talmEnded && Module.talmSaved > 0")
        assert "Data Save Error" not in page.console(), page.console()
    assert page.data_in_indexeddb(machine) == four, page.data_in_indexeddb(machine)

    # Held past the limit: the save fails, nothing changed.
    tabs("c").js("window.letGo = null;"
                 "navigator.locks.request(arguments[0], () => new Promise(letGo => { window.letGo = letGo; }))",
                 f"/{machine}/chrdata.tal")
    page.wait_for("the third tab's lock again", "return !!window.letGo")
    tabs("a").js("location.reload()")
    page.wait_for("tab a again", "return window.Module && Module.talmFrames > 0 && !Module.talmEnded")
    page.input(UNCOVER + STROKE + TEACH_L + EXIT)
    page.wait_for("the refused save's end", "return Module.talmEnded", timeout=60)
    assert page.js("return Module.talmBeeps") == beeps, (page.js("return Module.talmBeeps"), beeps)
    assert shown(page.console()) == shown(refused.replace(os.path.realpath(native.dir), f"/{machine}")), \
        (page.console(), refused)
    tabs("c").js("window.letGo()")
    time.sleep(1)
    assert page.data_in_indexeddb(machine) == four, "the refused save changed the stored file"

    # A file loaded with "Add" in a tab that started before the other saved:
    # its entries go after the lines saved a moment before.
    native.run(UNCOVER + STROKE + TEACH_L + EXIT, "five")
    five = native.data()
    added = os.path.join(native.dir, "..", "added.tal")
    with open(added, "wb") as f:
        f.write(entries("x", "y"))
    tabs("b").js("location.reload()")
    page.wait_for("tab b again", "return window.Module && Module.talmFrames > 0 && !Module.talmEnded")
    tabs("a").js("location.reload()")
    page.wait_for("tab a again", "return window.Module && Module.talmFrames > 0 && !Module.talmEnded")
    page.input(UNCOVER + STROKE + TEACH_L + EXIT)
    page.wait_for("tab a's save", "return Module.talmEnded && Module.talmSaved > 0")
    tabs("b").driver.find_element("id", "load").send_keys(os.path.abspath(added))
    page.wait_for("the question", "return !document.getElementById('loadask').hidden")
    page.js("Module.talmFrames = 0")
    page.driver.find_element("id", "add").click()
    page.wait_for("the start after loading", "return window.Module && Module.talmFrames > 0")
    assert page.data_in_indexeddb(machine) == five + entries("x", "y"), page.data_in_indexeddb(machine)


CASES = {"tabs": case_tabs, "start": case_start, "teach": case_teach, "locked": case_locked, "sound": case_sound, "break": case_break, "bad_input": case_bad_input,
         "load": case_load, "fit": case_fit, "touch": case_touch, "zoom": case_zoom, "pad": case_pad,
         "smooth": case_smooth, "layout": case_layout}


def missing(web_dir, machine, files=()):
    """Why a page test cannot run here (the build or the browser is not
    there), or None."""
    for f in (machine + ".wasm",) + tuple(files):
        if not os.path.exists(os.path.join(web_dir, f)):
            return f"no {f} in {web_dir} (scripts/web.sh makes it)"
    for tool in ("chromium", "chromedriver"):
        if not shutil.which(tool):
            return f"{tool} is not installed"
    return None


def on_page(web_dir, machine, program, case):
    """Runs case(page, native) in a folder of its own, with the page and the
    native machine it is compared with."""
    work = tempfile.mkdtemp(prefix="talm-web-")
    page = None
    try:
        native = Native(program, machine, work)
        page = Page(web_dir, machine, work)
        case(page, native)
    finally:
        if page:
            page.close()
        shutil.rmtree(work, ignore_errors=True)


def main():
    case, web_dir, machine, program = sys.argv[1:5]
    why = missing(web_dir, machine)
    if why:
        print(why)
        return SKIP
    on_page(web_dir, machine, program, lambda page, native: CASES[case](page, native, machine))
    print(f"{case} on {machine}.html: ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
