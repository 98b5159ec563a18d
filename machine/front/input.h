// The hand's input on its way into a machine: the window and the page queue
// what the person did, in the order it happened, and hand it over at the
// program's polls by one rule, so that the program sees every change where it
// happened (and the recorder, which watches what is handed over, writes it so).
//
//  - A button change waits until the program has seen what came before it,
//    and what follows it waits until the program has read the mouse once
//    more: a quick click is never lost between two polls, and a stroke
//    starts and ends where the button went down and up.
//  - Between keyboard checks (a read of the mouse, a wait) only motion is
//    handed over: a button change found there could come and go within one
//    poll of the program.
//  - Asked to end with a button held, the hand lets go first, one button a
//    poll, so that the program gets back to its main loop and ends as
//    "Exit" does.
#pragma once

#include <deque>
#include <functional>

#include "machine/front/front.h"

namespace front {

struct Input {
    enum Kind { to, by, button, key, close, host } kind = to;
    int x = 0, y = 0;     // to: screen pixels; by: mickeys; button: the place, if `at`
    int which = 0;        // button: 0 left, 1 right
    bool down = false;
    bool at = false;      // button: the pointer goes to (x, y) with it
    Key k{};
    std::function<void()> act;  // host: the front end's own step, taken in order as motion is

    static Input move_to(int x, int y) { return made(to, x, y); }
    static Input move_by(int dx, int dy) { return made(by, dx, dy); }
    static Input press(int which, bool down) {
        Input in = made(button);
        in.which = which;
        in.down = down;
        return in;
    }
    static Input press_at(int which, bool down, int x, int y) {
        Input in = press(which, down);
        in.x = x;
        in.y = y;
        in.at = true;
        return in;
    }
    static Input keystroke(Key k) {
        Input in = made(key);
        in.k = k;
        return in;
    }
    static Input close_button() { return made(close); }
    static Input step(std::function<void()> f) {
        Input in = made(host);
        in.act = std::move(f);
        return in;
    }

    bool motion() const { return kind == to || kind == by || kind == host; }

private:
    static Input made(Kind kind, int x = 0, int y = 0) {
        Input in;
        in.kind = kind;
        in.x = x;
        in.y = y;
        return in;
    }
};

// The host's side of the mouse's speed while the mouse is taken: host motion
// counted in mickeys so that, at the rate every run starts with (6 mickeys
// per 8 pixels), the program's pointer moves on the screen as far as the host
// pointer moved: host pixels over the scale are program pixels, fractions
// carried, never lost or doubled. A slower or faster rate set by the program
// scales from there. Where the driver's rate cannot reach a pixel (one in four
// at 6 mickeys per 8 pixels) the pointer stands one short of it.
class Hand {
public:
    // The host pointer moved by (dx, dy) host pixels, `scale` host pixels to
    // a program pixel: the mickeys to report (nothing when both are 0).
    Input moved(double dx, double dy, double scale);
    // Counted afresh from here (the mouse taken again).
    void reset() { x_ = y_ = {}; }

private:
    static constexpr int START_RATE = 6;  // mickeys per 8 pixels at the start of a run
    struct Axis {
        double host = 0;  // host pixels since the mouse was taken
        long sent = 0;    // mickeys reported since then
        int step(double d, double scale);
    };
    Axis x_, y_;
};

class InputQueue {
public:
    explicit InputQueue(const Machine& m) : m_(m) {}

    void push(Input in) { q_.push_back(std::move(in)); }
    void clear() { q_.clear(); }
    bool empty() const { return q_.empty(); }

    // A keyboard check: what is queued up to the next button change (the
    // change itself only if it comes first). How many inputs were taken.
    int check();
    // A read of the mouse: the motion at the front, unless the program has
    // not read the mouse since a button change.
    void mouse_read();
    // While the program waits: the motion at the front.
    void motion();
    // With the end asked for and a button held, lets one go; true when it
    // did (the poll then hands over nothing else).
    bool let_go();
    bool held(int which) const { return held_[which]; }
    // How many inputs have been handed over, ever.
    long taken() const { return taken_; }

private:
    Machine m_;
    std::deque<Input> q_;
    long taken_ = 0;
    bool unread_ = false;  // a button change the program has not read the mouse since
    bool held_[2] = {};    // the buttons as the machine has them

    void take(const Input& in);
    void motion_at_front();
};

// How long the window may sleep at a keyboard check that found nothing. The
// machine needs nothing on a clock (the program reads no time but through
// its waits, the pointer and the PC-9801's pointer handler move with the
// hand's input, and the speaker plays on a thread of its own), so it sleeps
// until host input comes, never past a picture held back, and only briefly
// while the program may still have events of its own to take: each input
// handed over may have put one in its queue, and it takes one a pass of its
// main loop, before that pass's keyboard check.
class IdleSleep {
public:
    static constexpr int UNTIL_INPUT = -1;  // no limit but host input
    static constexpr int BRIEF_MS = 10;

    // A keyboard check; `taken`: the inputs handed over, ever.
    void pass(long taken) {
        owed_ = (owed_ > 0 ? owed_ - 1 : 0) + (taken - taken_seen_);
        taken_seen_ = taken;
    }
    // The sleep, with a picture held back due in `picture_ms` (UNTIL_INPUT: none).
    int ms(int picture_ms) const { return owed_ > 0 ? sooner(BRIEF_MS, picture_ms) : picture_ms; }

    // The sooner of two waits, either of which may be UNTIL_INPUT.
    static int sooner(int a, int b) { return a < 0 ? b : b < 0 ? a : a < b ? a : b; }

private:
    long owed_ = 0;        // events the program may still have queued
    long taken_seen_ = 0;  // inputs handed over as of the last check
};

}  // namespace front
