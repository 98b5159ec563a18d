// ACCELA on the GA-1024 board: the BGI operations and the console, as the
// board's pixels and palette show them.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "graphics.h"
#include "machine/dos/dos.h"
#include "machine/pc98/ga.h"
#include "machine/pc98/pc98.h"
#include "plio.h"

namespace {

using Screen = std::vector<uint8_t>;

// A region of the board read back pixel by pixel.
Screen region(int x1, int y1, int x2, int y2) {
    Screen s;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) s.push_back(uint8_t(GAgetPixel(x, y)));
    return s;
}

Screen whole() { return region(0, 0, getmaxx(), getmaxy()); }

// Records the speaker; its first sound may write a byte to the console, as
// output arriving while the console is still drawing would.
struct SpeakerHost : dos::Host {
    std::vector<std::string> sounds;
    int reenter = -1;
    uint32_t t = 0;
    void poll(bool) override {}
    void delay(unsigned ms) override { t += ms; }
    uint32_t now_ms() override { return t; }
    bool graphics_on() override { return true; }
    void graphics_off() override {}
    void beep(unsigned hz, unsigned ms) override {
        sounds.push_back(std::to_string(hz) + " Hz " + std::to_string(ms) + " ms");
        if (reenter >= 0) {
            const int c = reenter;
            reenter = -1;
            ConsolePut(c);
        }
    }
};

class Accela : public ::testing::Test {
protected:
    SpeakerHost host;
    void SetUp() override {
        pc98::reset();
        dos::set_host(&host);
        int driver = DETECT, mode = 0;
        initgraph(&driver, &mode, "");
        ASSERT_EQ(graphresult(), grOk);
        // The console carries its state over from earlier graphics: back to
        // the start for each case.
        put("\033[m\033[>5h");
        ACCELA_locate(1, 1);
        ACCELA_cls();
    }
    void TearDown() override {
        closegraph();
        dos::set_host(nullptr);
    }
    static void put(const std::string& s) {
        for (char c : s) ConsolePut(uint8_t(c));
    }
    static int columns() { return getmaxx() / 8; }
    static int rows() { return getmaxy() / 16; }
    // One cell's pixels.
    static Screen cell(int col, int row) {
        return region(8 * (col - 1), 16 * (row - 1), 8 * col - 1, 16 * row - 1);
    }
    // What GAputStr draws for `c` in one cell, drawn at the bottom right of
    // the grid and wiped again.
    static Screen glyph(char c, int fg, int bg) {
        const int col = columns(), row = rows();
        const char s[2] = {c, 0};
        GAputStr(8 * (col - 1), 16 * (row - 1), s, fg, bg, 0);
        Screen g = cell(col, row);
        GAboxFill(8 * (col - 1), 16 * (row - 1), 8 * col - 1, 16 * row - 1, 0);
        return g;
    }
};

// ---- the adapter --------------------------------------------------------------------

// First in the file: nothing may have set up graphics before it.
TEST(AccelaStart, StateBeforeGraphicsStart) {
    EXPECT_EQ(ACCELA_mode(), 0);
    EXPECT_EQ(graphresult(), -11);
    EXPECT_EQ(graphresult(), -11);
    EXPECT_EQ(getgraphmode(), 3);
    EXPECT_EQ(getcolor(), 15);
    EXPECT_EQ(getbkcolor(), 0);
    linesettingstype ls;
    getlinesettings(&ls);
    EXPECT_EQ(ls.linestyle, SOLID_LINE);
    EXPECT_EQ(ls.upattern, 0xFFFFu);
    EXPECT_EQ(ls.thickness, NORM_WIDTH);
    fillsettingstype fs;
    getfillsettings(&fs);
    EXPECT_EQ(fs.pattern, EMPTY_FILL);
    EXPECT_EQ(fs.color, 15);
    char user[8];
    getfillpattern(user);
    EXPECT_EQ(std::string(user, 8), std::string(8, '\0'));
    viewporttype vp;
    getviewsettings(&vp);
    EXPECT_EQ(std::vector<int>({vp.left, vp.top, vp.right, vp.bottom, vp.clip}), std::vector<int>(5, 0));
    EXPECT_EQ(getx(), 0);
    EXPECT_EQ(gety(), 0);
    arccoordstype ac;
    getarccoords(&ac);
    EXPECT_EQ(std::vector<int>({ac.x, ac.y, ac.xstart, ac.ystart, ac.xend, ac.yend}), std::vector<int>(6, 0));
    palettetype p;
    getpalette(&p);
    EXPECT_EQ(p.size, 16);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(p.colors[i], 0) << i;
    // The video configuration is all zeros: no colours reads as 65536.
    EXPECT_EQ(getmaxx(), -1);
    EXPECT_EQ(getmaxy(), -1);
    EXPECT_EQ(getpalettesize(), 0);
    EXPECT_EQ(Getpalettesize(), 65536);
    EXPECT_EQ(getmaxcolor(), -1);
    EXPECT_EQ(Getmaxcolor(), 65535);
    EXPECT_EQ(ACCELA_x(), 1);
    EXPECT_EQ(ACCELA_y(), 1);
}

TEST(AccelaMode, GraphicsOnHooksTheConsoleAndOffGivesItBack) {
    pc98::reset();
    dos::set_host(nullptr);
    auto before = dos::getvect(0x29);
    EXPECT_EQ(ACCELA_mode(), 0);
    int driver = DETECT, mode = 0;
    initgraph(&driver, &mode, "");
    ASSERT_EQ(graphresult(), grOk);
    EXPECT_EQ(graphresult(), grOk);  // reading does not reset it
    EXPECT_EQ(ACCELA_mode(), 1);
    EXPECT_EQ(getmaxx(), 1023);
    EXPECT_EQ(getmaxy(), 767);
    EXPECT_NE(dos::getvect(0x29), before);
    EXPECT_STREQ(getdrivername(), "ACCELA");
    EXPECT_STREQ(grapherrormsg(0), "GA Ok");
    EXPECT_STREQ(grapherrormsg(-11), "GA Error");
    EXPECT_EQ(getpalettesize(), 256);
    EXPECT_EQ(Getmaxcolor(), 255);
    initgraph(&driver, &mode, "");  // twice: DOS's own handler is still the one given back
    closegraph();
    EXPECT_EQ(ACCELA_mode(), 0);
    EXPECT_EQ(dos::getvect(0x29), before);
    closegraph();  // again, as at program exit: nothing
    EXPECT_EQ(dos::getvect(0x29), before);
}

// Without the board, or with a board whose resident driver does not answer
// as "$GA-1024", the library does not start: result -11, "GA Error", no
// console hook, graphics off.
TEST(AccelaMode, NoBoardOrNoDriverIsGaErrorAndLeavesTheConsoleAlone) {
    for (pc98::GaInstall g : {pc98::GaInstall::missing, pc98::GaInstall::nodriver}) {
        pc98::reset();
        pc98::install_ga(g);
        dos::set_host(nullptr);
        auto before = dos::getvect(0x29);
        int driver = DETECT, mode = 0;
        initgraph(&driver, &mode, "");
        EXPECT_EQ(graphresult(), -11);
        EXPECT_STREQ(grapherrormsg(graphresult()), "GA Error");
        EXPECT_EQ(ACCELA_mode(), 0);
        EXPECT_EQ(dos::getvect(0x29), before);
        EXPECT_FALSE(pc98::board().on);
        closegraph();
        pc98::install_ga(pc98::GaInstall::installed);
    }
    pc98::reset();
    int driver = DETECT, mode = 0;
    initgraph(&driver, &mode, "");
    EXPECT_EQ(graphresult(), grOk);
    closegraph();
}

TEST(AccelaMode, SineTable) {
    struct Case {
        int a;
        int32_t s;
    } cases[] = {{0, 0},      {1, 174},    {30, 4999},   {45, 7071},   {90, 10000}, {91, 9998},
                 {150, 4999}, {179, 174},  {180, 0},     {210, -4999}, {270, -10000},
                 {271, -9998}, {330, -4999}, {359, -174}, {360, 0},    {450, 10000}};
    for (const Case& c : cases) EXPECT_EQ(SinDeg(c.a), c.s) << c.a;
}

TEST_F(Accela, PaletteLoadsDefaultsAndTakesRgbInBothWidths) {
    int r, g, b;
    Getrgbpalette(9, &r, &g, &b);
    EXPECT_EQ(std::vector<int>({r, g, b}), std::vector<int>({127, 127, 255}));
    Getrgbpalette(9 + 16, &r, &g, &b);  // every entry i holds colour i mod 16
    EXPECT_EQ(std::vector<int>({r, g, b}), std::vector<int>({127, 127, 255}));
    setrgbpalette(1, 15, 0, 8);
    Getrgbpalette(1, &r, &g, &b);
    EXPECT_EQ(std::vector<int>({r, g, b}), std::vector<int>({240, 0, 128}));
    setrgbpalette(2, 16, 16, 16);
    Getrgbpalette(2, &r, &g, &b);
    EXPECT_EQ(std::vector<int>({r, g, b}), std::vector<int>({0, 0, 0}));
    Setrgbpalette(3, 1, 2, 250);
    Getrgbpalette(3, &r, &g, &b);
    EXPECT_EQ(std::vector<int>({r, g, b}), std::vector<int>({1, 2, 250}));
    setbkcolor(1);  // the default triple, whatever entry 1 now holds
    EXPECT_EQ(getbkcolor(), 1);
    Getrgbpalette(0, &r, &g, &b);
    EXPECT_EQ(std::vector<int>({r, g, b}), std::vector<int>({0, 0, 191}));
    palettetype p;
    getpalette(&p);
    EXPECT_EQ(p.size, 16);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(p.colors[i], i);
}

TEST_F(Accela, UserLinePatternGoesToTheBoardInItsOrder) {
    setcolor(15);
    setlinestyle(USERBIT_LINE, 0xF0F0, NORM_WIDTH);
    linesettingstype ls;
    getlinesettings(&ls);
    EXPECT_EQ(ls.linestyle, USERBIT_LINE);
    EXPECT_EQ(ls.upattern, 0xF0F0u);
    EXPECT_EQ(ls.thickness, NORM_WIDTH);
    line(0, 10, 40, 10);
    GAline(0, 20, 40, 20, 15, 0x0F0F);
    EXPECT_EQ(region(0, 10, 40, 10), region(0, 20, 40, 20));
    // One pixel at the start: bit 0 comes first along the line.
    setlinestyle(USERBIT_LINE, 0x0001, NORM_WIDTH);
    line(0, 30, 40, 30);
    GAline(0, 40, 40, 40, 15, 0x0080);
    EXPECT_EQ(region(0, 30, 40, 30), region(0, 40, 40, 40));
    // A style above 4 is recorded and keeps the pattern.
    setlinestyle(7, 0xFFFF, NORM_WIDTH);
    getlinesettings(&ls);
    EXPECT_EQ(ls.linestyle, 7);
    line(0, 50, 40, 50);
    EXPECT_EQ(region(0, 50, 40, 50), region(0, 40, 40, 40));
}

TEST_F(Accela, ThickAndExclusiveOrLines) {
    setcolor(12);
    setlinestyle(SOLID_LINE, 0xFFFF, THICK_WIDTH);
    line(100, 100, 140, 100);
    EXPECT_EQ(GAgetPixel(99, 99), 12);
    EXPECT_EQ(GAgetPixel(141, 101), 12);
    EXPECT_EQ(GAgetPixel(120, 102), 0);
    setlinestyle(SOLID_LINE, 0xFFFF, NORM_WIDTH);
    setwritemode(1);
    setcolor(5);
    line(90, 100, 150, 100);
    EXPECT_EQ(GAgetPixel(120, 100), 12 ^ 5);
    EXPECT_EQ(GAgetPixel(95, 100), 5);
    line(90, 100, 150, 100);  // a second one takes it away
    EXPECT_EQ(GAgetPixel(120, 100), 12);
    EXPECT_EQ(GAgetPixel(95, 100), 0);
}

TEST_F(Accela, ViewportOffsetsAndClipsWhateverItsFlag) {
    setviewport(10, 10, 100, 100, 0);
    viewporttype vp;
    getviewsettings(&vp);
    EXPECT_EQ(vp.left, 10);
    EXPECT_EQ(vp.bottom, 100);
    EXPECT_EQ(vp.clip, 0);
    setcolor(15);
    line(-50, 5, 200, 5);
    for (int x = 0; x < 200; ++x) EXPECT_EQ(GAgetPixel(x, 15), x >= 10 && x <= 100 ? 15 : 0) << x;
    putpixel(-1, -1, 15);
    EXPECT_EQ(GAgetPixel(9, 9), 0);
    EXPECT_EQ(getpixel(0, 5), 15u);
    moveto(3, 4);
    EXPECT_EQ(getx(), 3);
    EXPECT_EQ(gety(), 4);
    setfillstyle(SOLID_FILL, 4);
    bar(-20, -20, 500, 20);
    EXPECT_EQ(GAgetPixel(10, 10), 4);
    EXPECT_EQ(GAgetPixel(9, 10), 0);
    EXPECT_EQ(GAgetPixel(101, 20), 0);
    setviewport(-1, 5, 5, 5, 1);  // -1: the whole screen
    getviewsettings(&vp);
    EXPECT_EQ(vp.right, 1023);
    EXPECT_EQ(vp.bottom, 767);
    line(0, 200, 1023, 200);
    EXPECT_EQ(GAgetPixel(1023, 200), 15);
}

// Shapes reaching to the ends of 16 bits, offset by the viewport's corner:
// what lies in the viewport is drawn as the shape passes through it, and
// nothing outside the viewport changes.
TEST_F(Accela, ExtremeCoordinatesAreClippedToTheViewport) {
    const int L = 100, T = 120, R = 300, B = 320;
    setviewport(L, T, R, B, 0);
    setcolor(15);
    line(-32768, -32768, 32767, 32767);  // a diagonal through the corner
    for (int y = T; y <= B; ++y)
        for (int x = L; x <= R; ++x)
            ASSERT_EQ(GAgetPixel(x, y), x - L == y - T ? 15 : 0) << x << "," << y;
    circle(0, 0, 32767);  // far round the viewport: none of it inside
    ellipse(0, 0, 0, 360, 32767, 32767);
    pieslice(-32768, -32768, 0, 360, 30000);  // ends short of the viewport
    arccoordstype ac;
    getarccoords(&ac);
    EXPECT_EQ(ac.x, -32768);
    EXPECT_EQ(ac.xstart, -32768 + 30000);
    setlinestyle(SOLID_LINE, 0, THICK_WIDTH);
    line(32767, -32768, 32767, 32767);
    moveto(-32768, 32767);
    lineto(32767, 32767);
    EXPECT_EQ(getx(), 32767);
    outtextxy(32767, -32768, "far");
    putpixel(-32768, 32767, 15);
    Screen inside = region(L, T, R, B);
    EXPECT_EQ(std::count(inside.begin(), inside.end(), 15), R - L + 1);
    setfillstyle(SOLID_FILL, 4);
    bar(-32768, -32768, 32767, 32767);
    bar3d(-32768, -32768, 32767, 32767, 32767, 1);
    EXPECT_EQ(region(L, T, R, B), Screen(size_t((R - L + 1) * (B - T + 1)), 4));
    // Outside the viewport the board is as it was.
    for (int y = 0; y < 768; ++y)
        for (int x = 0; x < 1024; ++x)
            if (x < L || x > R || y < T || y > B) {
                ASSERT_EQ(GAgetPixel(x, y), 0) << x << "," << y;
            }
}

// Beyond 16 bits, as far as an int goes: the sums with the viewport's
// corner, the arcs' products and the depth of bar3d must neither overflow nor
// reach outside the viewport, and what lies wholly off the board draws nothing.
TEST_F(Accela, CoordinatesToTheEndsOfAnIntStayOffTheBoard) {
    const int L = 100, T = 120, R = 300, B = 320;
    setviewport(L, T, R, B, 0);
    setcolor(15);
    setfillstyle(SOLID_FILL, 4);
    setlinestyle(SOLID_LINE, 0, THICK_WIDTH);
    line(INT_MAX, INT_MIN, INT_MAX, INT_MAX);
    line(INT_MIN, INT_MAX, INT_MAX, INT_MAX);
    putpixel(INT_MAX, INT_MIN, 15);
    EXPECT_EQ(getpixel(INT_MIN, INT_MAX), 0u);
    moveto(INT_MAX, INT_MAX);
    moverel(INT_MAX, INT_MAX);
    linerel(INT_MAX, 0);
    lineto(INT_MIN, INT_MAX);
    circle(INT_MAX, INT_MAX, INT_MAX);
    ellipse(INT_MAX, INT_MIN, 0, 360, INT_MAX, INT_MAX);
    arc(INT_MIN, INT_MIN, INT_MAX - 2, INT_MAX, 10);
    pieslice(INT_MAX, INT_MAX, INT_MIN, INT_MIN + 20, INT_MAX);
    fillellipse(INT_MIN, INT_MAX, 5, 5);
    bar(INT_MAX - 5, INT_MIN, INT_MAX, INT_MIN + 5);
    bar3d(INT_MAX - 5, INT_MAX - 5, INT_MAX, INT_MAX, INT_MAX, 1);
    bar3d(INT_MIN, INT_MIN, INT_MIN + 5, INT_MIN + 5, INT_MIN, 1);
    const int pts[] = {INT_MAX, INT_MAX, INT_MAX - 9, INT_MAX, INT_MAX, INT_MAX - 9};
    drawpoly(3, pts);
    fillpoly(3, pts);
    floodfill(INT_MIN, INT_MIN, 15);
    settextjustify(INT_MAX, INT_MIN);
    outtextxy(INT_MIN, INT_MAX, "far");
    settextjustify(0, 2);
    // An image saved far off is blank, and putting it back reads no more
    // than its size.
    std::vector<uint8_t> buf(Imagesize(INT_MAX - 2, INT_MAX - 2, INT_MAX, INT_MAX));
    getimage(INT_MAX - 2, INT_MAX - 2, INT_MAX, INT_MAX, buf.data());
    putimage(INT_MAX, INT_MIN, buf.data(), COPY_PUT);
    putimage(0, 0, buf.data(), COPY_PUT);
    EXPECT_EQ(whole(), Screen(1024 * 768, 0));
    // The same far shapes across the viewport still stop at its edges.
    line(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
    pieslice(0, 0, 0, 90, INT_MAX);
    bar(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
    for (int y = 0; y < 768; ++y)
        for (int x = 0; x < 1024; ++x) {
            const bool in = x >= L && x <= R && y >= T && y <= B;
            ASSERT_EQ(GAgetPixel(x, y), in ? 4 : 0) << x << "," << y;
        }
}

TEST_F(Accela, FillTilesDrawPatternBitsInTheColourAndTheRestInZero) {
    setfillstyle(LINE_FILL, 5);  // 00 00 FF FF ...
    bar(0, 0, 15, 7);
    for (int y = 0; y < 8; ++y) EXPECT_EQ(GAgetPixel(3, y), (y & 2) ? 5 : 0) << y;
    const char user[8] = {char(0x80), 0, 0, 0, 0, 0, 0, 0};
    setfillpattern(user, 9);
    fillsettingstype fs;
    getfillsettings(&fs);
    EXPECT_EQ(fs.pattern, USER_FILL);
    EXPECT_EQ(fs.color, 9);
    bar(0, 100, 15, 107);
    Screen got = region(0, 100, 15, 107);
    EXPECT_EQ(std::count(got.begin(), got.end(), 9), 2);  // one pixel per 8x8
    char back[8];
    getfillpattern(back);
    EXPECT_EQ(0, std::memcmp(back, user, 8));
    setfillstyle(99, 3);  // no such style: nothing changes
    getfillsettings(&fs);
    EXPECT_EQ(fs.pattern, USER_FILL);
}

TEST_F(Accela, PiesliceIsADiscInTheDrawingColour) {
    setcolor(7);
    setfillstyle(SOLID_FILL, 7);
    pieslice(200, 200, 0, 360, 3);
    EXPECT_EQ(GAgetPixel(200, 200), 7);
    EXPECT_EQ(GAgetPixel(203, 200), 7);
    EXPECT_EQ(GAgetPixel(200, 197), 7);
    EXPECT_EQ(GAgetPixel(204, 200), 0);
    EXPECT_EQ(GAgetPixel(200, 204), 0);
    arccoordstype ac;
    getarccoords(&ac);
    EXPECT_EQ(ac.x, 200);
    EXPECT_EQ(ac.xstart, 203);
    EXPECT_EQ(ac.xend, 203);
}

// Far more than 16 bits of angle: the same pixels as one turn, and the arc
// ends where its last angle says.
TEST_F(Accela, AnArcOfManyTurnsDrawsWhatOneTurnDraws) {
    setcolor(14);
    ellipse(100, 100, 0, 360, 40, 30);
    ellipse(300, 100, 0, 1000000, 40, 30);  // 1000000 is 280 degrees on from a turn
    EXPECT_EQ(region(300 - 41, 100 - 31, 300 + 41, 100 + 31), region(100 - 41, 100 - 31, 100 + 41, 100 + 31));
    arccoordstype ac;
    getarccoords(&ac);
    EXPECT_EQ(std::vector<int>({ac.xstart, ac.ystart, ac.xend, ac.yend}), std::vector<int>({340, 100, 306, 129}));
    setfillstyle(SOLID_FILL, 14);
    pieslice(100, 300, 0, 360, 35);
    pieslice(300, 300, INT_MIN, INT_MAX, 35);
    EXPECT_EQ(region(300 - 36, 300 - 36, 300 + 36, 300 + 36), region(100 - 36, 300 - 36, 100 + 36, 300 + 36));
}

// The operations the system does not call, each against the GA calls it
// stands for, drawn beside it.
TEST_F(Accela, OperationsBesideTheSystemsOwn) {
    setcolor(10);
    settextjustify(1, 1);  // centred both ways: 4 pixels a character left, 8 up
    outtextxy(200, 100, "Hi");
    GAputStr(400 - 8, 100 - 8, "Hi", 10, -1, 0);
    EXPECT_EQ(region(190, 90, 215, 110), region(390, 90, 415, 110));
    EXPECT_EQ(getx(), 200);  // outtext leaves the position
    settextjustify(2, 0);  // right and bottom
    moveto(200, 200);
    outtext("Hi");
    GAputStr(600 - 16, 200 - 16, "Hi", 10, -1, 0);
    EXPECT_EQ(region(180, 180, 215, 210), region(580, 180, 615, 210));
    EXPECT_EQ(textwidth("abc"), 24);
    EXPECT_EQ(textheight("abc"), 16);

    // bar3d: the front filled and outlined, the side and top receding d to
    // the right and 5d/7 up.
    setfillstyle(SOLID_FILL, 2);
    bar3d(100, 300, 140, 340, 14, 1);
    GAboxFill(300, 300, 340, 340, 2);
    GAbox(300, 300, 340, 340, 10, 0xFFFF);
    GAline(340, 300, 354, 290, 10, 0xFFFF);
    GAline(354, 290, 354, 330, 10, 0xFFFF);
    GAline(354, 330, 340, 340, 10, 0xFFFF);
    GAline(300, 300, 314, 290, 10, 0xFFFF);
    GAline(314, 290, 354, 290, 10, 0xFFFF);
    EXPECT_EQ(region(95, 280, 160, 345), region(295, 280, 360, 345));
    setfillstyle(EMPTY_FILL, 2);  // style 0: the outline alone
    bar3d(500, 300, 540, 340, 0, 0);
    GAbox(700, 300, 740, 340, 10, 0xFFFF);
    EXPECT_EQ(region(495, 295, 545, 345), region(695, 295, 745, 345));

    // drawpoly is not closed; fillpoly paints from the points' average.
    const int open_pts[] = {100, 500, 160, 500, 130, 540};
    drawpoly(3, open_pts);
    GAline(300, 500, 360, 500, 10, 0xFFFF);
    GAline(360, 500, 330, 540, 10, 0xFFFF);
    EXPECT_EQ(region(95, 495, 165, 545), region(295, 495, 365, 545));
    const int closed[] = {500, 500, 560, 500, 530, 540, 500, 500};
    fillpoly(4, closed);
    EXPECT_EQ(GAgetPixel(530, 510), 10);
    EXPECT_EQ(GAgetPixel(530, 545), 0);

    // clearviewport: the viewport alone, and the position back to its corner.
    setviewport(500, 300, 520, 320, 1);
    moveto(5, 5);
    clearviewport();
    EXPECT_EQ(region(500, 300, 520, 320), Screen(21 * 21, 0));
    EXPECT_EQ(GAgetPixel(540, 340), 10);
    EXPECT_EQ(getx(), 0);
    // graphdefaults: the whole screen again, and every default.
    setlinestyle(DASHED_LINE, 0, THICK_WIDTH);
    setwritemode(1);
    graphdefaults();
    viewporttype vp;
    getviewsettings(&vp);
    EXPECT_EQ(std::vector<int>({vp.left, vp.top, vp.right, vp.bottom}), std::vector<int>({0, 0, 1023, 767}));
    EXPECT_EQ(getcolor(), 15);
    linesettingstype ls;
    getlinesettings(&ls);
    EXPECT_EQ(std::vector<int>({ls.linestyle, int(ls.upattern), ls.thickness}), std::vector<int>({0, 0, 1}));
    fillsettingstype fs;
    getfillsettings(&fs);
    EXPECT_EQ(std::vector<int>({fs.pattern, fs.color}), std::vector<int>({1, 15}));

    // Pages: drawn on the active plane, shown from the visual one.
    setactivepage(1);
    EXPECT_EQ(getactivepage(), 1);
    putpixel(5, 5, 9);
    EXPECT_EQ(pc98::plane(1)[5 * 1024 + 5], 9);
    EXPECT_EQ(pc98::plane(0)[5 * 1024 + 5], 0);
    setvisualpage(1);
    EXPECT_EQ(getvisualpage(), 1);
    setactivepage(0);
    setvisualpage(0);
    int xa, ya;
    getaspectratio(&xa, &ya);
    EXPECT_EQ(std::vector<int>({xa, ya}), std::vector<int>({10000, 10000}));
}

TEST_F(Accela, ImagesComeBackAsPlainCopiesAndTheirSizeIsExact) {
    for (int x = 0; x < 40; ++x)
        for (int y = 0; y < 20; ++y) GAsetPixel(x, y, (x * 3 + y) & 15);
    std::vector<uint8_t> buf(Imagesize(0, 0, 39, 19));
    getimage(0, 0, 39, 19, buf.data());
    uint16_t words[2];
    std::memcpy(words, buf.data(), 4);
    EXPECT_EQ(words[0], 39);
    EXPECT_EQ(words[1], 19);
    setfillstyle(SOLID_FILL, 6);
    bar(300, 300, 339, 319);
    putimage(300, 300, buf.data(), XOR_PUT);  // as a copy
    EXPECT_EQ(region(300, 300, 339, 319), region(0, 0, 39, 19));
    EXPECT_EQ(GAgetPixel(340, 300), 0);

    EXPECT_EQ(Imagesize(0, 0, 39, 19), GAsaveImage(0, 0, 39, 19, 0, nullptr) + 4);
    // A rectangle the board needs 70000 bytes for.
    int h = 1;
    while (GAsaveImage(0, 0, 699, h - 1, 0, nullptr) < 70000) ++h;
    ASSERT_EQ(GAsaveImage(0, 0, 699, h - 1, 0, nullptr), 70000u);
    EXPECT_EQ(Imagesize(0, 0, 699, h - 1), 70004u);
    EXPECT_EQ(imagesize(0, 0, 699, h - 1), 4468u);
}

// ---- the console ----------------------------------------------------------------------

TEST_F(Accela, TextLandsInCellsAndCrLfStartsTheNextRow) {
    const Screen a = glyph('A', 7, 0), b = glyph('B', 7, 0);
    put("AB\r\n");
    EXPECT_EQ(cell(1, 1), a);
    EXPECT_EQ(cell(2, 1), b);
    EXPECT_EQ(ACCELA_x(), 1);
    EXPECT_EQ(ACCELA_y(), 2);
    EXPECT_NE(std::count(a.begin(), a.end(), 7), 0);
}

TEST_F(Accela, LineFeedOnTheLastRowScrollsBySixteenPixels) {
    ACCELA_locate(5, rows());
    put("Z");
    const Screen z = cell(5, rows());
    put("\n");
    EXPECT_EQ(ACCELA_y(), rows());
    EXPECT_EQ(cell(5, rows() - 1), z);
    EXPECT_EQ(cell(5, rows()), Screen(128, 0));
    // The bottom 16 rows below the grid are cleared by the scroll too.
    EXPECT_EQ(region(0, 752, 1023, 767), Screen(1024 * 16, 0));
}

TEST_F(Accela, EveryAttributeSequenceStartsFromTheReset) {
    put("\033[31m\033[4mA");
    Screen a = glyph('A', 7, 0);
    for (int x = 0; x < 8; ++x) a[15 * 8 + x] = 7;  // underlined
    EXPECT_EQ(cell(1, 1), a);
    put("\033[31;7mB");  // red reversed
    EXPECT_EQ(cell(2, 1), glyph('B', 0, 4));
    put("\033[44mC");  // foreground blue, reverse alone
    EXPECT_EQ(cell(3, 1), glyph('C', 0, 1));
    put("\033[17mD\033[mE");
    EXPECT_EQ(cell(4, 1), glyph('D', 4, 0));
    EXPECT_EQ(cell(5, 1), glyph('E', 7, 0));
}

TEST_F(Accela, CursorMovesOfTheControlBytes) {
    struct Case {
        const char* what;
        int col, row;
        std::string bytes;
        int to_col, to_row;
    } cases[] = {
        {"BS at 1,1", 1, 1, "\b", 1, 1},
        {"BS at the start of a row", 1, 3, "\b", columns(), 2},
        {"HT from 1", 1, 1, "\t", 8, 1},
        {"HT from 8", 8, 1, "\t", 16, 1},
        {"HT from 15", 15, 1, "\t", 16, 1},
        {"CR", 9, 4, "\r", 1, 4},
        {"LF keeps the column", 9, 4, "\n", 9, 5},
        {"past the last column", columns(), 2, "x", 1, 3},
        {"ESC [ r ; c H", 1, 1, "\033[5;12H", 12, 5},
        {"ESC [ H", 9, 9, "\033[H", 1, 1},
        {"ESC [ f clamped", 1, 1, "\033[999;999f", columns(), rows()},
        {"ESC [ n A", 5, 5, "\033[2A", 5, 3},
        {"ESC [ A above row 1", 5, 5, "\033[20A", 5, 1},
        {"ESC [ n B", 5, 5, "\033[3B", 5, 8},
        {"ESC [ n C", 5, 5, "\033[4C", 9, 5},
        {"ESC [ D", 5, 5, "\033[D", 4, 5},
        {"ESC D", 5, 5, "\033D", 5, 6},
        {"ESC E", 5, 5, "\033E", 1, 6},
        {"ESC M", 5, 5, "\033M", 5, 4},
        {"ESC = row column", 1, 1, "\033=\x24\x2A", 11, 5},
        {"ESC [ s ... u", 3, 4, "\033[s\033[9;9H\033[u", 3, 4},
        {"cut by CR", 7, 2, "\033[3\r", 1, 2},
        {"unknown", 7, 2, "\033[5z", 7, 2},
        {"ESC ( x", 7, 2, "\033(B", 7, 2},
    };
    for (const Case& c : cases) {
        ACCELA_locate(c.col, c.row);
        put(c.bytes);
        EXPECT_EQ(ACCELA_x(), c.to_col) << c.what;
        EXPECT_EQ(ACCELA_y(), c.to_row) << c.what;
    }
}

// ESC = takes two bytes, but a letter or '*' ends any sequence: as the
// first of the two, it ends ESC = before the position is complete, which
// then moves nothing, and the next byte is drawn.
TEST_F(Accela, AnEscapeEqualsSequenceEndsAtALetter) {
    ACCELA_locate(3, 2);
    put("\033=AB");
    EXPECT_EQ(cell(3, 2), glyph('B', 7, 0));
    EXPECT_EQ(ACCELA_x(), 4);
    EXPECT_EQ(ACCELA_y(), 2);
    put("\033=*C");
    EXPECT_EQ(cell(4, 2), glyph('C', 7, 0));
    EXPECT_EQ(ACCELA_x(), 5);
    put("\033=a");
    EXPECT_EQ(ACCELA_x(), 5);
    EXPECT_EQ(ACCELA_y(), 2);
    put("\033=\x21Z");  // a letter as the second byte is the column
    EXPECT_EQ(ACCELA_x(), 'Z' - 0x20 + 1);
    EXPECT_EQ(ACCELA_y(), 2);
    put("\033=>l");  // the fourth byte ends it, whatever it is
    EXPECT_EQ(ACCELA_x(), 'l' - 0x20 + 1);
    EXPECT_EQ(ACCELA_y(), '>' - 0x20 + 1);
}

TEST_F(Accela, BackspaceWipesTheCellItStepsInto) {
    put("AB\b");
    EXPECT_EQ(ACCELA_x(), 2);
    EXPECT_EQ(cell(2, 1), Screen(128, 0));
    EXPECT_EQ(cell(1, 1), glyph('A', 7, 0));
    const Screen before = whole();
    ACCELA_locate(1, 1);
    put("\b");
    EXPECT_EQ(whole(), before);
}

TEST_F(Accela, ClearingHomesOrKeepsTheCursor) {
    for (const char* seq : {"\033[2J", "\033*"}) {
        ACCELA_locate(10, 10);
        put("xyz");
        put(seq);
        EXPECT_EQ(whole(), Screen(1024 * 768, 0)) << seq;
        EXPECT_EQ(ACCELA_x(), 1) << seq;
        EXPECT_EQ(ACCELA_y(), 1) << seq;
    }
    ACCELA_locate(10, 10);
    put("xyz");
    ACCELA_cls();
    EXPECT_EQ(whole(), Screen(1024 * 768, 0));
    EXPECT_EQ(ACCELA_x(), 13);
    EXPECT_EQ(ACCELA_y(), 10);
}

TEST_F(Accela, PartsOfTheScreenCleared) {
    struct Case {
        const char* seq;
        int keep_before, keep_after;  // cells of the middle row left
        bool above, below;            // rows above and below left
    } cases[] = {
        {"\033[0K", 4, 0, true, true}, {"\033[1K", 0, 5, true, true}, {"\033[2K", 0, 0, true, true},
        {"\033[0J", 4, 0, true, false}, {"\033[1J", 0, 5, false, true}, {"\033[5J", 10, 10, true, true},
        // Only the byte after the '[' counts; what follows it changes nothing.
        {"\033[12J", 0, 5, false, true}, {"\033[21K", 0, 0, true, true}, {"\033[0;5K", 4, 0, true, true},
        {"\033[J", 10, 10, true, true},
    };
    for (const Case& c : cases) {
        for (int r = 1; r <= 3; ++r) {
            ACCELA_locate(1, r);
            put("0123456789");
        }
        ACCELA_locate(5, 2);
        put(c.seq);
        for (int col = 1; col <= 10; ++col) {
            const bool kept = col <= c.keep_before || col > 10 - c.keep_after;
            EXPECT_EQ(cell(col, 2) == Screen(128, 0), !kept) << c.seq << " column " << col;
        }
        EXPECT_EQ(cell(3, 1) == Screen(128, 0), !c.above) << c.seq;
        EXPECT_EQ(cell(3, 3) == Screen(128, 0), !c.below) << c.seq;
        EXPECT_EQ(ACCELA_x(), 5);
        ACCELA_cls();
    }
}

TEST_F(Accela, CursorIsAnInvertedUnderlineThatNeverStays) {
    put("\033[>5l");
    const int y = 15;
    EXPECT_EQ(region(0, y, 7, y), Screen(8, 255));  // colour 0 inverted
    put("A");
    EXPECT_EQ(cell(1, 1), glyph('A', 7, 0));  // the cursor went on to cell 2
    EXPECT_EQ(region(8, y, 15, y), Screen(8, 255));
    put("\033[>5h");
    EXPECT_EQ(cell(2, 1), Screen(128, 0));
    // Cleared and scrolled by hand while it shows: no line is left behind.
    put("\033[>5l");
    ACCELA_cls();
    EXPECT_EQ(region(8, y, 15, y), Screen(8, 255));
    ACCELA_ScUp();
    ACCELA_ScDown();
    ACCELA_locate(4, 4);
    put("\033[>5h");
    EXPECT_EQ(whole(), Screen(1024 * 768, 0));
}

TEST_F(Accela, BellsAndTheBusyBeep) {
    put("\a");
    EXPECT_EQ(host.sounds, std::vector<std::string>({"2000 Hz 50 ms"}));
    host.sounds.clear();
    host.reenter = 'X';  // arrives while the bell is still being drawn
    put("\a");
    EXPECT_EQ(host.sounds, std::vector<std::string>({"2000 Hz 50 ms", "4000 Hz 50 ms"}));
    EXPECT_EQ(ACCELA_x(), 1);
    EXPECT_EQ(cell(1, 1), Screen(128, 0));
    put("Y");  // and the console goes on
    EXPECT_EQ(cell(1, 1), glyph('Y', 7, 0));
}

TEST_F(Accela, BadSequencesChangeNothingButTheCursorRules) {
    put("\033[7m");
    const std::string overlong = "\033[" + std::string(300, '1') + ";" + std::string(300, '4') + "m";
    ACCELA_locate(3, 3);
    const Screen before = whole();
    put(overlong);
    EXPECT_EQ(whole(), before);
    put("\033[99999999999999999999C");  // a number too large for any cell
    EXPECT_EQ(ACCELA_x(), columns());
    ACCELA_locate(3, 3);
    put("A");  // still reverse: the overlong sequence did nothing
    EXPECT_EQ(cell(3, 3), glyph('A', 0, 7));
    // A cursor put off the grid by hand: drawing clips, the next row follows.
    ACCELA_locate(5000, -300);
    put("B");
    EXPECT_EQ(ACCELA_x(), 1);
    put("\033[m\033[0;0H");
    EXPECT_EQ(ACCELA_x(), 1);
    EXPECT_EQ(ACCELA_y(), 1);
}

// A cursor put as far as an int goes: nothing is drawn, nothing overflows,
// and the cursor rules bring it back onto the grid.
TEST_F(Accela, ACursorAtTheEndsOfAnIntDrawsNothing) {
    struct Case {
        int col, row;
        const char* bytes;
        int to_col, to_row;
    } cases[] = {
        {INT_MAX, INT_MAX, "A", 1, rows()},         {INT_MAX, 3, "\t", 1, 4},
        {INT_MIN, INT_MIN, "A\b\t", INT_MIN + 16, INT_MIN}, {INT_MAX, INT_MAX, "\033[99999C", columns(), rows()},
        {INT_MIN, INT_MIN, "\033[99999A", 1, 1},    {INT_MAX, INT_MAX, "\n", 1, rows()},
        {INT_MIN, INT_MAX, "\033[0J\033[1K", 1, rows()},
    };
    put("\033[4m\033[>5l");
    for (const Case& c : cases) {
        ACCELA_cls();
        ACCELA_locate(c.col, c.row);
        put(c.bytes);
        EXPECT_EQ(ACCELA_x(), c.to_col) << c.bytes;
        EXPECT_EQ(ACCELA_y(), c.to_row) << c.bytes;
        put("\033[>5h");
        EXPECT_EQ(whole(), Screen(1024 * 768, 0)) << c.bytes;
        put("\033[>5l");
    }
}

TEST_F(Accela, ConsoleOutputThroughInt29hIsDrawn) {
    dos::REGS r;
    r.ax = 'Q';
    dos::SREGS s;
    dos::int86x(0x29, &r, &r, &s);
    EXPECT_EQ(cell(1, 1), glyph('Q', 7, 0));
}

// ---- PLIO's console while graphics are on ---------------------------------------------

TEST_F(Accela, PlioConsoleGoesToTheBoardWhileGraphicsAreOn) {
    testing::internal::CaptureStderr();
    Locate(5, 6);
    Color(12);  // handed on as it is
    EXPECT_EQ(GetX(), 5);
    EXPECT_EQ(GetY(), 6);
    put("A");
    EXPECT_EQ(cell(5, 6), glyph('A', 12, 0));
    EXPECT_EQ(GetX(), 6);
    Cls();
    EXPECT_EQ(whole(), Screen(1024 * 768, 0));
    EXPECT_EQ(GetX(), 6);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    closegraph();
    testing::internal::CaptureStderr();
    Color(12);
    Cls();
    Locate(2, 3);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "\033[31m\033[2J\033[3;2H");
    EXPECT_EQ(GetX(), 2);
    EXPECT_EQ(GetY(), 3);
}

}  // namespace
