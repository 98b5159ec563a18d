#!/usr/bin/env python3
"""Every relative link and #anchor in the project's documents leads somewhere.

Reads README.md, CONTRIBUTING.md and docs/*.md under ROOT (or the files
given after it), and for each Markdown link or picture, and each HTML <img
src> or <a href>, that is not a web address checks that the file it names is there and that its #anchor is a
heading of that file, made into an anchor as GitHub makes it. Prints one
line for each broken link and ends with status 1 when there is any.

Usage: links_test.py ROOT [FILE...]
"""
import os
import re
import sys

MARKDOWN = re.compile(r"!?\[(?:[^\[\]]|\[[^\]]*\])*\]\(([^()\s]+)(?:\s+\"[^\"]*\")?\)")
HTML = re.compile(r"<(?:img|a)\s[^>]*?\b(?:src|href)=\"([^\"]+)\"", re.I)


def links(line):
    """The targets of a line's Markdown links and pictures and its HTML ones."""
    return MARKDOWN.findall(line) + HTML.findall(line)
FENCE = re.compile(r"^\s*(```|~~~)")


def prose(text):
    """The lines of a Markdown file that are not code: fenced blocks, indented
    blocks after a blank line, and code spans are left out."""
    lines, fenced, blank = [], False, True
    for n, line in enumerate(text.split("\n"), 1):
        if FENCE.match(line):
            fenced = not fenced
            blank = False
            continue
        indented = line.startswith("    ") or line.startswith("\t")
        if fenced or (indented and blank):
            continue  # a code block keeps going while it stays indented
        blank = line.strip() == ""
        lines.append((n, re.sub(r"`[^`]*`", "", line)))
    return lines


def anchors(path):
    """The anchors GitHub gives the headings of a Markdown file: lower case,
    punctuation but - and _ dropped, blanks made -, a repeat numbered."""
    seen, out = {}, set()
    with open(path, encoding="utf-8") as f:
        for _, line in prose(f.read()):
            m = re.match(r"^(#{1,6})\s+(.*?)\s*#*\s*$", line)
            if not m:
                continue
            slug = re.sub(r"[^\w\- ]", "", m.group(2).strip().lower()).replace(" ", "-")
            n = seen.get(slug, 0)
            seen[slug] = n + 1
            out.add(slug if n == 0 else f"{slug}-{n}")
    return out


def broken(root, doc):
    """The broken links of one document, as lines to print."""
    out = []
    here = os.path.dirname(doc)
    with open(doc, encoding="utf-8") as f:
        lines = prose(f.read())
    for n, line in lines:
        for target in links(line):
            if re.match(r"^[a-z][a-z0-9+.-]*:", target, re.I):
                continue  # a web address or mail, not the tree's
            path, _, anchor = target.partition("#")
            file = os.path.normpath(os.path.join(here, path)) if path else doc
            where = f"{os.path.relpath(doc, root)}:{n}: {target}"
            if not os.path.exists(file):
                out.append(f"{where}: no such file")
            elif anchor and not file.endswith(".md"):
                out.append(f"{where}: an anchor into a file that is not Markdown")
            elif anchor and anchor not in anchors(file):
                out.append(f"{where}: no heading makes #{anchor}")
    return out


def main(argv):
    if len(argv) < 2:
        print(__doc__.strip().split("\n")[-1], file=sys.stderr)
        return 2
    root = os.path.abspath(argv[1])
    docs = [os.path.abspath(d) for d in argv[2:]]
    if not docs:
        docs = [os.path.join(root, "README.md"), os.path.join(root, "CONTRIBUTING.md")]
        folder = os.path.join(root, "docs")
        docs += sorted(os.path.join(folder, d) for d in os.listdir(folder) if d.endswith(".md"))
    bad, count = [], 0
    for doc in docs:
        if not os.path.isfile(doc):
            bad.append(f"{os.path.relpath(doc, root)}: missing")
            continue
        bad += broken(root, doc)
        with open(doc, encoding="utf-8") as f:
            count += sum(len(links(line)) for _, line in prose(f.read()))
    for line in bad:
        print(line)
    print(f"{len(docs)} documents, {count} links, {len(bad)} broken")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
