#!/usr/bin/env python3
"""Writes, from a seed, an input script of what a careless person might do to
ocrat: clicks and drags anywhere, drawing, both rubbers, every button but
"Exit", the registration board opened, used and closed, keys of every kind,
the System Setting buttons, boards dragged off the screen's edges, and an end
at any moment (in the middle of a drag, with a close, a break or "Exit").

A rough model of where the boards are keeps the hand off the "Exit" buttons
until the end; when the model is wrong the run only ends early. What was
taught is not worked out here: the soak reads it off the watched program.

A long script is cut into sessions ("# session N" lines), each for a start
of the program of its own, from the boards' places at start; the soak runs
one after the other, the data file carried over.

Usage: gen.py SEED STEPS [ocrat|ocr98] > script.talm
(ocr98's boards stand where ocrat's do, on a 1024 by 768 screen, and its
keyboard has no F11 or F12)
"""
import random
import sys

W, H = 640, 480
BUTTON_W, BUTTON_H = 70, 16
TITLE_H = 15

# Boards: corner, size, buttons (offset from the corner) and drawing area.
BOARDS = {
    "sys": dict(x=0, y=0, w=200, h=150, buttons={"Up": (100, 100), "Down": (20, 100)}, image=None),
    "tal1": dict(x=200, y=50, w=240, h=180,
                 buttons={"Match": (150, 40), "Regist": (150, 60), "Clear": (150, 80), "Exit": (150, 100)},
                 image=(18, 28, 104, 104)),
    "wide": dict(x=0, y=50, w=639, h=210,
                 buttons={"Match": (500, 140), "Clear": (500, 160), "Exit": (500, 180)},
                 image=(18, 28, 604, 104)),
    "reg": dict(x=200, y=50, w=240, h=220, buttons={"Ok": (150, 40), "Cancel": (150, 60)},
                image=(18, 28, 104, 104)),
}
GRID = ["ABCDEFGHIJKLMNOPQRSTUVWXYZ", "abcdefghijklmnopqrstuvwxyz",
        "0123456789!\"#$%&'`+-*/=^\\|", "@~(){}[]<>;:,.?_"]
MACHINES = {"ocrat": (640, 480, []), "ocr98": (1024, 768, ["F11", "F12"])}
NAMED_KEYS = (["F%d" % i for i in range(1, 13)] + ["S-F%d" % i for i in range(1, 11)] +
              ["Up", "Down", "Left", "Right", "Home", "End", "PgUp", "PgDn", "Ins", "Del",
               "Enter", "Esc", "Backspace", "Tab", "Space"] +
              ["Ctrl-%s" % c for c in "ABDEFGHIJKLMNOPQRSTUVWXYZ"])
PRINTABLE = [chr(c) for c in range(0x21, 0x7F)]


def inside(px, py, x, y, w, h):
    return x <= px <= x + w and y <= py <= y + h


class Model:
    def __init__(self, rng):
        self.rng = rng
        self.b = {k: dict(v) for k, v in BOARDS.items()}
        self.order = ["wide", "tal1", "sys"]  # the front board first

    def top_at(self, px, py):
        for name in self.order:
            b = self.b[name]
            if inside(px, py, b["x"], b["y"], b["w"], b["h"]):
                return name
        return None

    def button_rect(self, board, button):
        b = self.b[board]
        ox, oy = b["buttons"][button]
        return b["x"] + ox, b["y"] + oy, BUTTON_W, BUTTON_H

    def risky(self, px, py):
        """An Exit button or a title bar, of any board wherever it is."""
        for name, b in self.b.items():
            if inside(px, py, b["x"], b["y"], b["w"], TITLE_H):
                return True
            if "Exit" in b["buttons"] and inside(px, py, *self.button_rect(name, "Exit")):
                return True
        return False

    def near_exit(self, x1, y1, x2, y2):
        lo_x, hi_x, lo_y, hi_y = min(x1, x2), max(x1, x2), min(y1, y2), max(y1, y2)
        for name, b in self.b.items():
            if "Exit" in b["buttons"]:
                x, y, w, h = self.button_rect(name, "Exit")
                if lo_x <= x + w and x <= hi_x and lo_y <= y + h and y <= hi_y:
                    return True
        return False

    def raise_at(self, px, py):
        name = self.top_at(px, py)
        if name:
            self.order.remove(name)
            self.order.insert(0, name)
        return name

    def visible_point(self, board, rect):
        """A point of rect (x, y, w, h) where `board` is the front one, or None."""
        x, y, w, h = rect
        for _ in range(20):
            px = self.rng.randint(x + 2, x + w - 2)
            py = self.rng.randint(y + 2, y + h - 2)
            if 0 <= px < W and 0 <= py < H and self.top_at(px, py) == board:
                return px, py
        return None

    def press(self, board, button):
        """What letting go of a button does to the model."""
        if board == "tal1" and button == "Regist":
            if "reg" in self.order:
                self.order.remove("reg")
            self.order.insert(0, "reg")
        elif board == "reg" and button in ("Ok", "Cancel") and self.order[0] == "reg":
            self.order.remove("reg")

    def move_board(self, name, grab_x, grab_y, to_x, to_y):
        b = self.b[name]
        if (to_x, to_y) == (grab_x, grab_y):
            return
        x = to_x - (grab_x - b["x"])
        y = to_y - (grab_y - b["y"])
        x = max(x, 0)
        y = max(y, 0)
        if x + b["w"] > W - 1:
            x = W - 1 - b["w"]
        if y + b["h"] > H - 1:
            y = H - 1 - b["h"]
        b["x"], b["y"] = x, y


def clamp(v, hi):
    return max(0, min(hi, v))


class Writer:
    def __init__(self, seed, steps):
        self.rng = random.Random(seed)
        self.m = Model(self.rng)
        self.steps = steps
        self.out = ["# soak script, seed %d, %d steps" % (seed, steps)]

    def emit(self, line):
        self.out.append(line)

    def any_point(self):
        while True:
            p = (self.rng.randrange(W), self.rng.randrange(H))
            if not self.m.risky(*p):
                return p

    # ---- the careless person's moves ---------------------------------------

    def click_anywhere(self):
        x, y = self.any_point()
        self.m.raise_at(x, y)
        self.emit("click %d %d" % (x, y))

    def click_button(self):
        choices = [(n, k) for n in self.m.order for k in self.m.b[n]["buttons"] if k != "Exit"]
        board, button = self.rng.choice(choices)
        p = self.m.visible_point(board, self.m.button_rect(board, button))
        if not p:
            return self.click_anywhere()
        self.m.raise_at(*p)
        self.emit("click %d %d" % p)
        self.m.press(board, button)

    def draw(self, how):
        areas = [n for n in self.m.order if self.m.b[n]["image"]]
        board = self.rng.choice(areas)
        b = self.m.b[board]
        ix, iy, iw, ih = b["image"]
        p = self.m.visible_point(board, (b["x"] + ix, b["y"] + iy, iw, ih))
        if not p:
            return self.click_anywhere()
        x1, y1 = p
        x2 = clamp(x1 + self.rng.randint(-60, 60), W - 1)
        y2 = clamp(y1 + self.rng.randint(-60, 60), H - 1)
        if self.m.near_exit(x1, y1, x2, y2) or self.m.risky(x2, y2):
            return
        self.m.raise_at(x1, y1)
        if how == "left" and self.rng.random() < 0.7:
            self.emit("drag %d %d %d %d" % (x1, y1, x2, y2))
            return
        buttons = {"left": ["left"], "right": ["right"], "both": ["left", "right"]}[how]
        self.emit("move %d %d" % (x1, y1))
        for bt in buttons:
            self.emit("down %s" % bt)
        for i in range(1, self.rng.randint(2, 6)):
            self.emit("move %d %d" % (clamp(x1 + (x2 - x1) * i // 5, W - 1), clamp(y1 + (y2 - y1) * i // 5, H - 1)))
        for bt in self.rng.sample(buttons, len(buttons)):
            self.emit("up %s" % bt)

    def drag_anywhere(self):
        x1, y1 = self.any_point()
        x2, y2 = self.any_point()
        if self.m.near_exit(x1, y1, x2, y2):
            return
        self.m.raise_at(x1, y1)
        self.emit("drag %d %d %d %d" % (x1, y1, x2, y2))

    def drag_board(self):
        board = self.rng.choice(self.m.order)
        b = self.m.b[board]
        p = self.m.visible_point(board, (b["x"], b["y"], b["w"], TITLE_H))
        if not p:
            return self.click_anywhere()
        # Often to an edge or a corner, so that boards hang off the screen.
        tx = self.rng.choice([0, W - 1, self.rng.randrange(W)])
        ty = self.rng.choice([0, H - 1, self.rng.randrange(H)])
        self.m.raise_at(*p)
        self.emit("drag %d %d %d %d" % (p[0], p[1], tx, ty))
        self.m.move_board(board, p[0], p[1], tx, ty)

    def teach(self):
        """Regist, a cell picked by mouse or key, Ok (or Cancel now and then)."""
        p = self.m.visible_point("tal1", self.m.button_rect("tal1", "Regist"))
        if not p:
            return self.drag_board()
        self.m.raise_at(*p)
        self.emit("click %d %d" % p)
        self.m.press("tal1", "Regist")
        r = self.m.b["reg"]
        if self.rng.random() < 0.5:
            row = self.rng.randrange(4)
            col = self.rng.randrange(len(GRID[row]))
            cell = (r["x"] + 20 + 8 * col + 3, r["y"] + 140 + 16 * row + 8)
            if 0 <= cell[0] < W and 0 <= cell[1] < H and self.m.top_at(*cell) == "reg":
                self.emit("click %d %d" % cell)
        else:
            self.emit("type %s" % self.rng.choice(PRINTABLE))
            if self.rng.random() < 0.3:
                self.emit("key %s" % self.rng.choice(["Up", "Down", "Left", "Right"]))
        button = "Ok" if self.rng.random() < 0.85 else "Cancel"
        q = self.m.visible_point("reg", self.m.button_rect("reg", button))
        if q:
            self.m.raise_at(*q)
            self.emit("click %d %d" % q)
            self.m.press("reg", button)

    def keys(self):
        if self.rng.random() < 0.5:
            self.emit("key %s" % self.rng.choice(NAMED_KEYS + PRINTABLE))
        else:
            n = self.rng.randint(1, 12)
            text = "".join(self.rng.choice(PRINTABLE + [" "]) for _ in range(n)).strip()
            self.emit("type %s" % (text or "x"))

    def rel(self):
        self.emit("rel %d %d" % (self.rng.randint(-200, 200), self.rng.randint(-200, 200)))

    def wait(self):
        self.emit("wait %d" % self.rng.choice([0, 10, 100, 500, 1500]))

    # ---- the end ------------------------------------------------------------

    def end(self):
        self.emit("snap end.png")  # reached: the script was replayed up to its end
        kind = self.rng.choice(["plain", "mid-drag", "title-drag", "close", "break", "exit"])
        if kind == "mid-drag":
            x, y = self.any_point()
            self.emit("move %d %d" % (x, y))
            self.emit("down %s" % self.rng.choice(["left", "right"]))
            self.emit("move %d %d" % self.any_point())
        elif kind == "title-drag":
            board = self.m.order[0]
            b = self.m.b[board]
            p = self.m.visible_point(board, (b["x"], b["y"], b["w"], TITLE_H))
            if p:
                self.emit("move %d %d" % p)
                self.emit("down left")
                self.emit("move %d %d" % (clamp(p[0] + 30, W - 1), clamp(p[1] + 30, H - 1)))
        elif kind == "close":
            self.emit("close")
        elif kind == "break":
            self.emit("key %s" % self.rng.choice(["Ctrl-C", "Ctrl-Break"]))
        elif kind == "exit":
            for board in ("tal1", "wide"):
                p = self.m.visible_point(board, self.m.button_rect(board, "Exit"))
                if p:
                    self.emit("click %d %d" % p)
                    break
        return kind

    def write(self, session):
        moves = [(self.click_anywhere, 10), (self.click_button, 12), (lambda: self.draw("left"), 14),
                 (lambda: self.draw("right"), 4), (lambda: self.draw("both"), 2), (self.drag_anywhere, 5),
                 (self.drag_board, 5), (self.teach, 8), (self.keys, 10), (self.rel, 3), (self.wait, 2)]
        fns = [f for f, _ in moves]
        weights = [w for _, w in moves]
        for n in range(self.steps):
            if n and n % session == 0:
                self.emit("# session %d" % (n // session))
                self.m = Model(self.rng)
            self.rng.choices(fns, weights)[0]()
        kind = self.end()
        return "\n".join(self.out) + "\n", kind


def script(seed, steps, machine="ocrat", session=2500):
    """The script's text and how it ends, for the machine named, in sessions
    of `session` steps."""
    global W, H, NAMED_KEYS
    W, H, missing = MACHINES[machine]
    keys = NAMED_KEYS
    NAMED_KEYS = [k for k in keys if k not in missing]
    try:
        return Writer(seed, steps).write(session)
    finally:
        NAMED_KEYS = keys


if __name__ == "__main__":
    if len(sys.argv) not in (3, 4):
        sys.exit(__doc__)
    text, _ = script(int(sys.argv[1]), int(sys.argv[2]), *sys.argv[3:])
    sys.stdout.write(text)
