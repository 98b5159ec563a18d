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
    // The same words, but for the folder each kept its file in.
    const std::size_t a = ra.out.find(e2e::kept_line(at.dir)), p = rp.out.find(e2e::kept_line(pc.dir));
    ASSERT_NE(std::string::npos, a) << ra.out;
    ASSERT_NE(std::string::npos, p) << rp.out;
    EXPECT_EQ(ra.out.substr(0, a), rp.out.substr(0, p));
    EXPECT_EQ(ra.out.substr(a + e2e::kept_line(at.dir).size()), rp.out.substr(p + e2e::kept_line(pc.dir).size()));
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

// The rubber's moves: the right button held from (x1, y) to (x2, y), one
// event each two pixels.
std::string Rub(int x1, int x2, int y) {
    std::string s = "move " + std::to_string(x1) + " " + std::to_string(y) + "\ndown right\n";
    for (int x = x1; x != x2; x += x2 > x1 ? 2 : -2) s += "move " + std::to_string(x) + " " + std::to_string(y) + "\n";
    return s + "up right\n";
}

// "TAL1"'s drawing area, (218, 78) to (322, 182).
std::vector<int> DrawingArea(const IndexedPng& img) {
    std::vector<int> px;
    for (int y = 78; y <= 182; ++y)
        for (int x = 218; x <= 322; ++x) px.push_back(img.at(x, y));
    return px;
}

// Strokes drawn, cut and dotted by the rubber, one rubbed out whole with
// both buttons, then taught: the drawing area is the same on both machines
// pixel for pixel, and so is the line that teaching it writes.
TEST(Ocr98, PenAndRubberLeaveTheSamePictureAndDataFileAsOcrat) {
    const std::string script = std::string(UNCOVER) +
                               "drag 240 100 300 100\ndrag 270 100 270 170\ndrag 235 150 305 120\n"
                               "drag 290 160 310 175\n" +
                               Rub(250, 262, 100) + Rub(300, 240, 136) +
                               "move 285 100\ndown right\nup right\n"  // one dot
                               "move 300 168\ndown left\ndown right\nup right\nup left\n"  // the short stroke, whole
                               "move 100 300\nsnap rubbed.png\n"
                               "click 385 118\ntype R\nclick 385 98\nclick 385 158\n";
    Session at(OCRAT, "rub"), pc(OCR98, "rub");
    const e2e::Result ra = at.run(script), rp = pc.run(script);
    EXPECT_EQ(0, ra.status) << ra.err;
    EXPECT_EQ(0, rp.status) << rp.err;
    const IndexedPng a = at.snap("rubbed.png"), p = pc.snap("rubbed.png");
    const std::vector<int> area = DrawingArea(a);
    EXPECT_EQ(area, DrawingArea(p));
    // The rubber took ink: the dot on the top stroke is the pixels within 3
    // of its centre, and the ink just beyond its edge is left; the stroke
    // rubbed out whole left no ink near it.
    for (int dy = -3; dy <= 3; ++dy)
        for (int dx = -3; dx <= 3; ++dx)
            if (dx * dx + dy * dy <= 9) {
                EXPECT_EQ(7, a.at(285 + dx, 100 + dy)) << dx << "," << dy;
            }
    for (auto [x, y] : {std::pair{289, 100}, {281, 100}, {288, 101}, {282, 99}}) EXPECT_EQ(0, a.at(x, y)) << x << "," << y;
    for (int y = 155; y <= 178; ++y)
        for (int x = 287; x <= 313; ++x) EXPECT_EQ(7, a.at(x, y)) << x << "," << y;
    EXPECT_EQ(1, Lines(at.data()));
    EXPECT_EQ(0u, at.data().find("R\t"));
    EXPECT_EQ(at.data(), pc.data());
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
