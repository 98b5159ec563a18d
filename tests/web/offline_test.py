#!/usr/bin/python3
"""The page as an app that works offline, in headless Chromium.

Usage: offline_test.py WEB_DIR MACHINE NATIVE_PROGRAM

A copy of the web build is served, the page is visited once (the service
worker keeps the build), "l" is taught and saved; then the server is stopped
and Chromium is set offline, and the page, reloaded, must draw the start
screen pixel for pixel as the native replay does, find the data in IndexedDB
and read the stroke as "l" on "Match". Then a new build on the same address:
at the next visit it replaces the old files, and the old cache is gone.
Exit status 77: the web build or the browser is not there (skipped).
"""
import functools
import http.server
import json
import os
import shutil
import subprocess
import sys
import tempfile
import threading

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import web_test  # noqa: E402  (the pages' harness: Page, Native, the steps)
from web_test import EXIT, MATCH, SEAMLESS, SKIP, STROKE, TEACH_L, UNCOVER  # noqa: E402

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")


class Server:
    """The build served on one port, which may be stopped and started again."""

    def __init__(self, folder, port=0):
        self.folder = folder
        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", port), functools.partial(web_test.Quiet, directory=folder))
        self.port = self.httpd.server_address[1]
        threading.Thread(target=self.httpd.serve_forever, daemon=True).start()

    def stop(self):
        self.httpd.shutdown()
        self.httpd.server_close()


def kept(page):
    """The names of the page's caches and how many files the newest holds."""
    return page.driver.execute_async_script("""
        const done = arguments[arguments.length - 1];
        caches.keys().then(async names => {
          const counts = [];
          for (const n of names) counts.push((await (await caches.open(n)).keys()).length);
          done([names, counts]);
        }, () => done([[], []]));""")


def wait_kept(page, files, not_name=None):
    """Until the worker controls the page and one full cache of this build is kept."""
    page.wait_for("the page kept offline", """
        if (!navigator.serviceWorker.controller) return false;
        return caches.keys().then(n => n.length === 1 && n[0] !== %r ? caches.open(n[0]).then(c => c.keys())
                                                                         .then(k => k.length === %d) : false);"""
                  % (not_name or "", files), timeout=60)
    return kept(page)[0][0]


def build_files(folder):
    """What the worker keeps: every file of the build but itself, and the folder's address."""
    return sum(len(f) for _, _, f in os.walk(folder))


def main():
    web_dir, machine, program = sys.argv[1], sys.argv[2], os.path.abspath(sys.argv[3])
    why = web_test.missing(web_dir, machine, ["sw.js"])
    if why:
        print(why)
        return SKIP
    work = tempfile.mkdtemp(prefix="talm-offline-")
    page = None
    server = None
    try:
        site = os.path.join(work, "site")
        shutil.copytree(web_dir, site)
        native = web_test.Native(program, machine, work)
        native.run([("snap", "start.png")], "start")
        native.run(UNCOVER + STROKE + TEACH_L + EXIT, "teach")
        taught = native.data()
        native.run(UNCOVER + STROKE + MATCH + [("snap", "match.png")], "match")

        page = web_test.Page(site, machine, work)
        page.server.shutdown()  # the harness's own server: this test serves the copy itself
        page.server.server_close()
        server = Server(site)
        page.url = f"http://127.0.0.1:{server.port}/{machine}.html"

        # First visit, online: the build is kept; "l" is taught and saved.
        page.open(SEAMLESS)
        page.wait_for("the first picture", "return Module.talmFrames > 0")
        first = wait_kept(page, build_files(site))
        manifest = page.driver.execute_cdp_cmd("Page.getAppManifest", {})
        assert manifest.get("url", "").endswith(f"/{machine}.webmanifest"), f"no manifest: {manifest}"
        assert not manifest.get("errors"), f"the manifest has errors: {manifest['errors']}"
        app = json.loads(manifest["data"])
        assert (app["display"], app["orientation"], app["start_url"]) == ("standalone", "landscape", f"{machine}.html"), app
        assert sorted(i["sizes"] for i in app["icons"]) == ["192x192", "512x512"], app["icons"]
        for icon in app["icons"]:
            with open(os.path.join(site, icon["src"]), "rb") as f:
                assert f.read(8) == b"\x89PNG\r\n\x1a\n", f"{icon['src']} is no PNG"
        page.input(UNCOVER + STROKE + TEACH_L + EXIT)
        page.wait_for("the end", "return Module.talmEnded && Module.talmSaved > 0")

        # The network cut: no server, Chromium offline, and nothing in its
        # HTTP cache, so that only what the worker kept can start the page.
        server.stop()
        page.driver.execute_cdp_cmd("Network.clearBrowserCache", {})
        page.driver.set_network_conditions(offline=True, latency=0, download_throughput=0, upload_throughput=0)
        page.open(SEAMLESS)
        page.wait_for("the first picture offline", "return window.Module && Module.talmFrames > 0")
        page.expect_picture(native.snap("start.png"), "start screen offline")
        assert page.data_in_indexeddb(machine) == taught, "IndexedDB lost the data taught before going offline"
        page.input(UNCOVER + STROKE + MATCH)
        page.expect_picture(native.snap("match.png"), "Match offline")

        # A new build on the same address replaces the old one at the next visit.
        html = os.path.join(site, machine + ".html")
        with open(html) as f:
            text = f.read()
        with open(html, "w") as f:
            f.write(text.replace(f"<title>Talm {machine}</title>", f"<title>Talm {machine}, newer</title>"))
        subprocess.run(["sh", os.path.join(ROOT, "web", "offline.sh"), site], check=True, capture_output=True)
        page.driver.set_network_conditions(offline=False, latency=0, download_throughput=-1, upload_throughput=-1)
        server = Server(site, server.port)
        page.open(SEAMLESS)
        second = wait_kept(page, build_files(site), not_name=first)
        assert second != first, "the new build kept the old cache's name"
        page.open(SEAMLESS)
        page.wait_for("the first picture of the new build", "return window.Module && Module.talmFrames > 0")
        assert page.driver.title == f"Talm {machine}, newer", f"the reload after the new build shows {page.driver.title!r}"
        names = kept(page)[0]
        assert names == [second], f"old caches left: {names}"
        assert page.data_in_indexeddb(machine) == taught, "the new build lost the data"
    finally:
        if page:
            page.driver.quit()
        if server:
            try:
                server.stop()
            except Exception:
                pass
        shutil.rmtree(work, ignore_errors=True)
    print(f"{machine}.html offline: ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
