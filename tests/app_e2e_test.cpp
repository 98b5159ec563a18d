// ocrat end to end: the real program, started through a link in a fresh
// directory, driven by input scripts; what it leaves on the screen, on
// standard output and in its data file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "gtext/gtext.h"
#include "png_read.h"
#include "support/e2e.h"

namespace {

// Where things stand once the wide board has been dragged to the bottom of
// the screen (drag 320 58 320 278 leaves its corner at (0, 269)) and "TAL1"
// is uncovered at (200, 50).
const char* const UNCOVER = "drag 320 58 320 278\nclick 430 210\n";
const int STR1_X = 220, STR1_Y = 200;  // "TAL1"'s text display
const int STR_X = 40, STR_Y = 419;     // the wide board's text display, after the drag

struct Ocrat {
    std::string dir;
    explicit Ocrat(const std::string& tag) : dir(e2e::fresh_dir(tag))
    {
        EXPECT_EQ(0, symlink(TALM_OCRAT, (dir + "/ocrat").c_str()));
    }
    e2e::Result run(const std::string& script, const std::string& name = "run.talm")
    {
        e2e::write_file(dir + "/" + name, script);
        return e2e::run(dir + "/ocrat", dir, {"TALM_SCRIPT=" + dir + "/" + name, "TALM_LOG=" + dir + "/log"});
    }
    std::string data() { return e2e::read_file(dir + "/chrdata.tal"); }
    IndexedPng snap(const std::string& name)
    {
        IndexedPng img;
        EXPECT_TRUE(read_indexed_png(dir + "/" + name, &img)) << name;
        return img;
    }
};

// The black ink of a StrMessage's text: it is drawn at (Bx + 9, By + 1)
// from the top-left of its cells.
std::string TextInk(const IndexedPng& img, int bx, int by, int cells)
{
    std::string rows;
    for (int y = by + 1; y < by + 17; ++y) {
        for (int x = bx + 9; x < bx + 9 + 8 * cells; ++x) rows += img.at(x, y) == 0 ? '#' : '.';
        rows += '\n';
    }
    return rows;
}

std::string GlyphInk(const std::string& text, int cells)
{
    std::string rows;
    for (int k = 0; k < 16; ++k) {
        for (int c = 0; c < cells; ++c) {
            const int ch = c < static_cast<int>(text.size()) ? text[c] : ' ';
            for (int i = 0; i < 8; ++i) {
                const bool ink = ch >= 33 && ch <= 126 && i < 7 && (gfont[(ch - 33) * 7 + i] >> k & 1);
                rows += ink ? '#' : '.';
            }
        }
        rows += '\n';
    }
    return rows;
}

int Lines(const std::string& s)
{
    int n = 0;
    for (size_t i = 0; i + 1 < s.size(); ++i)
        if (s[i] == '\r' && s[i + 1] == '\n') ++n;
    return n;
}

// Draw a T on "TAL1", open the registration board, type its letter, "Ok".
std::string TeachT()
{
    return "drag 240 100 300 100\n"
           "drag 270 100 270 160\n"
           "click 385 118\n"
           "type T\n"
           "click 385 98\n";
}

TEST(Ocrat, StartsWithTheWideBoardActiveAndTheOthersBehind)
{
    Ocrat o("start");
    const e2e::Result r = o.run("snap start.png\n");
    EXPECT_EQ(0, r.status) << r.err;
    const IndexedPng img = o.snap("start.png");
    ASSERT_EQ(640, img.width);
    ASSERT_EQ(480, img.height);
    EXPECT_EQ(9, img.at(5, 54));  // wide board's title bar, active
    EXPECT_EQ(7, img.at(5, 5));   // System Setting, at the bottom
    EXPECT_EQ(3, img.at(300, 300));  // the desktop below the boards
}

TEST(Ocrat, FirstRunTeachesOneCharacterSecondRunReadsItBack)
{
    Ocrat o("teach");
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

TEST(Ocrat, MatchWithNothingTaughtSaysUnknownAndCancelTeachesNothing)
{
    Ocrat o("cancel");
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

TEST(Ocrat, WideBoardReadsTwoCharactersWithASpaceOnlyForAWideGap)
{
    Ocrat o("line");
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

TEST(Ocrat, ClosingTheWindowSavesWhatWasTaught)
{
    Ocrat o("close");
    const e2e::Result r = o.run(std::string(UNCOVER) + TeachT());  // the script's end closes
    EXPECT_EQ(0, r.status) << r.err;
    EXPECT_EQ(1, Lines(o.data()));
}

TEST(Ocrat, BreakEndsAtOnceWithoutSaving)
{
    Ocrat o("break");
    const e2e::Result r = o.run(std::string(UNCOVER) + TeachT() + "key Ctrl-C\nclick 385 158\n");
    EXPECT_EQ(1, r.status) << r.err;
    const std::string tail = "User Break.\a\ncompel stop ... Environment System \"KORVALIS\"";
    EXPECT_EQ(r.out.size() - tail.size(), r.out.rfind(tail)) << r.out;
    EXPECT_FALSE(e2e::exists(o.dir + "/chrdata.tal"));  // no end notice, so nothing saved
}

TEST(Ocrat, DataFileThatCannotBeWrittenShowsTheErrorAndStillEndsWell)
{
    Ocrat o("nosave");
    ASSERT_EQ(0, mkdir((o.dir + "/chrdata.tal").c_str(), 0755));  // a directory where the file should be
    const e2e::Result r = o.run(std::string(UNCOVER) + TeachT() + "click 385 158\n");
    EXPECT_EQ(0, r.status) << r.err;
    EXPECT_EQ(0u, r.out.find("Data Load Error\a\n")) << r.out;  // nor can it be read
    // The message box rings once when shown and once when gone; with graphics
    // on, the bells sound the speaker (the load message's bell came before).
    EXPECT_NE(std::string::npos, r.out.find("\a\a")) << r.out;
    EXPECT_EQ("beep 896 Hz 125 ms\nbeep 896 Hz 125 ms\n", e2e::read_file(o.dir + "/log"));
}

TEST(Ocrat, DamagedDataFileNeverKeepsTheProgramFromStarting)
{
    Ocrat o("damaged");
    std::string junk;
    for (int i = 0; i < 5000; ++i) junk += static_cast<char>((i * 7919) % 256);
    e2e::write_file(o.dir + "/chrdata.tal", junk);
    const e2e::Result r = o.run("click 385 98\nsnap s.png\n");
    EXPECT_EQ(0, r.status) << r.err;
    EXPECT_EQ(9, o.snap("s.png").at(5, 54));
}

TEST(Ocrat, WithNoDisplayAndNoScriptGraphicsCannotStart)
{
    Ocrat o("nodisplay");
    const e2e::Result r = e2e::run(o.dir + "/ocrat", o.dir, {"DISPLAY=", "WAYLAND_DISPLAY=", "TALM_SCRIPT="});
    EXPECT_EQ(1, r.status) << r.err;
    EXPECT_EQ("Data Load Error\a\nGraphics Error\a\n", r.out);
    // One line from the machine saying why (the rest is the program's own).
    EXPECT_NE(std::string::npos, r.err.find("ocrat: no display to open a window on\n")) << r.err;
    EXPECT_EQ(1, std::count(r.err.begin(), r.err.end(), '\n')) << r.err;
}

TEST(Ocrat, ExitBannerAfterTheGraphics)
{
    Ocrat o("banner");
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
