#!/usr/bin/env python3
"""The link check finds what it is for: in a small tree of documents, each
broken link below is reported on its own line and makes the status 1, and
each sound one passes; links inside code are not links.

Usage: links_catch_test.py CHECKER (the path of links_test.py)
"""
import os
import subprocess
import sys
import tempfile

GOOD = [
    "[a file](docs/other.md)",
    "[a heading](docs/other.md#a-heading-with-punctuation)",
    "[the second of two alike](docs/other.md#twice-1)",
    "[one of its own](#the-readme)",
    "![a picture](docs/pic.png)",
    '<img src="docs/pic.png" width="300" alt="a picture">',
    "[a web page](https://example.org/none#nowhere)",
    "`[in a code span](missing.md)`",
]
BAD = [
    ("[gone](docs/gone.md)", "docs/gone.md: no such file"),
    ("[no heading](docs/other.md#not-there)", "docs/other.md#not-there: no heading makes #not-there"),
    ("[not its own](#nowhere)", "#nowhere: no heading makes #nowhere"),
    ("![no picture](docs/none.png)", "docs/none.png: no such file"),
    ('<img width="300" src="docs/gone.png" alt="none">', "docs/gone.png: no such file"),
    ('<a href="#nowhere-else">a heading</a>', "#nowhere-else: no heading makes #nowhere-else"),
    ("[an anchor in a picture](docs/pic.png#top)", "an anchor into a file that is not Markdown"),
]


def run(checker, root):
    r = subprocess.run([sys.executable, checker, root], capture_output=True, text=True, timeout=30)
    return r.returncode, r.stdout


def main(argv):
    checker = os.path.abspath(argv[1])
    fail = 0
    with tempfile.TemporaryDirectory() as root:
        os.makedirs(os.path.join(root, "docs"))
        with open(os.path.join(root, "docs", "other.md"), "w") as f:
            f.write("# Other\n\n## A heading, with punctuation!\n\n## Twice\n\n## Twice\n\n"
                    "    # not a heading: code\n")
        open(os.path.join(root, "docs", "pic.png"), "wb").close()
        open(os.path.join(root, "CONTRIBUTING.md"), "w").close()
        readme = os.path.join(root, "README.md")

        def write(lines):
            with open(readme, "w") as f:
                f.write("# The README\n\n" + "\n".join(lines) + "\n\n    [in a code block](missing.md)\n")

        write(GOOD)
        status, out = run(checker, root)
        if status != 0:
            print(f"FAIL: sound links reported:\n{out}")
            fail = 1
        for link, said in BAD:
            write(GOOD + [link])
            status, out = run(checker, root)
            if status != 1 or said not in out or len(out.strip().split("\n")) != 2:
                print(f"FAIL: {link}: status {status}, wanted one line with '{said}':\n{out}")
                fail = 1
    return fail


if __name__ == "__main__":
    sys.exit(main(sys.argv))
