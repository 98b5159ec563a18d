// The BGI library as a person sees it: the pixels of the VGA picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <queue>
#include <random>
#include <string>
#include <vector>

#include "machine/dos/dos.h"
#include "machine/pcat/graphics.h"
#include "machine/pcat/pcat.h"

namespace {

using pcat::HEIGHT;
using pcat::WIDTH;
using Screen = std::vector<uint8_t>;

// The picture holds one byte a pixel, row after row, so pixel (x, y) is at y * WIDTH + x. The
// result is a copy: drawing done later does not change a Screen taken earlier.
Screen screen() {
    const pcat::Picture& p = pcat::picture();
    return Screen(p.px, p.px + WIDTH * HEIGHT);
}

// Writes straight into the picture, past the drawing calls, so colours, styles and the pen
// position stay as they were. The length comes from `s`, which must therefore hold no more than
// WIDTH * HEIGHT bytes.
void load(const Screen& s) { std::memcpy(pcat::picture().px, s.data(), s.size()); }

// A given seed yields the same picture on each run, so a failure can be repeated. Colours run from
// 0 to colours - 1: random_screen(seed, 3) holds 0, 1 and 2.
Screen random_screen(unsigned seed, int colours = 16) {
    std::mt19937 rng(seed);
    Screen s(WIDTH * HEIGHT);
    for (auto& c : s) c = uint8_t(rng() % colours);
    return s;
}

// Walks by the size of `a`, so `b` must be at least as long. Screens from screen(),
// random_screen() and reference_fill() all have the same size.
int count_differences(const Screen& a, const Screen& b) {
    int n = 0;
    for (size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
    return n;
}

// Each test body starts in graphics mode on a fresh initgraph. A test that needs a host sets its
// own and takes it away again before it returns.
class Bgi : public ::testing::Test {
protected:
    void SetUp() override {
        // Comes before initgraph, which asks a host for the display if one is set.
        dos::set_host(nullptr);
        int driver = DETECT, mode = 0;
        initgraph(&driver, &mode, "");
        // Besides checking the start, this reads the result code and so resets it. A failure here
        // keeps the test body from running.
        ASSERT_EQ(graphresult(), grOk);
    }
    // Runs also after tests that have closed graphics themselves or whose initgraph failed, so
    // closegraph is called here outside graphics mode too.
    void TearDown() override { closegraph(); }
};

// ---- set-up ------------------------------------------------------------------

struct FakeHost : dos::Host {
    // The answer graphics_on gives to initgraph; false plays a machine that cannot show graphics.
    bool display = true;
    // Calls of graphics_on and graphics_off. A refused graphics_on counts as well, which is how a
    // test tells that the host was asked at all.
    int on = 0, off = 0;
    void poll(bool) override {}
    void delay(unsigned) override {}
    uint32_t now_ms() override { return 0; }
    bool graphics_on() override {
        ++on;
        return display;
    }
    void graphics_off() override { ++off; }
};

// SetUp has already entered graphics mode, so it is left first; otherwise the final check for text
// mode would say nothing about the failed initgraph.
TEST_F(Bgi, InitgraphWithoutDisplayFailsAndLeavesTextMode) {
    closegraph();
    FakeHost host;
    host.display = false;
    dos::set_host(&host);
    int driver = DETECT, mode = 0;
    initgraph(&driver, &mode, "BGI");
    EXPECT_EQ(graphresult(), grNotDetected);
    EXPECT_EQ(graphresult(), grOk);  // reading resets it
    EXPECT_FALSE(pcat::picture().graphics);
    EXPECT_EQ(host.on, 1);
    // The host lives in this function, and TearDown calls closegraph after it has gone, so the
    // pointer is withdrawn here.
    dos::set_host(nullptr);
}

// Moves each setting away from its default first, then calls initgraph without a closegraph
// between. What is read afterwards must come from the second initgraph and not from the one in
// SetUp.
TEST_F(Bgi, InitgraphSetsDefaultsAndClosegraphTellsTheHost) {
    setcolor(3);
    setlinestyle(USERBIT_LINE, 0x1234, THICK_WIDTH);
    setfillstyle(EMPTY_FILL, 9);
    setwritemode(1);
    moveto(20, 30);
    putpixel(5, 5, 12);

    FakeHost host;
    dos::set_host(&host);
    int driver = DETECT, mode = 0;
    initgraph(&driver, &mode, "BGI");
    EXPECT_EQ(graphresult(), grOk);
    EXPECT_EQ(driver, VGA);
    EXPECT_EQ(mode, VGAHI);
    EXPECT_TRUE(pcat::picture().graphics);
    // The pixel put at (5, 5) has to be gone too.
    EXPECT_EQ(count_differences(screen(), Screen(WIDTH * HEIGHT, 0)), 0);
    EXPECT_EQ(getcolor(), 15);
    EXPECT_EQ(getbkcolor(), 0);
    linesettingstype ls;
    getlinesettings(&ls);
    EXPECT_EQ(ls.linestyle, SOLID_LINE);
    EXPECT_EQ(ls.upattern, 0xFFFFu);
    EXPECT_EQ(ls.thickness, NORM_WIDTH);
    fillsettingstype fs;
    getfillsettings(&fs);
    EXPECT_EQ(fs.pattern, SOLID_FILL);
    EXPECT_EQ(fs.color, 15);
    EXPECT_EQ(getx(), 0);
    EXPECT_EQ(gety(), 0);
    EXPECT_EQ(getmaxx(), 639);
    EXPECT_EQ(getmaxy(), 479);
    // Write mode 0 again: a line drawn twice stays.
    line(0, 0, 9, 0);
    // In write mode 1 this second line would combine 15 with 15 and leave 0.
    line(0, 0, 9, 0);
    EXPECT_EQ(getpixel(4, 0), 15u);

    closegraph();
    // The host was in place before the second initgraph, so a count of one also shows that
    // initgraph itself did not call graphics_off.
    EXPECT_EQ(host.off, 1);
    EXPECT_FALSE(pcat::picture().graphics);
    dos::set_host(nullptr);
}

TEST_F(Bgi, CleardeviceBlanksAndHomes) {
    load(random_screen(1));
    moveto(100, 100);
    cleardevice();
    EXPECT_EQ(count_differences(screen(), Screen(WIDTH * HEIGHT, 0)), 0);
    EXPECT_EQ(getx(), 0);
    EXPECT_EQ(gety(), 0);
}

// ---- lines -------------------------------------------------------------------

// The built-in font draws each glyph column as a 16-pixel vertical line with
// the column's bits as the pattern: bit 0 is the start point, 0 bits keep the
// background.
TEST_F(Bgi, UserPatternCountsFromTheStartPointAndKeepsZeroBits) {
    struct Case {
        int y1, y2;
        std::vector<int> inked;
    };
    // 0x0218: bits 3, 4 and 9, repeating every 16 pixels.
    const Case cases[] = {
        {20, 40, {23, 24, 29, 39, 40}},
        {40, 20, {37, 36, 31, 21, 20}},
        {100, 115, {103, 104, 109}},
    };
    // Upward, the pattern is counted down from the start: from 40, bits 3, 4 and 9 fall on 37, 36
    // and 31, and the repeat at 19 and 20 on 21 and 20. The next one, 25, would be y 15, past the
    // end.
    for (const Case& c : cases) {
        // A background of 3 instead of black tells a 0 bit that keeps the picture from one that
        // paints colour 0.
        setfillstyle(SOLID_FILL, 3);
        bar(0, 0, 639, 479);
        setcolor(14);
        setlinestyle(USERBIT_LINE, 0x0218, NORM_WIDTH);
        line(10, c.y1, 10, c.y2);
        for (int y = 0; y < HEIGHT; ++y) {
            bool ink = std::find(c.inked.begin(), c.inked.end(), y) != c.inked.end();
            EXPECT_EQ(getpixel(10, y), ink ? 14u : 3u) << "from " << c.y1 << " y " << y;
        }
        EXPECT_EQ(getpixel(9, c.y1 + 3), 3u);
        EXPECT_EQ(getpixel(11, c.y1 + 3), 3u);
    }
}

TEST_F(Bgi, LineSettingsReportThePatternAsGiven) {
    setlinestyle(USERBIT_LINE, 0xF0F0, THICK_WIDTH);
    linesettingstype ls;
    getlinesettings(&ls);
    EXPECT_EQ(ls.linestyle, USERBIT_LINE);
    EXPECT_EQ(ls.upattern, 0xF0F0u);
    EXPECT_EQ(ls.thickness, THICK_WIDTH);
    // Solid style draws every pixel whatever pattern came with it.
    setlinestyle(SOLID_LINE, 0x0001, NORM_WIDTH);
    // Used as a pattern, 0x0001 would ink x 0 and 16 alone among these 32 pixels.
    line(0, 5, 31, 5);
    for (int x = 0; x < 32; ++x) EXPECT_EQ(getpixel(x, 5), 15u) << x;
}

// Every line is one pixel per step of its longer axis, both ends included,
// the shorter axis moving by at most one per step, toward the end point.
TEST_F(Bgi, LineIsAConnectedRunFromEndToEnd) {
    std::mt19937 rng(7);
    std::vector<std::array<int, 4>> lines = {
        {0, 0, 5, 2}, {5, 2, 0, 0}, {10, 10, 10, 10}, {0, 0, 639, 479}, {639, 0, 0, 479},
        {3, 100, 3, 0}, {300, 7, 1, 7}, {20, 20, 25, 100}};
    // The fixed seed gives the same forty lines each run, beside the hand-picked ones: both
    // directions, a single point, level, upright and corner to corner.
    for (int i = 0; i < 40; ++i)
        lines.push_back({int(rng() % WIDTH), int(rng() % HEIGHT), int(rng() % WIDTH), int(rng() % HEIGHT)});
    for (const auto& l : lines) {
        cleardevice();
        line(l[0], l[1], l[2], l[3]);
        int dx = l[2] - l[0], dy = l[3] - l[1];
        // At equal lengths x counts as the longer axis. Either choice would do there, since both
        // coordinates move at each step.
        bool xmajor = std::abs(dx) >= std::abs(dy);
        int major = std::max(std::abs(dx), std::abs(dy));
        int ink = 0;
        // Counts over the whole screen, so a stray pixel far from the line fails as well. A line
        // from (0, 0) to (5, 2) must give 5 + 1 = 6.
        for (int p : screen()) ink += p == 15;
        EXPECT_EQ(ink, major + 1) << l[0] << "," << l[1] << " " << l[2] << "," << l[3];
        EXPECT_EQ(getpixel(l[0], l[1]), 15u);
        EXPECT_EQ(getpixel(l[2], l[3]), 15u);
        // Along the major axis each position holds exactly one pixel, and
        // the minor coordinate never goes back.
        int prev = xmajor ? l[1] : l[0];
        for (int t = 0; t <= major; ++t) {
            // The position after t steps along the longer axis, walked from the start point
            // whichever way the line runs.
            int m = (xmajor ? l[0] : l[1]) + (((xmajor ? dx : dy) < 0) ? -t : t);
            int found = -1, hits = 0;
            for (int n = 0; n < (xmajor ? HEIGHT : WIDTH); ++n)
                if ((xmajor ? getpixel(m, n) : getpixel(n, m)) == 15u) found = n, ++hits;
            // Stops the test at a gap, where `found` would still be -1 and the step check below
            // would mean nothing.
            ASSERT_EQ(hits, 1);
            EXPECT_LE(std::abs(found - prev), 1);
            prev = found;
        }
    }
    // The exact pixels of a shallow line.
    cleardevice();
    // The exact height after x steps is 2x / 5: 0, 0.4, 0.8, 1.2, 1.6, 2. Rounded, that is 0, 0,
    // 1, 1, 2, 2, the three pairs below.
    line(0, 0, 5, 2);
    const char* rows[] = {"##....", "..##..", "....##"};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 6; ++x) EXPECT_EQ(getpixel(x, y), rows[y][x] == '#' ? 15u : 0u) << x << "," << y;
}

TEST_F(Bgi, XorDrawnTwiceLeavesThePictureAsBefore) {
    const Screen before = random_screen(2);
    for (int thickness : {NORM_WIDTH, THICK_WIDTH}) {
        load(before);
        setwritemode(1);
        setcolor(9);
        setlinestyle(USERBIT_LINE, 0xAAAA, thickness);
        rectangle(100, 100, 300, 200);
        line(0, 0, 639, 479);
        // Without this, a drawing call that did nothing would pass the comparison after the second
        // drawing.
        ASSERT_GT(count_differences(screen(), before), 0);
        // Checked for thin lines alone: a thick line is nine shifted thin ones, so its
        // neighbouring strokes can reach these two pixels as well.
        if (thickness == NORM_WIDTH) {
            EXPECT_EQ(getpixel(100, 100), before[100 * WIDTH + 100]);  // bit 0 of AAAA is 0
            EXPECT_EQ(getpixel(101, 100), unsigned(before[100 * WIDTH + 101] ^ 9));
        }
        rectangle(100, 100, 300, 200);
        line(0, 0, 639, 479);
        EXPECT_EQ(count_differences(screen(), before), 0) << "thickness " << thickness;
        setwritemode(0);
    }
}

TEST_F(Bgi, ThickLineIsNineShiftedThinLines) {
    // Some of these run past the screen's edges. At (-5, 100) the pattern has to be counted from
    // the start point off the screen, or the visible part would be out of step with the nine
    // lines.
    const int lines[][4] = {{50, 60, 200, 90}, {300, 300, 310, 100}, {0, 0, 639, 479},
                            {-5, 100, 700, 90}, {639, 479, 630, 479}, {20, 20, 20, 20}};
    for (const auto& l : lines) {
        for (unsigned pattern : {0xFFFFu, 0x0F0Fu}) {
            cleardevice();
            setlinestyle(USERBIT_LINE, pattern, NORM_WIDTH);
            // Both ends move together, so each thin line carries its pattern along with its own
            // start point.
            for (int oy = -1; oy <= 1; ++oy)
                for (int ox = -1; ox <= 1; ++ox) line(l[0] + ox, l[1] + oy, l[2] + ox, l[3] + oy);
            const Screen nine = screen();
            cleardevice();
            setlinestyle(USERBIT_LINE, pattern, THICK_WIDTH);
            line(l[0], l[1], l[2], l[3]);
            EXPECT_EQ(count_differences(screen(), nine), 0) << l[0] << "," << l[1] << " " << l[2] << "," << l[3];
        }
    }
    // A point drawn thick is a 3 x 3 square.
    cleardevice();
    setlinestyle(SOLID_LINE, 0, THICK_WIDTH);
    line(20, 20, 20, 20);
    // The window is one pixel wider than the square on each side, so a larger blot would be
    // counted too.
    int ink = 0;
    for (int y = 18; y <= 22; ++y)
        for (int x = 18; x <= 22; ++x) ink += getpixel(x, y) == 15u;
    EXPECT_EQ(ink, 9);
    EXPECT_EQ(getpixel(19, 21), 15u);
}

// ---- filled shapes -----------------------------------------------------------

TEST_F(Bgi, BarFillsWithCornersInAnyOrderAndNoOutline) {
    setcolor(12);  // the outline colour must not appear
    setfillstyle(SOLID_FILL, 5);
    // Corners are given right to left and bottom to top. Both are included: x 10 to 20 and y 25 to
    // 30, 11 by 6 pixels.
    bar(20, 30, 10, 25);
    for (int y = 20; y < 36; ++y)
        for (int x = 5; x < 26; ++x) {
            bool in = x >= 10 && x <= 20 && y >= 25 && y <= 30;
            EXPECT_EQ(getpixel(x, y), in ? 5u : 0u) << x << "," << y;
        }
    setfillstyle(EMPTY_FILL, 5);
    // An empty fill paints the background colour, 0, over the 5 already there; it does not leave
    // the area alone. Row 29, just below, keeps its 5.
    bar(12, 27, 18, 28);
    EXPECT_EQ(getpixel(15, 27), 0u);
    EXPECT_EQ(getpixel(15, 29), 5u);
}

TEST_F(Bgi, PiesliceOfRadiusThreeIsARoundDiscInTheFillColour) {
    setcolor(12);
    setfillstyle(SOLID_FILL, 7);
    pieslice(50, 50, 0, 360, 3);
    const char* rows[] = {
        ".........",
        "....#....",
        "..#####..",
        "..#####..",
        ".#######.",
        "..#####..",
        "..#####..",
        "....#....",
        ".........",
    };
    for (int r = 0; r < 9; ++r) {
        std::string got;
        // The window starts at 50 - 4, one pixel outside the disc, so the centre is column 4 of
        // row 4.
        for (int c = 0; c < 9; ++c) got += getpixel(46 + c, 46 + r) == 7u ? '#' : '.';
        EXPECT_EQ(got, rows[r]) << "row " << r;
    }
    int other = 0;
    // A dot above means no more than "not 7". This looks for other colours, such as the 12 of an
    // outline, over the whole screen.
    for (int p : screen()) other += p != 0 && p != 7;
    EXPECT_EQ(other, 0);
}

// The disc is every pixel within the radius of the centre, whatever the angles.
TEST_F(Bgi, PiesliceIsEveryPixelWithinTheRadius) {
    const struct {
        int radius, stangle, endangle, pixels;
    } cases[] = {{0, 0, 360, 1}, {1, 0, 360, 5}, {2, 0, 360, 13}, {3, 0, 360, 29},
                 {3, 90, 180, 29}, {5, 0, 360, 81}, {12, 0, 360, 441}};
    for (const auto& c : cases) {
        cleardevice();
        setfillstyle(SOLID_FILL, 9);
        pieslice(100, 100, c.stangle, c.endangle, c.radius);
        int pixels = 0;
        for (int y = 80; y <= 120; ++y)
            for (int x = 80; x <= 120; ++x) {
                // For radius 3, the offset (2, 2) gives 8, within 9, and (3, 1) gives 10, outside.
                // The window reaches 20 pixels from the centre, beyond the largest radius of 12.
                const bool within = (x - 100) * (x - 100) + (y - 100) * (y - 100) <= c.radius * c.radius;
                EXPECT_EQ(getpixel(x, y), within ? 9u : 0u) << "radius " << c.radius << " at " << x << "," << y;
                pixels += within;
            }
        // `pixels` counts what the formula accepts, not what was drawn: it holds the formula to
        // the table, while the loop above holds the screen to the formula.
        EXPECT_EQ(pixels, c.pixels) << "radius " << c.radius;
    }
}

// Reference: the 4-connected region of non-border pixels around the seed.
Screen reference_fill(Screen s, int x, int y, int border, int colour) {
    // Marks decide what has been visited, not colours, so the search passes through pixels that
    // already have the fill colour. The seed is coloured without a look at its own colour; the
    // caller must pick one that is on the screen and not border.
    std::vector<char> seen(s.size());
    std::queue<std::pair<int, int>> q;
    q.push({x, y});
    seen[y * WIDTH + x] = 1;
    while (!q.empty()) {
        auto [px, py] = q.front();
        q.pop();
        s[py * WIDTH + px] = uint8_t(colour);
        const int d[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
        for (const auto& o : d) {
            int nx = px + o[0], ny = py + o[1];
            // The bounds test comes first because the index made from nx and ny is only valid
            // inside the screen.
            if (!pcat::Picture::inside(nx, ny) || seen[ny * WIDTH + nx]) continue;
            size_t i = size_t(ny * WIDTH + nx);
            if (s[i] == border) continue;
            // Marked when queued, not when taken out, so no pixel enters the queue twice.
            seen[i] = 1;
            q.push({nx, ny});
        }
    }
    return s;
}

TEST_F(Bgi, FloodfillStopsAtTheBorderEvenThroughTheFillColour) {
    // A frame of colour 4 with a wall of the fill colour (2) inside it: the
    // fill must cross the wall and stop only at the frame.
    setcolor(4);
    rectangle(100, 100, 200, 150);
    setfillstyle(SOLID_FILL, 2);
    // The wall spans the full inner height, 101 to 149, so the right part of the frame can be
    // reached only through it.
    bar(150, 101, 150, 149);
    putpixel(120, 120, 9);
    const Screen before = screen();
    floodfill(110, 110, 4);
    for (int y = 95; y < 156; ++y)
        for (int x = 95; x < 206; ++x) {
            // The frame itself counts as outside and must keep its colour 4, as `before` has it.
            bool inside = x > 100 && x < 200 && y > 100 && y < 150;
            EXPECT_EQ(getpixel(x, y), inside ? 2u : before[y * WIDTH + x]) << x << "," << y;
        }
}

TEST_F(Bgi, FloodfillMatchesTheConnectedRegionOnNoise) {
    // Random colours 0 to 2 with border 1 make a maze of small regions.
    for (unsigned seed : {3u, 4u}) {
        load(random_screen(seed, 3));
        setfillstyle(SOLID_FILL, 13);
        int x = 320, y = 240;
        while (getpixel(x, y) == 1u) ++x;
        // Worked out before floodfill changes the screen. The noise holds 0 to 2 and the fill is
        // 13, so each filled pixel differs from what was there.
        const Screen want = reference_fill(screen(), x, y, 1, 13);
        floodfill(x, y, 1);
        EXPECT_EQ(count_differences(screen(), want), 0);
    }
}

TEST_F(Bgi, FloodfillOfTheWholeScreenAndItsNoOps) {
    // The drawing area is cleared by filling a black stroke with grey up to
    // grey: the whole screen here, from a corner.
    setfillstyle(SOLID_FILL, 7);
    bar(0, 0, 639, 479);
    setcolor(0);
    setlinestyle(SOLID_LINE, 0, THICK_WIDTH);
    line(10, 10, 600, 400);
    setfillstyle(SOLID_FILL, 7);
    // The seed has to lie on the stroke, as grey is the border. It does: the thin line shifted by
    // (1, -1) is at 10 + 289 * 390 / 590, about 201, less 1, which is 200 at x 300.
    floodfill(300, 200, 7);
    for (int p : screen()) ASSERT_EQ(p, 7);

    cleardevice();
    // No pixel has the border colour 15, so the screen's edges alone end this fill. The fill style
    // is still 7, as cleardevice does not change it.
    floodfill(639, 479, 15);
    for (int p : screen()) ASSERT_EQ(p, 7);

    const Screen before = random_screen(5, 4);
    load(before);
    floodfill(-1, 10, 3);
    floodfill(10, 480, 3);
    int x = 0;
    while (getpixel(x, 0) != 3u) ++x;
    floodfill(x, 0, 3);  // the seed is border: nothing
    EXPECT_EQ(count_differences(screen(), before), 0);
}

// ---- images ------------------------------------------------------------------

TEST_F(Bgi, ImagesizeCountsPlanarRowsAndCapsAt65535) {
    struct Case {
        int l, t, r, b;
        unsigned size;
    };
    const Case cases[] = {
        {0, 0, 0, 0, 8},         {0, 0, 7, 0, 8},          {0, 0, 8, 0, 12},
        {0, 0, 240, 32, 4096},   {240, 32, 0, 0, 4096},    {0, 0, 639, 203, 65284},
        {0, 0, 639, 204, 65535}, {0, 0, 639, 479, 65535},
    };
    // Four bytes of header, then for each row four planes of whole bytes. 241 by 33 pixels take 4
    // + 33 * 4 * 31 = 4096; 640 by 205 would take 65604 and is reported as 65535. The corners may
    // come in either order.
    for (const Case& c : cases) EXPECT_EQ(imagesize(c.l, c.t, c.r, c.b), c.size) << c.r << "x" << c.b;
}

TEST_F(Bgi, GetimageStoresFourBitPlanesPerRow) {
    // Colours 1, 2, 4, 8, 15, 0, 0, 0, 3 in one row of nine pixels.
    const int colours[9] = {1, 2, 4, 8, 15, 0, 0, 0, 3};
    for (int i = 0; i < 9; ++i) putpixel(10 + i, 20, colours[i]);
    std::vector<uint8_t> buf(imagesize(10, 20, 18, 20));
    ASSERT_EQ(buf.size(), 12u);
    getimage(10, 20, 18, 20, buf.data());
    EXPECT_EQ(buf[0] | buf[1] << 8, 8);  // width - 1
    EXPECT_EQ(buf[2] | buf[3] << 8, 0);  // height - 1
    // Two bytes per plane; plane p holds bit p of each colour.
    const uint8_t planes[8] = {0x88, 0x80, 0x48, 0x80, 0x28, 0x00, 0x18, 0x00};
    // The leftmost pixel is the top bit of a byte, and plane 0 comes first. The ninth pixel,
    // colour 3, is therefore the top bit of the second byte in planes 0 and 1.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(buf[4 + i], planes[i]) << "byte " << i;
}

TEST_F(Bgi, ImageRoundTripRestoresAndCopies) {
    const Screen before = random_screen(6);
    load(before);
    std::vector<uint8_t> buf(imagesize(100, 50, 220, 90));
    getimage(100, 50, 220, 90, buf.data());
    setfillstyle(SOLID_FILL, 0);
    // Clears ten pixels more than the image on each side, so a putimage that wrote outside its
    // rectangle would show in the black margin.
    bar(90, 40, 230, 100);
    putimage(100, 50, buf.data(), COPY_PUT);
    // Put back where it was taken: the screen exactly as before.
    Screen moved = before;
    for (int y = 40; y <= 100; ++y)
        for (int x = 90; x <= 230; ++x)
            if (x < 100 || x > 220 || y < 50 || y > 90) moved[y * WIDTH + x] = 0;
    EXPECT_EQ(count_differences(screen(), moved), 0);

    load(before);
    putimage(300, 200, buf.data(), COPY_PUT);
    Screen want = before;
    // The image is 121 by 41 pixels, both corners included, hence the limits 120 and 40. Source
    // and target do not overlap.
    for (int y = 0; y <= 40; ++y)
        for (int x = 0; x <= 120; ++x) want[(200 + y) * WIDTH + 300 + x] = before[(50 + y) * WIDTH + 100 + x];
    EXPECT_EQ(count_differences(screen(), want), 0);
}

TEST_F(Bgi, PutimageOperationsCombineWithTheScreen) {
    struct Case {
        int op;
        unsigned result;
    };
    // Screen 5 (0101), image 3 (0011).
    const Case cases[] = {{COPY_PUT, 3}, {XOR_PUT, 6}, {OR_PUT, 7}, {AND_PUT, 1}, {NOT_PUT, 12}};
    putpixel(0, 0, 3);
    std::vector<uint8_t> buf(imagesize(0, 0, 0, 0));
    getimage(0, 0, 0, 0, buf.data());
    for (const Case& c : cases) {
        // Set anew for each operation, as the one before has changed it. NOT_PUT ignores the 5: it
        // puts the image's 3 inverted in four bits, 12.
        putpixel(40, 40, 5);
        putimage(40, 40, buf.data(), c.op);
        EXPECT_EQ(getpixel(40, 40), c.result) << "op " << c.op;
        // One pixel still fills a whole byte in each plane. The seven spare bits must not be
        // drawn; inverted by NOT_PUT they would show as 15.
        EXPECT_EQ(getpixel(41, 40), 0u);
    }
}

// ---- the screen's edges ------------------------------------------------------

TEST_F(Bgi, EverythingClipsAtTheScreenEdges) {
    // Random colours in the background make a pixel wrapped round to another row or column likely
    // to show as a difference.
    const Screen before = random_screen(8);
    load(before);
    // Nothing at all on the screen.
    putpixel(-1, 0, 15);
    putpixel(640, 479, 15);
    putpixel(0, 480, 15);
    line(-100, -5, 700, -5);
    line(INT_MIN / 2, 10, INT_MIN / 2 + 5, 12);
    setfillstyle(SOLID_FILL, 1);
    bar(-50, -50, -1, 479);
    bar(640, 0, 2000, 2000);
    pieslice(-10, -10, 0, 360, 3);
    circle(700, 240, 20);
    EXPECT_EQ(count_differences(screen(), before), 0);
    EXPECT_EQ(getpixel(-1, 0), 0u);
    EXPECT_EQ(getpixel(639, 480), 0u);

    // Partly on the screen: only the visible part.
    cleardevice();
    setlinestyle(SOLID_LINE, 0, THICK_WIDTH);
    // The thick line reaches one pixel past its ends and to both sides: x up to 21, y up to 1. So
    // (21, 1) is inked, while (22, 0) and (0, 2) are not.
    line(-20, 0, 20, 0);
    EXPECT_EQ(getpixel(0, 0), 15u);
    EXPECT_EQ(getpixel(21, 1), 15u);
    EXPECT_EQ(getpixel(22, 0), 0u);
    EXPECT_EQ(getpixel(0, 2), 0u);
    setlinestyle(SOLID_LINE, 0, NORM_WIDTH);
    // The two ends are 4294967295 apart on each axis, more than an int holds. The line still has
    // to pass exactly through x = y.
    line(INT_MIN, INT_MIN, INT_MAX, INT_MAX);  // the diagonal, from far away
    EXPECT_EQ(getpixel(300, 300), 15u);
    EXPECT_EQ(getpixel(300, 301), 0u);
    setlinestyle(SOLID_LINE, 0, THICK_WIDTH);
    line(INT_MAX - 10, 479, 600, 479);  // from far right, back onto the screen
    EXPECT_EQ(getpixel(639, 479), 15u);
    EXPECT_EQ(getpixel(599, 479), 15u);
    setfillstyle(SOLID_FILL, 4);
    bar(630, 470, 700, 500);
    EXPECT_EQ(getpixel(639, 479), 4u);
    // (637, 2) is two left of and two below the centre: 4 + 4 = 8, within 9.
    pieslice(639, 0, 0, 360, 3);
    EXPECT_EQ(getpixel(637, 2), 4u);
    circle(0, 100, 10);
    EXPECT_EQ(getpixel(10, 100), 15u);

    // Images across the edges: off-screen pixels read as 0, put back skipped.
    load(before);
    std::vector<uint8_t> buf(imagesize(630, -5, 660, 10));
    // The image is 31 by 16 pixels, of which columns 0 to 9 and rows 5 to 15 come from the screen.
    getimage(630, -5, 660, 10, buf.data());
    cleardevice();
    putimage(0, 0, buf.data(), COPY_PUT);
    EXPECT_EQ(getpixel(0, 0), 0u);                         // from (630, -5)
    EXPECT_EQ(getpixel(0, 5), before[0 * WIDTH + 630]);    // from (630, 0)
    EXPECT_EQ(getpixel(9, 15), before[10 * WIDTH + 639]);  // from (639, 10)
    EXPECT_EQ(getpixel(10, 15), 0u);                       // from (640, 10)
    // Ten columns fall off the left edge, so the first one visible is column 10, from x 640: only
    // zeros arrive on the screen.
    putimage(-10, 470, buf.data(), COPY_PUT);
    // Eight rows are above the screen, so screen row 0 shows image row 8, from y 3. The area is
    // still black, and XOR with 0 leaves the image's colour.
    putimage(625, -8, buf.data(), XOR_PUT);
    EXPECT_EQ(getpixel(0, 475), 0u);                      // from (640, 0)
    EXPECT_EQ(getpixel(625, 0), before[3 * WIDTH + 630]);  // from (630, 3) onto 0
}

}  // namespace
