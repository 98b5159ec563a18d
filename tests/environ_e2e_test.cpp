// End to end: the environment's own test program replayed headless on the
// PC/AT machine; its snapshots, output, exit status and the machine's log.
#include <gtest/gtest.h>

#include <string>

#include "png_read.h"
#include "support/e2e.h"

namespace {

// The program: the System Setting board at (0, 0), 200 by 150, with "Down"
// at (20, 100) and "Up" at (100, 100); the board "Test" at (300, 200), 200 by
// 100, active, with "Exit" at (60, 50) on it.
struct EnvDemo : testing::Test {
    std::string dir = e2e::fresh_dir("envdemo");
    int status = -1;
    std::string out, log;

    void Run(const std::string& script)
    {
        e2e::write_file(dir + "/s.talm", script);
        const e2e::Result r = e2e::run(ENVDEMO, dir, {"TALM_SCRIPT=" + dir + "/s.talm", "TALM_LOG=log"});
        status = r.status;
        out = r.out;
        log = e2e::read_file(dir + "/log");
        ASSERT_EQ(r.err, "");
    }
    IndexedPng Snap(const char* name)
    {
        IndexedPng png;
        EXPECT_TRUE(read_indexed_png(dir + "/" + name, &png)) << name;
        EXPECT_TRUE(png.indexed);
        EXPECT_EQ(png.width, 640);
        return png;
    }
};

int Differences(const IndexedPng& a, const IndexedPng& b)
{
    int n = 0;
    for (size_t i = 0; i < a.px.size() && i < b.px.size(); ++i) n += a.px[i] != b.px[i];
    return n + int(a.px.size() > b.px.size() ? a.px.size() - b.px.size() : b.px.size() - a.px.size());
}

}  // namespace

TEST_F(EnvDemo, DownOnceMovesTheGaugeLevelToNinety)
{
    Run("move 600 400\nsnap start.png\nclick 50 108\nmove 600 400\nsnap down.png\n");
    EXPECT_EQ(status, 0);
    const IndexedPng start = Snap("start.png"), down = Snap("down.png");
    // Speed 5 at start: the level ends at 100; one "Down": at 90, still 10.
    EXPECT_EQ(start.at(100, 70), 10);
    EXPECT_EQ(start.at(101, 70), 7);
    EXPECT_EQ(down.at(50, 70), 10);
    EXPECT_EQ(down.at(90, 70), 10);
    EXPECT_EQ(down.at(91, 70), 7);
    EXPECT_EQ(down.at(150, 70), 7);
    EXPECT_EQ(down.at(49, 70), 0);  // the gauge frame
    // The click raised the System Setting board.
    EXPECT_EQ(start.at(10, 8), 7);
    EXPECT_EQ(down.at(10, 8), 9);
    EXPECT_EQ(down.at(310, 208), 7);
}

TEST_F(EnvDemo, DragPastTheLeftEdgeStopsAtZeroWithoutATrace)
{
    // The test board's "Exit" is then at (60, 250).
    Run("move 600 400\nsnap start.png\ndrag 350 205 0 205\nmove 600 400\nsnap drag.png\nclick 90 258\n");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(log.find("close"), std::string::npos) << "ended by its Exit button, not by the script's end";
    const IndexedPng start = Snap("start.png"), drag = Snap("drag.png");
    // The board is the same picture, its corner at x 0.
    int moved_wrong = 0;
    for (int y = 200; y <= 300; ++y)
        for (int x = 0; x <= 200; ++x) moved_wrong += drag.at(x, y) != start.at(x + 300, y);
    EXPECT_EQ(moved_wrong, 0);
    // Everywhere else, bar the System Setting board and the pointer, bare
    // desktop: no trace of the outline.
    int trace = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            const bool boards = (x <= 200 && y <= 150) || (x <= 200 && y >= 200 && y <= 300);
            const bool pointer = x >= 600 && x < 616 && y >= 400 && y < 416;
            if (!boards && !pointer) trace += drag.at(x, y) != 3;
        }
    EXPECT_EQ(trace, 0);
}

TEST_F(EnvDemo, MessageBoxLeavesTheScreenAsBefore)
{
    Run("move 600 400\nsnap before.png\nkey m\nsnap after.png\n");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out, "\a\a");
    EXPECT_EQ(Differences(Snap("before.png"), Snap("after.png")), 0);
}
