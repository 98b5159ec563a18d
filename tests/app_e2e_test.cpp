// The recognisers end to end, ocrat and ocr98 alike: the real program,
// started through a link in a fresh directory, driven by input scripts; what
// it leaves on the screen, on standard output and in its data file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "support/ocr_e2e.h"

namespace {

using namespace ocr_e2e;

struct Ocr : testing::TestWithParam<Deliverable> {
    Session Start(const std::string& tag) { return Session(GetParam(), tag); }
    bool pc98() const { return std::strcmp(GetParam().name, "ocr98") == 0; }
};

INSTANTIATE_TEST_SUITE_P(Deliverables, Ocr,
                         testing::Values(Deliverable{"ocrat", TALM_OCRAT, 640, 480},
                                         Deliverable{"ocr98", TALM_OCR98, 1024, 768}),
                         [](const testing::TestParamInfo<Deliverable>& i) { return std::string(i.param.name); });

TEST_P(Ocr, StartsWithTheWideBoardActiveAndTheOthersBehind)
{
    Session o = Start("start");
    const e2e::Result r = o.run("snap start.png\n");
    EXPECT_EQ(0, r.status) << r.err;
    const IndexedPng img = o.snap("start.png");
    ASSERT_EQ(GetParam().width, img.width);
    ASSERT_EQ(GetParam().height, img.height);
    EXPECT_EQ(9, img.at(5, 54));  // wide board's title bar, active
    EXPECT_EQ(7, img.at(5, 5));   // System Setting, at the bottom
    EXPECT_EQ(3, img.at(300, 300));  // the desktop below the boards
}

TEST_P(Ocr, FirstRunTeachesOneCharacterSecondRunReadsItBack)
{
    Session o = Start("teach");
    e2e::Result r = o.run(std::string(UNCOVER) + "snap uncovered.png\n" + TeachT() + "click 385 158\n");
    EXPECT_EQ(0, r.status) << r.err;
    EXPECT_EQ(0u, r.out.find("Data Load Error\a\n")) << r.out;
    const IndexedPng up = o.snap("uncovered.png");
    EXPECT_EQ(9, up.at(205, 54));   // "TAL1" raised
    EXPECT_EQ(7, up.at(5, 273));    // the wide board, behind now
    const std::string data = o.data();
    EXPECT_EQ(1, Lines(data)) << data;
    EXPECT_EQ(0u, data.find("T\t")) << data;
    EXPECT_EQ(data.size() - 2, data.find("\r\n"));

    r = o.run(std::string(UNCOVER) + "drag 242 102 302 102\ndrag 272 102 272 158\nclick 385 98\nsnap match.png\n"
              "click 385 158\n", "second.talm");
    EXPECT_EQ(0, r.status) << r.err;
    EXPECT_EQ(std::string::npos, r.out.find("Data Load Error")) << r.out;
    EXPECT_EQ(GlyphInk("T", 2), TextInk(o.snap("match.png"), STR1_X, STR1_Y, 2));
    EXPECT_EQ(data, o.data());  // nothing taught in the second run: untouched
}

TEST_P(Ocr, MatchWithNothingTaughtSaysUnknownAndCancelTeachesNothing)
{
    Session o = Start("cancel");
    const e2e::Result r = o.run(std::string(UNCOVER) +
                                "drag 240 100 300 100\n"
                                "click 385 118\n"
                                "click 385 118\n"  // "Cancel"
                                "click 385 98\n"   // "Match"
                                "snap unknown.png\n"
                                "click 385 158\n");
    EXPECT_EQ(0, r.status) << r.err;
    EXPECT_EQ(GlyphInk("Unknown...", 10), TextInk(o.snap("unknown.png"), STR1_X, STR1_Y, 10));
    EXPECT_FALSE(e2e::exists(o.dir + "/chrdata.tal"));
}

TEST_P(Ocr, WideBoardReadsTwoCharactersWithASpaceOnlyForAWideGap)
{
    Session o = Start("line");
    const std::string script = std::string(UNCOVER) +
        // teach "l" and "-"
        "drag 270 95 270 165\nclick 385 118\ntype l\nclick 385 98\n"
        "click 385 138\n"
        "drag 240 130 300 130\nclick 385 118\ntype -\nclick 385 98\n"
        // the wide board to the front; a gap of 50 blank pixels (62..111)
        "click 630 300\n"
        "drag 60 310 60 390\ndrag 113 350 160 350\n"
        "click 535 417\nsnap wide.png\n"
        // "Clear", then a gap of 20 (62..81)
        "click 535 437\n"
        "drag 60 310 60 390\ndrag 83 350 130 350\n"
        "click 535 417\nsnap narrow.png\n"
        "click 535 457\n";
    const e2e::Result r = o.run(script);
    EXPECT_EQ(0, r.status) << r.err;
    const IndexedPng wide = o.snap("wide.png");
    const IndexedPng narrow = o.snap("narrow.png");
    EXPECT_EQ(GlyphInk("l -", 8), TextInk(wide, STR_X, STR_Y, 8));
    EXPECT_EQ(GlyphInk("l-", 8), TextInk(narrow, STR_X, STR_Y, 8));
    EXPECT_EQ(2, Lines(o.data()));
}

TEST_P(Ocr, ClosingTheWindowSavesWhatWasTaught)
{
    Session o = Start("close");
    const e2e::Result r = o.run(std::string(UNCOVER) + TeachT());  // the script's end closes
    EXPECT_EQ(0, r.status) << r.err;
    EXPECT_EQ(1, Lines(o.data()));
}

TEST_P(Ocr, BreakEndsAtOnceWithoutSaving)
{
    Session o = Start("break");
    const e2e::Result r = o.run(std::string(UNCOVER) + TeachT() + "key Ctrl-C\nclick 385 158\n");
    EXPECT_EQ(1, r.status) << r.err;
    const std::string tail = "User Break.\a\ncompel stop ... Environment System \"KORVALIS\"";
    EXPECT_EQ(r.out.size() - tail.size(), r.out.rfind(tail)) << r.out;
    EXPECT_FALSE(e2e::exists(o.dir + "/chrdata.tal"));  // no end notice, so nothing saved
}

TEST_P(Ocr, DataFileThatCannotBeWrittenShowsTheErrorAndStillEndsWell)
{
    Session o = Start("nosave");
    ASSERT_EQ(0, mkdir((o.dir + "/chrdata.tal").c_str(), 0755));  // a directory where the file should be
    const e2e::Result r = o.run(std::string(UNCOVER) + TeachT() + "click 385 158\n");
    EXPECT_EQ(0, r.status) << r.err;
    EXPECT_EQ(0u, r.out.find("Data Load Error\a\n")) << r.out;  // nor can it be read
    // The message box rings once when shown and once when gone; with graphics
    // on, the bells sound the speaker (the load message's bell came before).
    EXPECT_NE(std::string::npos, r.out.find("\a\a")) << r.out;
    EXPECT_EQ(pc98() ? "beep 2000 Hz 50 ms\nbeep 2000 Hz 50 ms\n" : "beep 896 Hz 125 ms\nbeep 896 Hz 125 ms\n", o.log());
}

TEST_P(Ocr, DamagedDataFileNeverKeepsTheProgramFromStarting)
{
    Session o = Start("damaged");
    std::string junk;
    for (int i = 0; i < 5000; ++i) junk += static_cast<char>((i * 7919) % 256);
    e2e::write_file(o.dir + "/chrdata.tal", junk);
    const e2e::Result r = o.run("click 385 98\nsnap s.png\n");
    EXPECT_EQ(0, r.status) << r.err;
    EXPECT_EQ(9, o.snap("s.png").at(5, 54));
}

TEST_P(Ocr, WithNoDisplayAndNoScriptGraphicsCannotStart)
{
    Session o = Start("nodisplay");
    const e2e::Result r = e2e::run(o.program(), o.dir, {"DISPLAY=", "WAYLAND_DISPLAY=", "TALM_SCRIPT="});
    EXPECT_EQ(1, r.status) << r.err;
    EXPECT_EQ("Data Load Error\a\nGraphics Error\a\n", r.out);
    // One line from the machine saying why (the rest is the program's own).
    EXPECT_NE(std::string::npos, r.err.find(std::string(GetParam().name) + ": no display to open a window on\n")) << r.err;
    EXPECT_EQ(1, std::count(r.err.begin(), r.err.end(), '\n')) << r.err;
}

TEST_P(Ocr, ExitBannerAfterTheGraphics)
{
    Session o = Start("banner");
    e2e::write_file(o.dir + "/chrdata.tal", "");
    const e2e::Result r = o.run("click 535 233\n");  // the wide board's "Exit"
    EXPECT_EQ(0, r.status) << r.err;
    EXPECT_EQ(std::string::npos, r.out.find("Data Load Error"));
    EXPECT_NE(std::string::npos, r.out.find("closed.")) << r.out;
    // Cls and Color go to standard error; the colour ends back at 7 (37).
    EXPECT_NE(std::string::npos, r.err.find("\033[2J"));
    EXPECT_EQ(r.err.size() - 5, r.err.rfind("\033[37m")) << r.err;
}

}  // namespace
