#!/usr/bin/env python3
"""Serves the web build on http://127.0.0.1:PORT/ until Ctrl-C, as
python3 -m http.server does, and says the address to open only once the port
is held. A port that cannot be had (in use, or below 1024 for a user) is one
line on standard error and status 1. With --check, only tells whether the
port can be had, and lets it go at once.

Usage: web/serve.py PORT DIR [--check]
"""
import errno
import functools
import http.server
import os
import sys


def main(argv):
    if len(argv) not in (3, 4) or (len(argv) == 4 and argv[3] != "--check"):
        print("usage: web/serve.py PORT DIR [--check]", file=sys.stderr)
        return 2
    port, folder, check = int(argv[1]), argv[2], len(argv) == 4
    handler = functools.partial(http.server.SimpleHTTPRequestHandler, directory=folder)
    try:
        server = http.server.ThreadingHTTPServer(("127.0.0.1", port), handler)
    except OSError as e:
        why = "is in use (another server is on it: stop it, or give another port)" if e.errno == errno.EADDRINUSE else f"cannot be had: {e.strerror}"
        print(f"web.sh: port {port} on 127.0.0.1 {why}", file=sys.stderr)
        return 1
    with server:
        if check:
            return 0
        print(f"serving {os.path.abspath(folder)}: open http://127.0.0.1:{port}/ (Ctrl-C stops)", flush=True)
        try:
            server.serve_forever()
        except KeyboardInterrupt:
            pass
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
