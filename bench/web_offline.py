#!/usr/bin/python3
"""The page kept offline: the time from an offline reload to the first
picture in headless Chromium, beside the first visit over the network.
Each machine's page is visited once online (its service worker keeps the
build); then the server is stopped, Chromium is set offline and its HTTP
cache emptied, and the page is reloaded five times.

Usage: bench/web_offline.py [WEB_DIR] (default out/web)
"""
import os
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
from web_test import Page  # noqa: E402
from offline_test import Server, build_files, wait_kept  # noqa: E402


def main():
    web = sys.argv[1] if len(sys.argv) > 1 else "out/web"
    for m in ("ocrat", "ocr98"):
        if not os.path.exists(os.path.join(web, m + ".wasm")):
            continue
        page = Page(web, m, tempfile.mkdtemp(prefix="talm-offline-fig-"))
        page.server.shutdown()
        page.server.server_close()
        server = Server(web)
        page.url = f"http://127.0.0.1:{server.port}/{m}.html"
        try:
            page.open()
            page.wait_for("the first picture", "return Module.talmFrames > 0")
            online = page.js("return Module.talmFirstFrame")
            wait_kept(page, build_files(web))
            server.stop()
            page.driver.set_network_conditions(offline=True, latency=0, download_throughput=0, upload_throughput=0)
            firsts = []
            for _ in range(5):
                page.driver.execute_cdp_cmd("Network.clearBrowserCache", {})
                page.open()
                page.wait_for("the first picture offline", "return window.Module && Module.talmFrames > 0")
                firsts.append(page.js("return Module.talmFirstFrame"))
            firsts.sort()
        finally:
            page.driver.quit()
        print(f"{m}: offline reload to first picture {firsts[len(firsts) // 2]:.0f} ms "
              f"(median of 5, {firsts[0]:.0f}..{firsts[-1]:.0f}); first visit online {online:.0f} ms")


if __name__ == "__main__":
    main()
