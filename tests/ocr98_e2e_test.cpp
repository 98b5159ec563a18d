// ocr98 against ocrat end to end: the same replay gives the same text and
// the same data file, each reads what the other wrote, and on ocr98 what the
// program writes to a terminal while graphics are on is drawn on the board.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "support/ocr_e2e.h"

namespace {

using namespace ocr_e2e;

const Deliverable OCRAT{"ocrat", TALM_OCRAT, 640, 480};
const Deliverable OCR98{"ocr98", TALM_OCR98, 1024, 768};

TEST(Ocr98, TeachingTwoAndReadingThemBackGivesWhatOcratGives) {
    const std::string script = TeachTwoAndReadThem() + "click 535 457\n";
    Session at(OCRAT, "same"), pc(OCR98, "same");
    const e2e::Result ra = at.run(script), rp = pc.run(script);
    EXPECT_EQ(0, ra.status) << ra.err;
    EXPECT_EQ(0, rp.status) << rp.err;
    EXPECT_EQ(ra.out, rp.out);
    EXPECT_EQ(GlyphInk("l -", 8), TextInk(at.snap("wide.png"), STR_X, STR_Y, 8));
    EXPECT_EQ(GlyphInk("l -", 8), TextInk(pc.snap("wide.png"), STR_X, STR_Y, 8));
    EXPECT_EQ(2, Lines(pc.data()));
    EXPECT_EQ(at.data(), pc.data());
}

// A T taught on one machine is matched on the other, and the file it was
// read from stays as it was.
TEST(Ocr98, EachReadsTheDataFileTheOtherWrote) {
    const std::string match = std::string(UNCOVER) +
                              "drag 242 102 302 102\ndrag 272 102 272 158\nclick 385 98\nsnap match.png\n"
                              "click 385 158\n";
    for (const auto& [from, to] : {std::pair{OCRAT, OCR98}, std::pair{OCR98, OCRAT}}) {
        Session teach(from, "write"), read(to, "read");
        e2e::Result r = teach.run(std::string(UNCOVER) + TeachT() + "click 385 158\n");
        EXPECT_EQ(0, r.status) << r.err;
        const std::string data = teach.data();
        ASSERT_EQ(1, Lines(data)) << from.name;
        e2e::write_file(read.dir + "/chrdata.tal", data);
        r = read.run(match);
        EXPECT_EQ(0, r.status) << r.err;
        EXPECT_EQ(std::string::npos, r.out.find("Data Load Error")) << to.name;
        EXPECT_EQ(GlyphInk("T", 2), TextInk(read.snap("match.png"), STR1_X, STR1_Y, 2)) << to.name;
        EXPECT_EQ(data, read.data()) << to.name;
    }
}

// Standard output a terminal: before and after the graphics it reaches the
// terminal; while they are on, the console on the board takes it, and the
// message box's bells sound the speaker at its pitch.
TEST(Ocr98, OutputToATerminalDuringGraphicsIsTheBoardsConsole) {
    Session o(OCR98, "tty");
    ASSERT_EQ(0, mkdir((o.dir + "/chrdata.tal").c_str(), 0755));  // nothing can be saved: a message box
    const e2e::Result r = o.run_tty(std::string(UNCOVER) + TeachT() + "click 385 158\n");
    EXPECT_EQ(0, r.status) << r.err;
    EXPECT_EQ(0u, r.out.find("Data Load Error\a")) << r.out;
    EXPECT_NE(std::string::npos, r.out.find("closed.")) << r.out;
    EXPECT_EQ(std::string::npos, r.out.find("\a\a")) << r.out;  // the box's bells never reached it
    EXPECT_EQ("beep 2000 Hz 50 ms\nbeep 2000 Hz 50 ms\n", o.log());
}

// No GA board, or no resident driver on it: the environment's failure
// message reaches the text screen (no console hook took it, even on a
// terminal), nothing is shown, and the program ends with status 1.
TEST(Ocr98, WithoutTheBoardOrItsDriverGraphicsFailOnTheTextScreen) {
    for (const char* ga : {"missing", "nodriver"}) {
        for (bool tty : {false, true}) {
            SCOPED_TRACE(std::string(ga) + (tty ? " on a terminal" : " to a file"));
            Session o(OCR98, std::string("ga-") + ga);
            e2e::write_file(o.dir + "/run.talm", "snap start.png\n");
            std::vector<std::string> env = o.env("run.talm");
            env.push_back(std::string("TALM_GA=") + ga);
            const e2e::Result r = tty ? e2e::run_tty(o.program(), o.dir, env) : e2e::run(o.program(), o.dir, env);
            EXPECT_EQ(1, r.status) << r.err;
            EXPECT_NE(std::string::npos, r.out.find("Graphics Error\a")) << r.out;
            EXPECT_EQ(std::string::npos, r.out.find("closed.")) << r.out;
            EXPECT_FALSE(e2e::exists(o.dir + "/start.png"));
        }
    }
    Session o(OCR98, "ga-bad");
    e2e::write_file(o.dir + "/run.talm", "snap start.png\n");
    std::vector<std::string> env = o.env("run.talm");
    env.push_back("TALM_GA=gone");
    const e2e::Result r = e2e::run(o.program(), o.dir, env);
    EXPECT_EQ(2, r.status);
    EXPECT_EQ("TALM_GA=gone: expected installed, missing or nodriver\n", r.err);
}

TEST(Ocr98, StartsWithTheBoardsWhereOcratHasThem) {
    Session at(OCRAT, "start"), pc(OCR98, "start");
    EXPECT_EQ(0, at.run("snap start.png\n").status);
    EXPECT_EQ(0, pc.run("snap start.png\n").status);
    const IndexedPng a = at.snap("start.png"), p = pc.snap("start.png");
    ASSERT_EQ(1024, p.width);
    ASSERT_EQ(768, p.height);
    // Every pixel of ocrat's screen is the same on ocr98 but for the two
    // pointers, each where its driver starts it: the middle of its screen.
    auto pointer = [](int x, int y, int px, int py) { return x >= px && x < px + 32 && y >= py && y < py + 32; };
    int differ = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            if (a.at(x, y) != p.at(x, y)) {
                ++differ;
                EXPECT_TRUE(pointer(x, y, 320, 240) || pointer(x, y, 512, 384)) << x << "," << y;
            }
    EXPECT_GT(differ, 0);
    // Beyond it the desktop goes on to the edges, down to the input-method
    // line in the bottom 16 rows.
    int desktop = 0;
    for (int y = 0; y < 752; ++y)
        for (int x = 0; x < 1024; ++x) desktop += (x >= 640 || y >= 480) && p.at(x, y) == 3;
    EXPECT_EQ(1024 * 752 - 640 * 480, desktop);
}

}  // namespace
