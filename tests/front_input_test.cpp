// The front ends' parts that need no display: key names, the one rule by
// which the hand's input reaches a machine, and the changed-row presenter.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "machine/front/front.h"
#include "machine/front/input.h"
#include "machine/front/present.h"
#include "machine/pc98/pc98.h"
#include "machine/pcat/pcat.h"

namespace {

using front::Input;
using front::Key;

// Reading a name and naming the resulting key must give the same text, since scripts and logs
// share these names.
TEST(Keys, EveryScriptNameReadsBackAsItself) {
    for (const char* name : {"a", "~", "Space", "F1", "F10", "F11", "F12", "S-F1", "S-F10", "Ctrl-A", "Ctrl-C", "Ctrl-Z",
                             "Up", "Down", "Left", "Right", "Home", "End", "PgUp", "PgDn", "Ins", "Del", "S-Home", "Enter",
                             "Esc", "Backspace", "Tab", "Ctrl-Break"}) {
        const Key k = front::key_from_name(name);
        EXPECT_NE(k.kind, Key::none) << name;
        EXPECT_EQ(front::key_name(k), name);
    }
    // A bare space is a second spelling of the same key. It is checked apart from the list because
    // key_name gives it back as "Space".
    EXPECT_EQ(front::key_from_name(" "), front::key_from_name("Space"));
    // The near misses matter most here: no leading zero (F01), Shift with function keys stops at
    // F10, and the letter after Ctrl- must be a capital.
    for (const char* bad : {"", "F0", "F13", "F01", "S-F11", "S-Up", "Ctrl-a", "Ctrl-", "ab", "Hyper", "Alt-X"})
        EXPECT_EQ(front::key_from_name(bad).kind, Key::none) << bad;
    EXPECT_TRUE(front::key_from_name("Ctrl-C").is_break());
    EXPECT_TRUE(front::key_from_name("Ctrl-Break").is_break());
    EXPECT_FALSE(front::key_from_name("Ctrl-D").is_break());
}

// A machine that writes down what reaches it.
std::vector<std::string> got;
// The callbacks capture nothing and write to the global got, so a test clears got before it builds
// its queue.
front::Machine Logged() {
    front::Machine m{};
    m.key = [](Key k) {
        got.push_back("key " + front::key_name(k));
        return true;
    };
    m.mouse_to = [](int x, int y) { got.push_back("to " + std::to_string(x) + "," + std::to_string(y)); };
    m.mouse_by = [](int x, int y) { got.push_back("by " + std::to_string(x) + "," + std::to_string(y)); };
    m.mouse_button = [](int b, bool d) { got.push_back(std::string(d ? "down " : "up ") + (b ? "right" : "left")); };
    return m;
}

// Empties the log as it reads it, so each expectation covers just the calls since the one before.
// Two calls come out as "to 7,8; down right".
std::string Joined() {
    std::string s;
    for (const std::string& g : got) s += (s.empty() ? "" : "; ") + g;
    got.clear();
    return s;
}

// The program's polls: k a keyboard check, m a read of the mouse, w a wait.
struct PacingCase {
    const char* what;
    std::vector<Input> queued;
    // An empty string means that the poll must hand over nothing.
    std::vector<std::pair<char, std::string>> polls;  // each poll and what it hands over
};

TEST(InputQueue, EachChangeReachesTheProgramWhereItHappened) {
    // In the first case the check passes the motion but holds the press back, and a mouse read
    // does not release it; the next check does. The first read after the press hands over nothing,
    // so the program can see the button at (1, 2), and the second read brings "to 3,4". In the
    // second case a wait does not count as that read: the motion stays queued until the mouse has
    // been read.
    const PacingCase cases[] = {
        {"a press waits for the motion before it, and what follows waits for a read of the mouse",
         {Input::move_to(1, 2), Input::press(0, true), Input::move_to(3, 4), Input::press(0, false)},
         {{'k', "to 1,2"}, {'m', ""}, {'k', "down left"}, {'m', ""}, {'m', "to 3,4"}, {'k', "up left"}}},
        {"a press at a place moves there with it",
         {Input::press_at(1, true, 7, 8), Input::move_by(2, -3)},
         {{'k', "to 7,8; down right"}, {'w', ""}, {'m', ""}, {'w', "by 2,-3"}}},
        {"between keyboard checks only motion: a key stops it",
         {Input::move_to(1, 1), Input::keystroke(front::key_from_name("x")), Input::move_to(2, 2)},
         {{'m', "to 1,1"}, {'w', ""}, {'m', ""}, {'k', "key x; to 2,2"}}},
        {"keys and motion go together at a check, up to a button change",
         {Input::keystroke(front::key_from_name("F5")), Input::move_by(1, 0), Input::press(0, true)},
         {{'k', "key F5; by 1,0"}, {'k', "down left"}}},
        {"a wait hands over no button change",
         {Input::press(1, true)},
         {{'w', ""}, {'m', ""}, {'k', "down right"}}},
    };
    for (const PacingCase& c : cases) {
        // A failed case may leave calls behind, and the log is global, so it is cleared for each
        // case along with the new queue.
        got.clear();
        front::InputQueue q(Logged());
        for (const Input& in : c.queued) q.push(in);
        for (const auto& [poll, expected] : c.polls) {
            if (poll == 'k') q.check();
            if (poll == 'm') q.mouse_read();
            if (poll == 'w') q.motion();
            EXPECT_EQ(Joined(), expected) << c.what << ", at poll " << poll;
        }
    }
}

TEST(InputQueue, AskedToEndWithButtonsHeldTheHandLetsGoOneAPoll) {
    got.clear();
    // The close request is process-wide, so one left by an earlier test has to be taken before
    // let_go is tried.
    dos::take_close_request();
    front::InputQueue q(Logged());
    q.push(Input::press(0, true));
    q.check();
    // Without this read the second press would stay queued behind the first one, as a change after
    // a press waits for a read of the mouse.
    q.mouse_read();
    q.push(Input::press(1, true));
    q.check();
    EXPECT_EQ(Joined(), "down left; down right");
    EXPECT_FALSE(q.let_go()) << "nothing is let go before the end is asked for";
    dos::request_close();
    // Each call releases one button, left before right, and returns true. Once nothing is held it
    // returns false, even though the end is still asked for.
    EXPECT_TRUE(q.let_go());
    EXPECT_EQ(Joined(), "up left");
    EXPECT_TRUE(q.let_go());
    EXPECT_EQ(Joined(), "up right");
    EXPECT_FALSE(q.let_go());
    EXPECT_FALSE(q.held(0) || q.held(1));
    // Takes the request back so that later tests in this process do not find it.
    dos::take_close_request();
}

TEST(InputQueue, TheFrontEndsOwnStepsComeInOrderWithTheMotion) {
    got.clear();
    front::InputQueue q(Logged());
    q.push(Input::move_to(5, 5));
    // A step is queued like input, so it runs after the motion before it and before the motion
    // behind it. It does not stop a mouse read: one read passes the three entries.
    q.push(Input::step([] { got.push_back("step"); }));
    q.push(Input::move_to(6, 6));
    q.mouse_read();
    EXPECT_EQ(Joined(), "to 5,5; step; to 6,6");
}

// ---- the hand, through the machines' own drivers ------------------------------

struct Driven {
    const char* what;
    front::Machine m;
    // The lambdas in Machines ignore the argument, because each already names its driver. Callers
    // pass 0.
    void (*reset)(int dialect);
};

// Interrupt 33h, function 0Fh, takes mickeys per 8 pixels, across in CX and down in DX. It names
// no machine, so callers first reset the one they want.
void SetRate(int mickeys_per_8) {
    dos::REGS r;
    r.ax = 0x0F;
    r.cx = r.dx = uint16_t(mickeys_per_8);
    dos::SREGS s;
    dos::int86x(0x33, &r, &r, &s);
}

// The entries for one machine share the same front::Machine and differ in the mouse driver that
// reset installs. Call reset before using m.
std::vector<Driven> Machines() {
    return {
        {"ocrat ms", pcat::front_machine(), [](int) { pcat::reset(pcat::MouseDriver::ms); }},
        {"ocrat nec", pcat::front_machine(), [](int) { pcat::reset(pcat::MouseDriver::nec); }},
        {"ocr98 nec", pc98::front_machine(), [](int) { pc98::reset(pc98::MouseDriver::nec); }},
        {"ocr98 ms", pc98::front_machine(), [](int) { pc98::reset(pc98::MouseDriver::ms); }},
    };
}

// The pointer's move for host motion of `steps` events of (dx, dy) host
// pixels at `scale`, with the driver at `rate` mickeys per 8 pixels.
std::pair<int, int> Moved(const Driven& d, int rate, double scale, int steps, double dx, double dy) {
    // The reset must come before SetRate, so that the rate is set on the driver under test and not
    // undone. A fresh Hand then starts with no fraction left from another case.
    d.reset(0);
    dos::set_host(nullptr);
    SetRate(rate);
    d.m.mouse_to(100, 100);  // the click that takes the mouse
    front::Hand hand;
    for (int i = 0; i < steps; ++i) {
        // moved returns whole numbers and the hand keeps the remainder, so the same hand must
        // serve the whole path. A new one per step would lose the half pixels of a slow motion.
        const Input in = hand.moved(dx, dy, scale);
        d.m.mouse_by(in.x, in.y);
    }
    int x = 0, y = 0;
    d.m.mouse_at(&x, &y);
    return {x - 100, y - 100};
}

TEST(Hand, AtTheStartingRateThePointerMovesAsFarAsTheHostPointer) {
    // The wanted values follow from sending 6 mickeys per 8 pixels whatever the driver's rate. 100
    // host pixels at scale 2 are 50 pixels or 37.5 mickeys, rounded to 38. At rate 4 the driver
    // makes 38 * 8 / 4 = 76 pixels of them, at rate 8 it makes 38, and at rate 6 it makes 50.67,
    // cut to 50.
    struct Case {
        double scale;
        int steps;
        double dx, dy;
        int rate;
        int want_x, want_y;
    } cases[] = {
        {2, 1, 100, 100, 6, 50, 50},     // host pixels over the scale
        {1, 1, 100, 100, 6, 100, 100},
        {2, 74, 1, 0, 6, 37, 0},         // fractions carried
        {2, 74, -1, -1, 6, -37, -37},
        {3, 90, 1, 1, 6, 30, 30},        // thirds add up to whole pixels
        {2, 100, 1, 0, 6, 50, 0},
        {2, 1, 100, 100, 4, 76, 76},     // "Up" twice: the gauge's rate, 6 over 4
        {2, 1, 100, 100, 8, 38, 38},     // "Down" three times: 6 over 8
        {1.5, 60, 1, 2, 6, 40, 80},      // a page shrunk to fit
    };
    for (const Driven& d : Machines())
        for (const Case& c : cases) {
            const auto [x, y] = Moved(d, c.rate, c.scale, c.steps, c.dx, c.dy);
            EXPECT_EQ(x, c.want_x) << d.what << ": " << c.steps << " x " << c.dx << " at scale " << c.scale << ", rate "
                                   << c.rate;
            EXPECT_EQ(y, c.want_y) << d.what << ": " << c.steps << " x " << c.dy << " at scale " << c.scale << ", rate "
                                   << c.rate;
        }
}

TEST(Hand, ALongPathEndsWithinAPixelOfTheHand) {
    for (const Driven& d : Machines()) {
        d.reset(0);
        dos::set_host(nullptr);
        SetRate(6);
        d.m.mouse_to(300, 200);
        front::Hand hand;
        // A thousand host pixels at scale 2, in steps of 1 to 3 pixels each way.
        double hx = 0, hy = 0;
        // The largest error on either axis after any step, not just at the end, so a drift that
        // later cancels out is still caught.
        int worst = 0;
        for (int i = 0; i < 500; ++i) {
            // dx runs through -2, 0, 2, -1, 1 and dy through -1.5, 1.5, 0.5, -0.5. Both cycles sum
            // to zero, so the path is back at its start every 20 steps, and rounding that leaned
            // one way would pile up over the 500.
            const double dx = (i * 7 % 5) - 2, dy = (i * 3 % 4) - 1.5;
            hx += dx;
            hy += dy;
            const Input in = hand.moved(dx, dy, 2);
            d.m.mouse_by(in.x, in.y);
            int x = 0, y = 0;
            d.m.mouse_at(&x, &y);
            // The exact position is cut to whole pixels here while the driver works in mickeys, so
            // the two may differ by one.
            worst = std::max({worst, std::abs(x - 300 - int(hx / 2)), std::abs(y - 200 - int(hy / 2))});
        }
        EXPECT_LE(worst, 1) << d.what;
    }
}

// ---- the presenter ------------------------------------------------------------

struct Surface {
    // pitch is the bytes from one row to the next, more than w * bpp. For w = 11 and bpp = 3 a row
    // uses 33 bytes, rounded up to 36, plus 4 makes 40. A presenter that stepped by the width
    // would shear the picture.
    int w, h, bpp, pitch;
    // Filled with 0xEE at the start, so bytes that were not written can be recognised, padding
    // included.
    std::vector<uint8_t> px;
    // Rows padded past the picture, as displays pad them (to whole words).
    Surface(int w_, int h_, int bpp_) : w(w_), h(h_), bpp(bpp_), pitch((w_ * bpp_ + 3) / 4 * 4 + 4), px(std::size_t(pitch) * h_, 0xEE) {}
    front::Pixels pixels() { return {px.data(), pitch, bpp}; }
    // The pixel value at (x, y), from its first bytes as the display keeps it.
    uint32_t at(int x, int y) const {
        // Starting from 0 leaves the bytes beyond bpp clear. The copy fills v from its low end on
        // a little-endian host, which is why the expected colours are masked to the low bpp bytes.
        uint32_t v = 0;
        std::memcpy(&v, &px[std::size_t(y) * pitch + std::size_t(x) * bpp], std::size_t(bpp));
        return v;
    }
};

// The idle window's sleep: until host input when nothing is due, never past
// a picture held back, and brief until the program has had a pass of its main
// loop for each input handed over (it takes one event of its own a pass, so a
// burst handed over at one check is its work for that many passes more).
TEST(IdleSleep, UntilInputOnceTheProgramHasHadAPassForEachInputHandedOver) {
    constexpr int U = front::IdleSleep::UNTIL_INPUT, BRIEF = front::IdleSleep::BRIEF_MS;
    struct Case {
        const char* what;
        std::vector<long> handed;  // inputs handed over at each keyboard check
        int picture_ms;            // when a picture held back is due
        int want;
    } cases[] = {
        {"nothing handed, nothing due", {0, 0, 0}, U, U},
        {"nothing handed, a picture due", {0}, 7, 7},
        {"six at one check, five passes since", {6, 0, 0, 0, 0, 0}, U, BRIEF},
        {"six at one check, six passes since", {6, 0, 0, 0, 0, 0, 0}, U, U},
        {"six, a picture due sooner than the brief wait", {6, 0}, 3, 3},
        {"six, a picture due later", {6, 0}, 16, BRIEF},
        {"one at each of three checks, none since", {1, 1, 1}, U, BRIEF},
        {"one at each of three checks, one pass since", {1, 1, 1, 0}, U, U},
        {"two, then one, then a pass", {2, 1, 0}, U, BRIEF},
        {"two, then one, then two passes", {2, 1, 0, 0}, U, U},
    };
    for (const Case& c : cases) {
        front::IdleSleep sleep;
        long taken = 0;
        for (long n : c.handed) sleep.pass(taken += n);
        EXPECT_EQ(sleep.ms(c.picture_ms), c.want) << c.what;
    }
    EXPECT_EQ(front::IdleSleep::sooner(U, 5), 5);
    EXPECT_EQ(front::IdleSleep::sooner(5, U), 5);
    EXPECT_EQ(front::IdleSleep::sooner(U, U), U);
    EXPECT_EQ(front::IdleSleep::sooner(0, 9), 0);
}

TEST(Present, OnlyTheChangedRowsAreConvertedAndSent) {
    uint32_t colour[256] = {};
    // Gives the indices distinct colours, even in the low 16 bits that a two-byte pixel keeps.
    // Higher ones pass 24 bits, as 255 gives 0x10FFFFF, so the mask matters at three bytes as
    // well.
    for (int i = 0; i < 256; ++i) colour[i] = 0x010101u * uint32_t(i) + 0x100000u;
    for (int bpp : {2, 3, 4}) {
        // A 4 by 3 picture at scale 2 with its corner at (1, 2).
        const int W = 4, H = 3, S = 2, OX = 1, OY = 2;
        // The surface is 11 by 10 and the scaled picture 8 by 6, which leaves a margin on all four
        // sides where a stray write would show.
        Surface s(W * S + 3, H * S + 4, bpp);
        std::vector<uint8_t> now = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, shown(now.size(), 0);
        // Shifting a 32-bit value by 32 is undefined, so four bytes need their own case.
        const uint32_t mask = bpp == 4 ? ~0u : (1u << (8 * bpp)) - 1;

        // The true asks for the whole picture whatever shown holds. The call also copies now into
        // shown, which the next calls compare against.
        auto all = front::present_changed_rows({now.data(), shown.data(), W, H}, true, colour, s.pixels(), S, OX, OY);
        ASSERT_EQ(all.size(), 1u);
        EXPECT_EQ(all[0].x, OX);
        EXPECT_EQ(all[0].y, OY);
        EXPECT_EQ(all[0].w, W * S);
        EXPECT_EQ(all[0].h, H * S);
        EXPECT_EQ(shown, now);
        for (int y = 0; y < s.h; ++y)
            for (int x = 0; x < s.w; ++x) {
                const bool inside = x >= OX && x < OX + W * S && y >= OY && y < OY + H * S;
                // Undoes the scaling: (4, 5) on the surface is column (4 - 1) / 2 = 1 and row (5 -
                // 2) / 2 = 1, so now[5].
                const uint32_t want = inside ? colour[now[std::size_t((y - OY) / S) * W + (x - OX) / S]] & mask
                                             : 0xEEEEEEEEu & mask;
                ASSERT_EQ(s.at(x, y), want) << "bpp " << bpp << " at " << x << "," << y;
            }

        // Nothing changed: nothing to send, not a byte written.
        const std::vector<uint8_t> before = s.px;
        EXPECT_TRUE(front::present_changed_rows({now.data(), shown.data(), W, H}, false, colour, s.pixels(), S, OX, OY)
                        .empty());
        EXPECT_EQ(s.px, before);

        // Two pixels of the last row: the rectangle spans them, the rows above stay.
        now[9] = 200;
        now[10] = 201;
        auto some = front::present_changed_rows({now.data(), shown.data(), W, H}, false, colour, s.pixels(), S, OX, OY);
        ASSERT_EQ(some.size(), 1u);
        // Indices 9 and 10 are columns 1 and 2 of row 2. At scale 2 with the corner at (1, 2) they
        // cover x 3 to 6 and y 6 to 7.
        EXPECT_EQ(some[0].x, OX + 1 * S);
        EXPECT_EQ(some[0].y, OY + 2 * S);
        EXPECT_EQ(some[0].w, 2 * S);
        EXPECT_EQ(some[0].h, S);
        // These look at far corners of the scaled blocks, so a pixel that was not doubled both
        // ways would fail. The last one is the unchanged neighbour, which keeps its colour from
        // the first call.
        EXPECT_EQ(s.at(OX + 2, OY + 5), colour[200] & mask);
        EXPECT_EQ(s.at(OX + 5, OY + 4), colour[201] & mask);
        EXPECT_EQ(s.at(OX + 7, OY + 5), colour[12] & mask);
        for (std::size_t i = 0; i < std::size_t(OY + 2 * S) * s.pitch; ++i) ASSERT_EQ(s.px[i], before[i]) << i;
        EXPECT_EQ(shown, now);
    }
}

}  // namespace
