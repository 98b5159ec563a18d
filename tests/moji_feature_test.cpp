// The recogniser's reading of the screen: features of a drawing and the text
// of a line, from pixels painted straight into the PC/AT's picture.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "graphics.h"
#include "moji.h"
#include "mojidetail.h"
#include "mouselib.h"
#include "pcat.h"

namespace {

using Vec = std::array<int16_t, CHR_FEATURE_SIZE>;

constexpr int INK = 0;
constexpr int PAPER = 7;

void Fill(int x1, int y1, int x2, int y2, int c) {
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) pcat::picture().set(x, y, uint8_t(c));
}

class Screen : public ::testing::Test {
protected:
    void SetUp() override {
        pcat::reset(pcat::MouseDriver::ms);
        initmouse();
        MOJI_Reset();
        SetCHR_COLOR(INK);
        Fill(0, 0, pcat::WIDTH - 1, pcat::HEIGHT - 1, PAPER);
    }
    void TearDown() override { MOJI_Reset(); }

    static Vec Features(int sx, int sy, int ex, int ey) {
        Vec v;
        v.fill(-99);
        GetFeature(sx, sy, ex, ey, v.data());
        return v;
    }
    // The inside of a 104 by 104 drawing area whose top-left corner is
    // (ax, ay), as the boards pass it.
    static Vec AreaFeatures(int ax, int ay) { return Features(ax + 2, ay + 2, ax + 102, ay + 102); }
};

// ---- LineCheck and BWHCheck ----------------------------------------------------

struct SegmentCase {
    const char* what;
    std::vector<std::array<int, 2>> ink;  // pixels painted
    int sx, sy, ex, ey;
    int runs;
};

class LineCheckCases : public Screen, public ::testing::WithParamInterface<SegmentCase> {};

TEST_P(LineCheckCases, CountsRunsTheSameFromEitherEnd) {
    const SegmentCase& c = GetParam();
    for (auto [x, y] : c.ink) pcat::picture().set(x, y, INK);
    EXPECT_EQ(LineCheck(c.sx, c.sy, c.ex, c.ey), c.runs) << c.what;
    EXPECT_EQ(LineCheck(c.ex, c.ey, c.sx, c.sy), c.runs) << c.what << ", walked backwards";
}

std::vector<std::array<int, 2>> Row(int x1, int x2, int y) {
    std::vector<std::array<int, 2>> v;
    for (int x = x1; x <= x2; ++x) v.push_back({x, y});
    return v;
}

INSTANTIATE_TEST_SUITE_P(
    Segments, LineCheckCases,
    ::testing::Values(
        SegmentCase{"ends coincide on ink", {{50, 50}}, 50, 50, 50, 50, 0},
        SegmentCase{"blank", {}, 10, 10, 90, 40, 0},
        SegmentCase{"ink at the very start opens a run", {{10, 10}}, 10, 10, 90, 10, 1},
        SegmentCase{"ink at the far end", {{90, 10}}, 10, 10, 90, 10, 1},
        SegmentCase{"stroke along the segment counts once", Row(20, 60, 10), 10, 10, 90, 10, 1},
        SegmentCase{"one background pixel between two strokes", {{30, 10}, {32, 10}}, 10, 10, 90, 10, 2},
        // x = 10 + 4 * 50 / 80 = 12 at y = 60; a walk by columns would miss it.
        SegmentCase{"steep: walked by rows", {{12, 60}}, 10, 10, 14, 90, 1},
        // At 45 degrees the walk goes by columns and meets every point of it.
        SegmentCase{"45 degrees", {{30, 30}, {60, 60}}, 10, 10, 80, 80, 2},
        // y = 10 + 3 * 9 / 10 = 12 at x = 19: truncated, not rounded.
        SegmentCase{"shallow interpolation truncates", {{19, 12}}, 10, 10, 20, 13, 1},
        SegmentCase{"a pixel beside the walk is not met", {{19, 13}}, 10, 10, 20, 13, 0}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST_F(Screen, LineCheckInterpolatesPastSixteenBitProducts) {
    // 300 * 399 overflows 16 bits; painting exactly the pixels the segment
    // should visit must give a single run.
    const int sx = 10, sy = 10, dx = 300, dy = 400;
    for (int y = 0; y <= dy; ++y) pcat::picture().set(sx + dx * y / dy, sy + y, INK);
    EXPECT_EQ(LineCheck(sx, sy, sx + dx, sy + dy), 1);
    EXPECT_EQ(LineCheck(sx + dx, sy + dy, sx, sy), 1);
}

TEST_F(Screen, BWHCheckSpreadInThirds) {
    struct Case {
        const char* what;
        int inkFrom, inkTo;  // painted on row 100, -1 for none
        int sx, ex;
        int spread;
    } cases[] = {
        {"ink at both ends", 10, 70, 10, 70, 3},
        {"ink touching both ends only", -1, -1, 10, 70, 3},
        {"no ink", -1, -2, 10, 70, 0},
        {"narrow spread", 30, 40, 10, 70, 0},
        {"two thirds", 10, 50, 10, 70, 2},
        {"width 0", 10, 70, 40, 40, 0},
        {"width below 0", 10, 70, 70, 10, 0},
    };
    for (const Case& c : cases) {
        Fill(0, 100, 200, 100, PAPER);
        if (c.inkFrom >= 0) Fill(c.inkFrom, 100, c.inkTo, 100, INK);
        if (c.inkFrom == -1 && c.inkTo == -1) {
            pcat::picture().set(c.sx, 100, INK);
            pcat::picture().set(c.ex, 100, INK);
        }
        EXPECT_EQ(BWHCheck(c.sx, 100, c.ex), c.spread) << c.what;
    }
}

// ---- GetFeature ----------------------------------------------------------------

// The T of the worked example, in the 104 by 104 area at (ax, ay).
void DrawT(int ax, int ay) {
    Fill(ax + 25, ay + 25, ax + 80, ay + 27, INK);
    Fill(ax + 51, ay + 25, ax + 53, ay + 85, INK);
}

TEST_F(Screen, TheWorkedT) {
    DrawT(100, 50);
    const Vec want = {1, 1, 1, 1, 1, 1, 2, 2, 1, 0, 1, 0, 1, 0, 1, 0, 2, 1, 2, 1, 4, 2, 3, 0, 0, 0};
    EXPECT_EQ(AreaFeatures(100, 50), want);
}

TEST_F(Screen, OnlyTheInkColourCounts) {
    DrawT(100, 50);
    Fill(102, 52, 110, 60, 8);  // dark grey in the corner is background
    const Vec want = {1, 1, 1, 1, 1, 1, 2, 2, 1, 0, 1, 0, 1, 0, 1, 0, 2, 1, 2, 1, 4, 2, 3, 0, 0, 0};
    EXPECT_EQ(AreaFeatures(100, 50), want);
}

TEST_F(Screen, AreaWithoutInkIsTheInsideOutBox) {
    // Feature 21 is ((2 * margin - height) * 4) / height, truncated toward 0.
    struct Case {
        int height, f21;
    } cases[] = {{100, -3}, {40, -3}, {19, -4}, {60, -3}};
    for (const Case& c : cases) {
        Vec want{};
        want[21] = int16_t(c.f21);
        EXPECT_EQ(Features(20, 20, 120, 20 + c.height), want) << "height " << c.height;
    }
}

TEST_F(Screen, SingleInkPixelGetsAnElevenPixelBox) {
    // Box (45, 45)-(55, 55) in an area 0..100: quarters at 45, 47, 50, 52, 55.
    pcat::picture().set(250, 150, INK);
    Vec want{};
    want[1] = want[4] = want[6] = want[7] = 1;  // the middle lines and both diagonals
    want[20] = 4;                               // square
    want[21] = 0;                               // 10 * 4 / 100
    want[22] = 2;                               // (100 - 45) * 4 / 100
    EXPECT_EQ(Features(200, 100, 300, 200), want);
}

TEST_F(Screen, SingleInkPixelBoxIsClippedByTheArea) {
    // In the area's top-left corner the box is (0, 0)-(5, 5): only the
    // falling diagonal still meets the pixel.
    pcat::picture().set(200, 100, INK);
    Vec want{};
    want[6] = 1;
    want[20] = 4;
    want[22] = 4;
    EXPECT_EQ(Features(200, 100, 300, 200), want);
}

TEST_F(Screen, AreaOfOneRowHasNoHeightFeatures) {
    Fill(210, 100, 290, 100, INK);
    const Vec f = Features(200, 100, 300, 100);
    EXPECT_EQ(f[21], 0);
    EXPECT_EQ(f[22], 0);
    EXPECT_EQ(f[4], 1) << "the row itself is still read";
}

TEST_F(Screen, FeaturesOfInkOutsideTheAreaAreNotRead) {
    Fill(0, 0, 199, 479, INK);  // everything left of the area
    Fill(301, 0, 639, 479, INK);  // and right of it
    Vec want{};
    want[21] = -3;
    EXPECT_EQ(Features(200, 100, 300, 200), want);
}

TEST_F(Screen, ThePointerIsHiddenWhilePixelsAreRead) {
    // The pointer inverts what it covers: light grey turns dark grey, which
    // is made the ink here so that a pointer read would show.
    SetCHR_COLOR(PAPER ^ 15);
    const int ax = 200, ay = 100;
    mousexy(ax + 50, ay + 50);
    mouseon();
    ASSERT_EQ(pcat::mouse_hide_count(), 0);
    bool pointerInk = false;
    for (int y = ay + 50; y < ay + 66; ++y)
        for (int x = ax + 50; x < ax + 66; ++x) pointerInk |= pcat::picture().get(x, y) == GetCHR_COLOR();
    ASSERT_TRUE(pointerInk) << "the pointer should draw in the ink colour";

    Vec want{};
    want[21] = -3;
    EXPECT_EQ(Features(ax, ay, ax + 100, ay + 100), want);
    EXPECT_EQ(pcat::mouse_hide_count(), 0) << "shown again afterwards";
}

// ---- ImageToStr ----------------------------------------------------------------

// A line as the plain board has it: 601 by 101 pixels.
constexpr int LX = 20, LY = 200, LEX = LX + 600, LEY = LY + 100;

class Line : public Screen {
protected:
    std::string Read(int sx = LX, int sy = LY, int ex = LEX, int ey = LEY) {
        std::vector<char> buf(IMAGE_STR_SIZE, 'x');
        ImageToStr(sx, sy, ex, ey, buf.data());
        return std::string(buf.data());
    }
    // What the line reader will see of whatever is drawn now, taught as ch.
    static void Teach(char ch) {
        CHR_FEATURE f;
        GetFeature(LX, LY, LEX, LEY, f);
        ASSERT_EQ(CharRegister(ch, f), 0);
        Fill(LX, LY, LEX, LEY, PAPER);
    }
    // A stroke one pixel wide from row 20 to row 80 of the line.
    static void Stroke(int x) { Fill(LX + x, LY + 20, LX + x, LY + 80, INK); }
    // A small T and a bar, both on rows 20 to 80.
    static void SmallT(int x) {
        Fill(LX + x, LY + 20, LX + x + 20, LY + 22, INK);
        Fill(LX + x + 9, LY + 20, LX + x + 11, LY + 80, INK);
    }
    static void Bar(int x) { Fill(LX + x, LY + 20, LX + x + 2, LY + 80, INK); }
};

TEST_F(Line, BlankLineIsFourteenSpaces) { EXPECT_EQ(Read(), std::string(14, ' ')); }

TEST_F(Line, CharactersWithoutMatchAreLeftOut) {
    SmallT(30);
    Bar(150);
    // Spaces at 90 and 132, then from the bar at 150 every 42 pixels.
    EXPECT_EQ(Read(), std::string(12, ' '));
}

TEST_F(Line, StrokesTwelveApartAreOneCharacterFifteenApartTwo) {
    Stroke(30);
    Teach('A');
    struct Case {
        int gap;
        std::string text;
    } cases[] = {
        // The character ends at the fourth blank probe column; spaces then
        // follow every 42 pixels from the last ink column.
        {12, std::string("A").append(13, ' ')},
        {15, std::string("AA").append(13, ' ')},
    };
    for (const Case& c : cases) {
        Fill(LX, LY, LEX, LEY, PAPER);
        Stroke(30);
        Stroke(30 + c.gap);
        EXPECT_EQ(Read(), c.text) << "gap " << c.gap;
    }
}

TEST_F(Line, ReadsTaughtCharactersWithSpacesForWideGaps) {
    SmallT(30);
    Teach('T');
    Bar(30);
    Teach('I');
    SmallT(30);
    Bar(90);
    SmallT(200);
    Bar(400);
    // T at 30..50, I at 90..92 (the gap is under 42 pixels), spaces at 132
    // and 174, T at 200..220, spaces at 261, 303, 345 and 387, I at 400..402,
    // then spaces at 444, 486, 528 and 570.
    EXPECT_EQ(Read(), "TI  T    I    ");
}

TEST_F(Line, CharacterWindowIsClippedToTheArea) {
    // Ink just left of the area, within the reach of an unclipped window,
    // must not count: 'W' is what that window would see.
    Bar(1);
    Teach('I');
    Fill(LX - 3, LY + 20, LX - 1, LY + 80, INK);
    Bar(1);
    CHR_FEATURE wide;
    GetFeature(LX - 5, LY, LEX, LEY, wide);
    ASSERT_EQ(CharRegister('W', wide), 0);
    EXPECT_EQ(Read().substr(0, 1), "I");
}

TEST_F(Line, ATaughtNulNeverCutsTheText) {
    Stroke(30);
    Teach('\0');
    Stroke(30);
    EXPECT_EQ(Read(), std::string(13, ' '));
}

TEST_F(Line, PointerStaysHiddenUnderTheCallersHide) {
    Stroke(30);
    Teach('A');
    Stroke(30);
    mousexy(LX + 300, LY + 50);
    mouseon();
    mouseoff();
    EXPECT_EQ(Read(), std::string("A").append(13, ' '));
    EXPECT_EQ(pcat::mouse_hide_count(), -1);
    for (int y = LY + 50; y < LY + 66; ++y)
        for (int x = LX + 300; x < LX + 316; ++x)
            ASSERT_EQ(pcat::picture().get(x, y), PAPER) << "pointer drawn at " << x << "," << y;
}

TEST_F(Line, TextNeverOverrunsTheCallersBuffer) {
    // A line two pixels high gives a space at every probe column; far wider
    // than the screen it would find a thousand of them.
    SetCHR_COLOR(15);
    const std::string text = Read(0, 0, 3000, 2);
    EXPECT_EQ(text, std::string(IMAGE_STR_SIZE - 1, ' '));
}

}  // namespace
