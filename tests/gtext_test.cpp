// The built-in font: where text lands for each justification, what is drawn
// for bytes without a glyph, and what the caller's drawing state looks like
// afterwards.
#include <gtest/gtest.h>

#include <string>

#include "graphics.h"
#include "gtext/gtext.h"
#include "pcat.h"

namespace {

class Gtext : public testing::Test {
protected:
    void SetUp() override
    {
        pcat::reset(pcat::MouseDriver::none);
        int driver = DETECT, mode = 0;
        initgraph(&driver, &mode, "");
        setfillstyle(SOLID_FILL, 5);
        bar(0, 0, getmaxx(), getmaxy());
        setgtextjustify(0, 2);
    }
    void TearDown() override { setgtextjustify(0, 2); }

    // The picture as it must be with `text` drawn in colour `c` from (x0, y0).
    static void Expect(const std::string& text, int x0, int y0, int c)
    {
        int wrong = 0;
        for (int y = 0; y < pcat::HEIGHT; ++y)
            for (int x = 0; x < pcat::WIDTH; ++x) {
                int want = 5;
                const int cell = (x - x0) / 8, i = (x - x0) % 8, k = y - y0;
                if (x >= x0 && cell < static_cast<int>(text.size()) && i < 7 && k >= 0 && k < 16) {
                    const int ch = static_cast<unsigned char>(text[cell]);
                    if (ch >= 33 && ch <= 126 && (gfont[(ch - 33) * 7 + i] >> k & 1)) want = c;
                }
                if (pcat::picture().get(x, y) != want) ++wrong;
            }
        EXPECT_EQ(0, wrong) << '"' << text << "\" from " << x0 << "," << y0;
    }
};

TEST_F(Gtext, JustificationPlacesTheText)
{
    struct Case {
        int h, v, x, y;
        const char* text;
        int x0, y0;
    } cases[] = {
        {0, 2, 100, 50, "AB", 100, 50},       // left, top: the starting state
        {1, 1, 35, 8, "Hello", 15, 0},        // centred both ways
        {2, 0, 200, 100, "abc", 176, 84},     // right, bottom
        {0, 1, 8, 8, "x", 8, 0},              // left, centred
        {3, 2, 100, 50, "ab", 76, 50},        // unchecked values follow the formula
    };
    for (const Case& c : cases) {
        SetUp();
        setgtextjustify(c.h, c.v);
        setcolor(14);
        gtextxy(c.x, c.y, c.text);
        Expect(c.text, c.x0, c.y0, 14);
    }
}

TEST_F(Gtext, TheCapitalAIsDrawnAsTabled)
{
    setcolor(15);
    gtextxy(10, 10, "A");
    const char* rows[16] = {
        ".......", ".......", ".......", "...#...", "...#...", "..#.#..", "..#.#..", ".#...#.",
        ".#...#.", ".#####.", "#.....#", "#.....#", "#.....#", ".......", ".......", ".......",
    };
    for (int k = 0; k < 16; ++k) {
        std::string got;
        for (int i = 0; i < 8; ++i) got += pcat::picture().get(10 + i, 10 + k) == 15 ? '#' : '.';
        EXPECT_EQ(std::string(rows[k]) + ".", got) << "row " << k;
    }
}

TEST_F(Gtext, BytesWithoutAGlyphDrawNothingButAdvance)
{
    const std::string text = "A \t\x7f\x80\xff" "B";
    setcolor(15);
    gtextxy(30, 40, text.c_str());
    Expect(text, 30, 40, 15);
    EXPECT_EQ(15, pcat::picture().get(30 + 6 * 8, 40 + 3));  // B's first column after six cells
}

// The pen runs on past the right edge however long the line: it never wraps
// round to the left and overprints the start of the line.
TEST_F(Gtext, AVeryLongLineNeverComesBackOnTheScreen)
{
    const std::string text = std::string(8192, ' ') + "-I";
    setcolor(15);
    gtextxy(0, 50, text.c_str());
    Expect("", 0, 50, 15);
}

TEST_F(Gtext, LineSettingsAreAsBeforeAndEmptyTextDrawsNothing)
{
    setlinestyle(USERBIT_LINE, 0x1234, THICK_WIDTH);
    setcolor(15);
    gtextxy(50, 50, "");
    gtextxy(60, 60, "Wm");
    linesettingstype ls;
    getlinesettings(&ls);
    EXPECT_EQ(USERBIT_LINE, ls.linestyle);
    EXPECT_EQ(0x1234u, ls.upattern);
    EXPECT_EQ(THICK_WIDTH, ls.thickness);
    setlinestyle(SOLID_LINE, 0xFFFF, NORM_WIDTH);
    Expect("Wm", 60, 60, 15);
}

TEST_F(Gtext, TextIsTransparentSoAShadowShowsBehindIt)
{
    setcolor(15);
    gtextxy(100, 100, "Ok");
    setcolor(0);
    gtextxy(101, 101, "Ok");
    int black = 0, white = 0;
    for (int y = 100; y < 118; ++y)
        for (int x = 100; x < 118; ++x) {
            const int c = pcat::picture().get(x, y);
            EXPECT_TRUE(c == 0 || c == 15 || c == 5) << x << "," << y;
            black += c == 0;
            white += c == 15;
        }
    EXPECT_GT(black, 0);
    EXPECT_GT(white, 0);  // the white copy shows where the black one left it
}

}  // namespace
