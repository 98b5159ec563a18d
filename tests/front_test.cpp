// The front ends: input scripts, the replay rule, PNG snapshots.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "machine/front/front.h"
#include "png_read.h"

namespace {

// A small machine that records what the hand did.
struct Fake {
    // One log is shared by every machine made here, because the callbacks below capture nothing
    // and so have no object to write to. The Replay fixture empties it before a test.
    static inline std::vector<std::string> log;
    // Palette indices, row by row: 0 1 2 3 above 15 14 13 12. They stay below the 16 colours the
    // machine declares.
    static inline uint8_t px[4 * 2] = {0, 1, 2, 3, 15, 14, 13, 12};

    // Snapshots read the 4 by 2 picture; scripts may point anywhere on a
    // screen of the size given.
    static front::Machine machine(int width = 4, int height = 2) {
        front::Machine m;
        m.name = "fake";
        m.width = width;
        m.height = height;
        m.colours = 16;
        // Multiplying by 17 spreads 16 greys over the full byte: entry 1 is 17 and entry 15 is
        // 255. Entries from 16 up are left as the caller had them.
        m.palette = [](uint8_t rgb[256][3]) {
            for (int i = 0; i < 16; ++i) rgb[i][0] = rgb[i][1] = rgb[i][2] = uint8_t(i * 17);
        };
        // Copies eight bytes whatever size the machine was given, so the tests that take a
        // snapshot use the default 4 by 2 machine.
        m.screen = [](uint8_t* out) { std::memcpy(out, px, sizeof px); };
        m.generation = [] { return 0u; };
        // F5 is the one function key this machine has; any character will do.
        m.key_known = [](front::Key k) {
            return k.kind == front::Key::character || k == front::Key{front::Key::function, 5};
        };
        m.key = [](front::Key k) {
            log.push_back("key " + front::key_name(k));
            return true;
        };
        m.mouse_to = [](int x, int y) { log.push_back("to " + std::to_string(x) + " " + std::to_string(y)); };
        m.mouse_by = [](int x, int y) { log.push_back("by " + std::to_string(x) + " " + std::to_string(y)); };
        // Button 0 is left and 1 is right, so a script's "down right" is logged as "down 1".
        m.mouse_button = [](int b, bool d) { log.push_back((d ? "down " : "up ") + std::to_string(b)); };
        m.mouse_at = [](int* x, int* y) { *x = *y = 0; };
        return m;
    }
};

// The script's path matters: relative snapshot names are taken from its directory, so with the
// default path out.png becomes dir/out.png. Coordinates are checked against a 16 by 8 screen. A
// failed parse marks the test as failed but still returns the script as far as it was filled.
front::Script parse(const std::string& text, const std::string& file = "dir/s.talm") {
    front::Script s;
    std::string error;
    EXPECT_TRUE(front::parse_script(text, file, Fake::machine(16, 8), &s, &error)) << error;
    return s;
}

// Drives a replay host by hand, with the test standing in for the program's main loop. The log and
// the close request outlive a test, so SetUp empties the one and takes the other, discarding the
// result.
struct Replay : testing::Test {
    std::unique_ptr<dos::Host> host;
    void SetUp() override {
        Fake::log.clear();
        dos::take_close_request();
    }
    void start(const std::string& text) { host = front::make_replay(Fake::machine(16, 8), parse(text)); }
    // Polls the keyboard once and the mouse three times, as the main loop does.
    void pass(int n = 1) {
        for (int i = 0; i < n; ++i) {
            host->poll(true);
            for (int j = 0; j < 3; ++j) host->mouse_poll();
        }
    }
};

}  // namespace

TEST(Script, CommandsExpandIntoSteps) {
    front::Script s = parse("# comment\n\n  move 1 2\nrel -3 4\nclick 5 6\r\ndrag 0 3 10 0\n"
                            "key F5\ntype a b\nwait 7\nsnap out.png\nsnap /abs.png\nclose\ndown right\nup left\n");
    std::vector<std::string> got;
    // Writes a step as op:a,b,name@line. The op is its number in the enum, so reordering front::Op
    // changes the expected strings. A snap step's a is an index into the script's files, not a
    // coordinate.
    for (const front::Step& st : s.steps)
        got.push_back(std::to_string(int(st.op)) + ":" + std::to_string(st.a) + "," + std::to_string(st.b) + "," +
                      (st.op == front::Op::key ? front::key_name(st.key) : st.op == front::Op::snap ? s.files.at(std::size_t(st.a)) : "") +
                      "@" + std::to_string(st.line));
    // A drag moves to its start, presses, goes to the end in three moves and releases. From 0,3 to
    // 10,0 the thirds are 10/3 = 3 and 20/3 = 6 across, rounded down, and 2 and 1 down, giving 3,2
    // then 6,1 then 10,0.
    std::vector<std::string> want = {
        "0:1,2,@3",         "1:-3,4,@4",       "0:5,6,@5",      "2:0,0,@5",   "3:0,0,@5",  // move rel click
        "0:0,3,@6",         "2:0,0,@6",        "0:3,2,@6",      "0:6,1,@6",   "0:10,0,@6",
        "3:0,0,@6",                                                                          // drag
        "4:0,0,F5@7",       "4:0,0,a@8",       "4:0,0,Space@8",     "4:0,0,b@8",                 // key, type
        "5:7,0,@9",         "6:0,0,dir/out.png@10", "6:1,0,/abs.png@11", "7:0,0,@12",
        "2:1,0,@13",        "3:0,0,@14",
    };
    EXPECT_EQ(got, want);
}

TEST(Script, BadLinesAreReportedWithFileAndLine) {
    struct Case {
        const char* line;
        const char* error;
    } cases[] = {
        {"jump 1 2", "s.talm:2: unknown command 'jump'"},
        {"move 1", "s.talm:2: missing argument (move X Y)"},
        {"move 1 2 3", "s.talm:2: extra argument '3' (move X Y)"},
        {"move x 2", "s.talm:2: 'x' is not a number"},
        {"click 1 2.5", "s.talm:2: '2.5' is not a number"},
        {"drag 1 2 3", "s.talm:2: missing argument (drag X1 Y1 X2 Y2)"},
        {"key Hyper", "s.talm:2: unknown key 'Hyper'"},
        {"key", "s.talm:2: missing argument (key NAME)"},
        {"down middle", "s.talm:2: button 'middle' is neither left nor right"},
        {"wait -1", "s.talm:2: '-1' is negative"},
        {"type", "s.talm:2: missing argument (type TEXT)"},
        {"snap", "s.talm:2: missing argument (snap FILE)"},
        {"close now", "s.talm:2: extra argument 'now' (close)"},
    };
    for (const Case& c : cases) {
        front::Script s;
        std::string error;
        EXPECT_FALSE(front::parse_script(std::string("move 0 0\n") + c.line + "\nkey a\n", "s.talm", Fake::machine(),
                                         &s, &error));
        EXPECT_EQ(error, c.error);
    }
    std::string error;
    front::Script s;
    // A file that cannot be opened has no line to blame, so the message carries the path alone.
    EXPECT_FALSE(front::load_script("/no/such/script.talm", Fake::machine(), &s, &error));
    EXPECT_EQ(error, "/no/such/script.talm: cannot read the script");
}

// Keys are handed out at a keyboard poll and mouse steps at a mouse poll, in script order, so a
// step waiting for its own device holds back those behind it.
TEST_F(Replay, EachStepAtItsDevicesPollWithAGapBetween) {
    start("key a\nmove 3 4\nkey b\n");
    pass(4);  // the program polls steadily first
    EXPECT_TRUE(Fake::log.empty());
    host->mouse_poll();  // a mouse poll does not take a key
    EXPECT_TRUE(Fake::log.empty());
    // The fifth keyboard check: the four passes above were the gap that comes before the first
    // step too.
    host->poll(true);
    EXPECT_EQ(Fake::log, std::vector<std::string>{"key a"});
    // As many mouse polls as the gap is long, with no keyboard check among them, do not get the
    // move through.
    for (int i = 0; i < front::POLLS_BETWEEN_STEPS; ++i) host->mouse_poll();
    EXPECT_EQ(Fake::log.size(), 1u);
    // Mouse reads alone, as a drawing that shows the pointer makes them, are
    // not the main loop's passes: the gap counts keyboard checks too.
    for (int i = 0; i < 3; ++i) host->poll(true);
    host->mouse_poll();
    EXPECT_EQ(Fake::log.size(), 1u);
    host->poll(true);  // past the gap, but the move waits for the mouse
    EXPECT_EQ(Fake::log.size(), 1u);
    host->mouse_poll();
    EXPECT_EQ(Fake::log.back(), "to 3 4");
    pass(5);
    EXPECT_EQ(Fake::log.back(), "key b");
    // The close has a gap of its own after the last step, so the program can handle key b before
    // it is asked to end.
    EXPECT_FALSE(dos::take_close_request());
    pass(5);
    EXPECT_TRUE(dos::take_close_request());  // the script's end closes
}

// The wait is measured on the host's own clock, which delay moves forward. Twenty passes and a
// delay of 900 stay short of 1000 ms; the further 200 carries the clock past it, and the next pass
// delivers key b.
TEST_F(Replay, WaitHoldsTheNextStepInMachineTime) {
    start("key a\nwait 1000\nkey b\n");
    uint32_t t0 = host->now_ms();
    pass(10);
    EXPECT_EQ(Fake::log.size(), 1u);
    host->delay(900);
    pass(10);
    EXPECT_EQ(Fake::log.size(), 1u);
    host->delay(200);
    pass(1);
    EXPECT_EQ(Fake::log.back(), "key b");
    // The lower bound is the two delays, 900 + 200. The upper one leaves less than 100 ms for the
    // checks made in 21 passes.
    EXPECT_GE(host->now_ms() - t0, 1100u);
    EXPECT_LT(host->now_ms() - t0, 1200u);  // idle checks cost a millisecond each
}

TEST_F(Replay, AnUnwritableSnapshotIsReportedAndReplayGoesOn) {
    // The script path has no directory, so the snapshot name stays as written and the message can
    // be compared whole. The replay gets the 4 by 2 machine, whose picture fills its screen.
    host = front::make_replay(Fake::machine(), parse("snap no/such/dir/x.png\nkey a\n", "s.talm"));
    testing::internal::CaptureStderr();
    pass(10);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "s.talm:1: cannot write the snapshot no/such/dir/x.png\n");
    EXPECT_EQ(Fake::log, std::vector<std::string>{"key a"});
}

TEST_F(Replay, AProgramThatDoesNotEndAfterTheCloseIsStopped) {
    start("key a\n");
    // EXPECT_EXIT runs its block in a child process, so the endless loop there ends only if the
    // host itself exits, with status 3 and the message on stderr. The parent's host is left
    // unplayed, and the second block starts from the beginning again.
    EXPECT_EXIT(
        {
            for (;;) pass();
        },
        testing::ExitedWithCode(3), "did not end");
    // Thirty passes take the script past its close; after that the program only sleeps and polls
    // nothing, so delay must notice the overrun as well.
    EXPECT_EXIT(
        {
            pass(30);
            for (;;) host->delay(1000);
        },
        testing::ExitedWithCode(3), "did not end");
}

// The file has to hold the palette indices themselves, not colours worked out from them, and as
// many palette entries as the machine has colours: 16, though the callback is given room for 256.
TEST(Png, IndexedWithTheMachinesPalette) {
    std::string path = testing::TempDir() + "fake.png";
    ASSERT_TRUE(front::write_png(path, Fake::machine()));
    IndexedPng png;
    ASSERT_TRUE(read_indexed_png(path, &png));
    EXPECT_TRUE(png.indexed);
    EXPECT_EQ(png.width, 4);
    EXPECT_EQ(png.height, 2);
    EXPECT_EQ(png.px, std::vector<uint8_t>(Fake::px, Fake::px + 8));
    ASSERT_EQ(png.palette.size(), 16u);
    EXPECT_EQ(png.palette[15].red, 255);
    EXPECT_EQ(png.palette[1].blue, 17);
    EXPECT_FALSE(front::write_png(testing::TempDir() + "no/such/x.png", Fake::machine()));
}

TEST(Script, WhatNoScreenOrMouseCouldGiveIsRefused) {
    // The line is a std::string because one case holds a zero byte. Its length of 7 is given
    // explicitly; a plain literal would stop at the zero and leave "key a", which is valid.
    struct Case {
        std::string line;
        const char* error;
    } cases[] = {
        {"move 17 0", "s.talm:2: x 17 is off the screen (0..16)"},
        {"click 0 -1", "s.talm:2: y -1 is off the screen (0..8)"},
        {"drag 0 0 100000 0", "s.talm:2: x 100000 is off the screen (0..16)"},
        {"drag -1000000 0 0 0", "s.talm:2: x -1000000 is off the screen (0..16)"},
        {"rel 40000 0", "s.talm:2: '40000' is more mickeys than a mouse reports (-32768..32767)"},
        {std::string("key a\0b", 7), "s.talm:2: control byte 0 in the line"},
        {"type a\x1b[2J", "s.talm:2: control byte 27 in the line"},
        {"# a comment with a bell \a", "s.talm:2: control byte 7 in the line"},
    };
    for (const Case& c : cases) {
        front::Script s;
        std::string error;
        EXPECT_FALSE(front::parse_script("move 0 0\n" + c.line + "\nkey a\n", "s.talm", Fake::machine(16, 8), &s, &error))
            << c.line;
        EXPECT_EQ(error, c.error);
    }
    front::Script s;
    std::string error;
    // The limits themselves are accepted: x may equal the width and y the height, a relative move
    // may use the whole signed 16-bit range, and a tab is the control byte let through in text.
    EXPECT_TRUE(front::parse_script("move 16 8\ndrag 16 8 0 0\nrel -32768 32767\ntype a\tb\n", "s.talm",
                                    Fake::machine(16, 8), &s, &error))
        << error;
    EXPECT_FALSE(front::load_script(testing::TempDir(), Fake::machine(), &s, &error));
    EXPECT_EQ(error, testing::TempDir() + ": cannot read the script: not a regular file");
}

// A script file is read a line at a time, a text whole: both read every
// script alike, to the same steps or the same refusal, at the edges of a
// line's length with a byte-order mark before it too.
TEST(Script, AFileReadsAsTheSameText) {
    // With its leading '#', longest is exactly MAX_LINE bytes. Being a comment, it can be refused
    // for nothing but its length. The cases show that the byte-order mark does not count towards
    // that length, while a CR does.
    const std::string bom = "\xEF\xBB\xBF", longest = "#" + std::string(front::MAX_LINE - 1, 'x');
    struct Case {
        std::string text;
        bool refused;
    } cases[] = {
        {bom + longest + "\nmove 1 2\n", false},
        {bom + longest + "x\nmove 1 2\n", true},
        {longest + "\nclick 3 4", false},
        {longest + "\r\nclick 3 4", true},  // the CR is the line's too
        {"move 1 2\r\n\r\ntype ab\nsnap a.png\nsnap b.png\n", false},
        {"move 1 2\nsnap a.png\nclose now\n", true},
        {"", false},
        {bom, false},
    };
    // Turns an outcome into one string: the refusal if there was one, then the steps and snapshot
    // files. Both ways of reading get the same path, so error messages and file names can match
    // exactly.
    const auto read = [](bool from_file, const std::string& text) {
        const std::string file = testing::TempDir() + "same.talm";
        front::Script s;
        std::string error;
        bool ok = false;
        if (from_file) {
            // The stream is a temporary, so the file is flushed and closed at the end of this
            // statement, before load_script opens it. Binary mode keeps the CR LF pairs as they
            // are.
            std::ofstream(file, std::ios::binary) << text;
            ok = front::load_script(file, Fake::machine(16, 8), &s, &error);
        } else {
            ok = front::parse_script(text, file, Fake::machine(16, 8), &s, &error);
        }
        std::string got = ok ? "" : "refused: " + error;
        for (const front::Step& st : s.steps)
            got += std::to_string(int(st.op)) + ":" + std::to_string(st.a) + "," + std::to_string(st.b) + "@" +
                   std::to_string(st.line) + ";";
        for (const std::string& f : s.files) got += f + ";";
        return got;
    };
    for (const Case& c : cases) {
        const std::string whole = read(false, c.text);
        EXPECT_EQ(read(true, c.text), whole) << c.text.substr(0, 40);
        // Agreement alone would pass if both readers were wrong in the same way, so the outcome is
        // checked against the table too.
        EXPECT_EQ(whole.rfind("refused", 0) == 0, c.refused) << whole.substr(0, 80);
    }
}

// Neither script releases what it presses. The releases come from the end of the replay, button 0
// before button 1, and the log shows them after the last scripted step.
TEST_F(Replay, TheEndLetsHeldButtonsGoBeforeItCloses) {
    start("move 3 4\ndown left\ndown right\nmove 5 5\n");
    pass(60);
    EXPECT_EQ(Fake::log, (std::vector<std::string>{"to 3 4", "down 0", "down 1", "to 5 5", "up 0", "up 1"}));
    // Taking the request here also clears it, so the check at the end answers for the second
    // script alone.
    EXPECT_TRUE(dos::take_close_request());
    Fake::log.clear();
    start("down left\nclose\n");  // an explicit close lets go first too
    pass(30);
    EXPECT_EQ(Fake::log, (std::vector<std::string>{"down 0", "up 0"}));
    EXPECT_TRUE(dos::take_close_request());
}
