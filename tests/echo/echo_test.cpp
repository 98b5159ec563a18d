// End to end: echo_events replays a script headless; what it prints, the
// snapshots it leaves, its exit status and the machine's log are checked.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "../png_read.h"
#include "../support/e2e.h"

namespace {

struct Outcome {
    int status = -1;
    std::string out, err, log;
};

struct Echo : testing::Test {
    std::string dir = e2e::fresh_dir("echo");
    // Runs the program on `script` (written beside its snapshots) with the
    // extra settings `env`, "NAME=value" separated by spaces.
    Outcome run(const std::string& script, const std::string& env = "") {
        e2e::write_file(dir + "/s.talm", script);
        std::vector<std::string> settings = {"TALM_SCRIPT=" + dir + "/s.talm", "TALM_LOG=log"};
        std::istringstream words(env);
        for (std::string w; words >> w;) settings.push_back(w);
        const e2e::Result r = e2e::run(ECHO_EVENTS, dir, settings);
        return {r.status, r.out, r.err, e2e::read_file(dir + "/log")};
    }
};

// The desktop is colour 3; the words are drawn in 15 from (20, 20) and "AB"
// from (100, 50); the pointer's pixels are the desktop inverted.
void expect_desktop_words_and_pointer(const IndexedPng& png, int px, int py) {
    ASSERT_TRUE(png.indexed);
    ASSERT_EQ(png.width, 640);
    ASSERT_EQ(png.height, 480);
    ASSERT_EQ(png.palette.size(), 16u);
    EXPECT_EQ(png.palette[3].green, 170);
    int ink = 0, other = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            int c = png.at(x, y);
            bool words = (x >= 20 && x < 20 + 9 * 8 && y >= 20 && y < 36) ||
                         (x >= 100 && x < 116 && y >= 50 && y < 66);
            bool pointer = x >= px && x < px + 16 && y >= py && y < py + 16;
            if (words && c == 15) ++ink;
            else if (pointer && c == (3 ^ 15)) continue;
            else if (c != 3) ++other;
        }
    EXPECT_GT(ink, 60);  // "Talm echo" in the font
    // "AB" with the starting justification (left, top): its ink lies only in
    // columns 100..106 and 108..114 and rows 53..62.
    int ab = 0;
    for (int y = 40; y < 80; ++y)
        for (int x = 90; x < 130; ++x) {
            if (png.at(x, y) != 15) continue;
            ++ab;
            EXPECT_TRUE(((x >= 100 && x <= 106) || (x >= 108 && x <= 114)) && y >= 53 && y <= 62)
                << "ink at " << x << "," << y;
        }
    EXPECT_EQ(ab, 21 + 29);  // every bit of both glyphs
    EXPECT_EQ(other, 0);
    EXPECT_EQ(png.at(px, py), 3 ^ 15);  // the arrow's tip
}

}  // namespace

struct EchoDrivers : Echo, testing::WithParamInterface<const char*> {};

INSTANTIATE_TEST_SUITE_P(Mouse, EchoDrivers, testing::Values("ms", "nec"));

TEST_P(EchoDrivers, OnePollFindsKeyMoveAndPressInThatOrder) {
    // The wait lets the gathering end before the script's end lets the button go.
    Outcome r = run("key g\nkey a\nmove 100 200\ndown left\nsnap shot.png\nwait 200\n",
                std::string("TALM_MOUSE=") + GetParam());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "-5 0 0 320 240\n"    // the first poll: the pointer where the reset put it
              "103 0 0 320 240\n"
              "97 0 0 320 240\n"    // gathered: the key with the old position and buttons,
              "-5 0 0 100 200\n"    // the move with the new position and the old left state,
              "-1 1 0 100 200\n"    // the press with both new,
              "-2 0 0 100 200\n");  // and the script's end letting it go
    IndexedPng png;
    ASSERT_TRUE(read_indexed_png(dir + "/shot.png", &png));
    expect_desktop_words_and_pointer(png, 100, 200);
}

TEST_F(Echo, FunctionKeysArriveAsTwoCodesAndF11AsNone) {
    Outcome r = run("key F5\nkey S-F10\nkey F11\nkey Up\nkey q\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "-5 0 0 320 240\n28 0 0 320 240\n69 0 0 320 240\n29 0 0 320 240\n74 0 0 320 240\n"
                     "5 0 0 320 240\n113 0 0 320 240\n");
}

TEST_F(Echo, TheScriptsEndClosesTheProgram) {
    Outcome r = run("click 10 10\ntype hi\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "-5 0 0 320 240\n-5 0 0 10 10\n-1 1 0 10 10\n-2 0 0 10 10\n104 0 0 10 10\n105 0 0 10 10\n");
    EXPECT_EQ(r.log, "close\n");
}

TEST_F(Echo, CtrlCIsABreakTakenAtTheKeyboardCheck) {
    Outcome r = run("move 5 5\nkey Ctrl-C\nkey q\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "-5 0 0 320 240\n-5 0 0 5 5\n");
    EXPECT_EQ(r.log, "break\n");
}

TEST_F(Echo, ABadScriptLineStopsTheMachineBeforeTheProgram) {
    Outcome r = run("key a\n\nmove 10 ten\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, dir + "/s.talm:3: 'ten' is not a number\n");
    EXPECT_EQ(r.out, "");
}

TEST_F(Echo, AnUnwritableSnapshotIsReportedAndTheReplayGoesOn) {
    Outcome r = run("snap missing/dir/x.png\nsnap ok.png\nkey q\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, dir + "/s.talm:1: cannot write the snapshot " + dir + "/missing/dir/x.png\n");
    EXPECT_EQ(r.out, "-5 0 0 320 240\n113 0 0 320 240\n");
    IndexedPng png;
    EXPECT_TRUE(read_indexed_png(dir + "/ok.png", &png));
}

TEST_F(Echo, WithoutMouseDriverThereIsNoPointerAndNoMove) {
    Outcome r = run("move 100 100\ndown left\nsnap shot.png\nkey q\n", "TALM_MOUSE=none");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "113 0 0 0 0\n");
    IndexedPng png;
    ASSERT_TRUE(read_indexed_png(dir + "/shot.png", &png));
    EXPECT_EQ(png.at(100, 100), 3);
    EXPECT_EQ(png.at(320, 240), 3);
}

TEST_F(Echo, UnknownMachineSettingsStopWithStatusTwo) {
    struct Case {
        const char* env;
        const char* err;
    } cases[] = {
        {"TALM_MOUSE=logitech", "TALM_MOUSE=logitech: expected ms, nec or none\n"},
        // The window's settings, read when there is no script.
        {"TALM_SCRIPT= TALM_SCALE=0", "TALM_SCALE=0: expected a whole number from 1 to 16\n"},
        {"TALM_SCRIPT= TALM_SCALE=2x", "TALM_SCALE=2x: expected a whole number from 1 to 16\n"},
        {"TALM_SCRIPT= TALM_MOUSE_CAPTURE=grab", "TALM_MOUSE_CAPTURE=grab: expected onclick or seamless\n"},
    };
    for (const Case& c : cases) {
        Outcome r = run("key q\n", c.env);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, c.err);
    }
}
