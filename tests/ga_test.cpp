// The GA-1024 board and its GA library, pixel by pixel.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "machine/dos/dos.h"
#include "machine/front/front.h"
#include "machine/pc98/ga.h"
#include "machine/pc98/pc98.h"
#include "png_read.h"

namespace {

using pc98::HEIGHT;
using pc98::WIDTH;

std::vector<uint8_t> active_plane() {
    const uint8_t* p = pc98::plane(GAgetActivePlane());
    return std::vector<uint8_t>(p, p + WIDTH * HEIGHT);
}

std::vector<uint8_t> seen() {
    std::vector<uint8_t> out(WIDTH * HEIGHT);
    pc98::screen(out.data());
    return out;
}

void paint_noise(unsigned seed) {
    std::mt19937 rng(seed);
    uint8_t* p = pc98::plane(GAgetActivePlane());
    for (int i = 0; i < WIDTH * HEIGHT; ++i) p[i] = uint8_t(rng());
}

// Which of the first n pixels of row y from x are not 0, as '1' and '0'.
std::string row_bits(int x, int y, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += GAgetPixel(x + i, y) ? '1' : '0';
    return s;
}

struct Board : testing::Test {
    void SetUp() override {
        dos::set_host(nullptr);
        pc98::reset();
        ASSERT_EQ(GAinit(0), 0);
        GAcrtSel(1);
    }
};

// A host that cannot open a window.
struct NoDisplay : dos::Host {
    int offs = 0;
    void poll(bool) override {}
    void delay(unsigned) override {}
    uint32_t now_ms() override { return 0; }
    bool graphics_on() override { return false; }
    void graphics_off() override { ++offs; }
};

}  // namespace

TEST_F(Board, ModesAndConfiguration) {
    GAvideoConfig cfg{};
    EXPECT_EQ(GAgetVideoConfig(&cfg), 0);
    EXPECT_EQ(cfg.width, 1024);
    EXPECT_EQ(cfg.height, 768);
    EXPECT_EQ(cfg.pitch, 1024);
    EXPECT_EQ(cfg.colours, 256);
    EXPECT_NE(GAinit(3), 0);  // the board has mode 0 only

    NoDisplay host;
    dos::set_host(&host);
    GAterm(0);
    EXPECT_EQ(host.offs, 1);
    EXPECT_NE(GAinit(0), 0);  // no window and no script: no graphics
    EXPECT_FALSE(pc98::board().on);
    dos::set_host(nullptr);
}

TEST_F(Board, PaletteEntriesOfThreeBytes) {
    const uint8_t rgb[3] = {240, 0, 128};
    GAsetPalette(rgb, 1);
    uint8_t back[3] = {};
    GAgetPalette(back, 1);
    EXPECT_EQ(std::memcmp(back, rgb, 3), 0);
    front::Machine m = pc98::front_machine();
    uint8_t all[256][3] = {};
    m.palette(all);
    EXPECT_EQ(std::memcmp(all[1], rgb, 3), 0);
    EXPECT_EQ(m.colours, 256);
}

// Pixel t of a line takes bit t ^ 7 of the pattern: low byte first, each from
// its top bit; the pattern starts again with each call.
TEST_F(Board, LinePatternBitOrder) {
    struct Case {
        uint16_t pattern;
        const char* drawn;  // 20 pixels from the start point
    } cases[] = {
        {0xFFFF, "11111111111111111111"},
        {0x0F0F, "00001111000011110000"},  // BGI F0F0 with each byte's bits reversed
        {0x0180, "10000000000000011000"},
        {0x00FF, "11111111000000001111"},
        {0x0000, "00000000000000000000"},
    };
    int y = 10;
    for (const Case& c : cases) {
        GAline(100, y, 119, y, 7, c.pattern);
        EXPECT_EQ(row_bits(100, y, 20), c.drawn) << std::hex << c.pattern;
        // Drawn from the other end, the pattern runs from that end.
        GAline(319, y, 300, y, 7, c.pattern);
        std::string back = row_bits(300, y, 20);
        EXPECT_EQ(std::string(back.rbegin(), back.rend()), c.drawn);
        y += 2;
    }
    EXPECT_EQ(GAgetPixel(100, 10), 7);
    EXPECT_EQ(GAgetPixel(99, 10), 0);
    EXPECT_EQ(GAgetPixel(120, 10), 0);
}

TEST_F(Board, LineStepsAndInversion) {
    // A diagonal: at step t the minor coordinate is round(t * 4 / 10).
    GAline(0, 0, 10, 4, 9, 0xFFFF);
    for (int t = 0; t <= 10; ++t) EXPECT_EQ(GAgetPixel(t, (2 * t * 4 + 10) / 20), 9) << t;
    int n = 0;
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 12; ++x) n += GAgetPixel(x, y) != 0;
    EXPECT_EQ(n, 11);

    paint_noise(1);
    std::vector<uint8_t> before = active_plane();
    GAline(5, 400, 900, 420, -1, 0xFFFF);
    EXPECT_EQ(GAgetPixel(5, 400), before[400 * WIDTH + 5] ^ 0xFF);
    GAline(5, 400, 900, 420, -1, 0xFFFF);
    EXPECT_EQ(active_plane(), before);

    // Exclusive or: twice gives the picture back; once, colour ^ picture.
    GAropLine(3, 7, 700, 500, 0x5A, 0xFFFF, 0, 6, 6);
    EXPECT_EQ(GAgetPixel(3, 7), before[7 * WIDTH + 3] ^ 0x5A);
    GAropLine(3, 7, 700, 500, 0x5A, 0xFFFF, 0, 6, 6);
    EXPECT_EQ(active_plane(), before);
}

TEST_F(Board, OutlinesDrawEachPixelOnce) {
    paint_noise(2);
    std::vector<uint8_t> before = active_plane();
    GAbox(10, 10, 30, 20, -1, 0xFFFF);
    EXPECT_EQ(GAgetPixel(10, 10), before[10 * WIDTH + 10] ^ 0xFF);  // a corner, inverted once
    EXPECT_EQ(GAgetPixel(30, 20), before[20 * WIDTH + 30] ^ 0xFF);
    EXPECT_EQ(GAgetPixel(20, 15), before[15 * WIDTH + 20]);
    GAcircle(500, 300, 40, -1, 0xFFFF);
    EXPECT_EQ(GAgetPixel(540, 300), before[300 * WIDTH + 540] ^ 0xFF);
    GAbox(30, 20, 10, 10, -1, 0xFFFF);
    GAcircle(500, 300, 40, -1, 0xFFFF);
    EXPECT_EQ(active_plane(), before);

    // The box's pattern runs on clockwise round the corners.
    GAclrScreen();
    GAbox(100, 100, 103, 102, 5, 0x5555);  // pixels 1, 3, 5, 7 ... of the walk: 0101 0101
    const int walk[10][2] = {{100, 100}, {101, 100}, {102, 100}, {103, 100}, {103, 101},
                             {103, 102}, {102, 102}, {101, 102}, {100, 102}, {100, 101}};
    for (int t = 0; t < 10; ++t) EXPECT_EQ(GAgetPixel(walk[t][0], walk[t][1]), t % 2 ? 5 : 0) << t;

    // The circle: the points of the midpoint walk, all eight ways.
    GAclrScreen();
    GAcircle(200, 200, 5, 3, 0xFFFF);
    const char* rows[] = {"00011111000", "00100000100", "01000000010", "10000000001", "10000000001",
                          "10000000001", "10000000001", "10000000001", "01000000010", "00100000100",
                          "00011111000"};
    for (int r = 0; r < 11; ++r) EXPECT_EQ(row_bits(195, 195 + r, 11), rows[r]) << r;
}

TEST_F(Board, TileSetsColourBitsByPlane) {
    uint8_t tile[64] = {};
    for (int r = 0; r < 8; ++r) {
        tile[0 * 8 + r] = 0xF0;  // colour bit 0 in the left half
        tile[1 * 8 + r] = 0xAA;  // bit 1 in every other column
    }
    tile[7 * 8 + 2] = 0xFF;  // bit 7 in row 2
    GAsetTile(tile);
    GAtiledBox(3, 5, 40, 30);
    for (int y = 5; y <= 30; ++y)
        for (int x = 3; x <= 40; ++x) {
            int want = ((x & 7) < 4 ? 1 : 0) | ((x & 1) == 0 ? 2 : 0) | ((y & 7) == 2 ? 128 : 0);
            ASSERT_EQ(GAgetPixel(x, y), want) << x << "," << y;
        }
    EXPECT_EQ(GAgetPixel(2, 5), 0);
    EXPECT_EQ(GAgetPixel(41, 30), 0);
    EXPECT_EQ(GAgetPixel(3, 31), 0);

    GAboxFill(50, 60, 40, 55, 200);  // corners in either order
    EXPECT_EQ(GAgetPixel(40, 55), 200);
    EXPECT_EQ(GAgetPixel(50, 60), 200);
    EXPECT_EQ(GAgetPixel(51, 60), 0);
}

TEST_F(Board, TriangleFillsInsideAndEdges) {
    GAtriangleFill(10, 10, 30, 10, 10, 30, 6);
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 50; ++x) {
            bool in = x >= 10 && y >= 10 && x + y <= 40;
            ASSERT_EQ(GAgetPixel(x, y), in ? 6 : 0) << x << "," << y;
        }
    // A thin one is unbroken, a flat one is its line, and each pixel is
    // written once.
    paint_noise(3);
    std::vector<uint8_t> before = active_plane();
    GAtriangleFill(100, 100, 400, 103, 100, 101, -1);
    GAtriangleFill(100, 200, 300, 200, 200, 200, -1);
    for (int x = 100; x <= 300; ++x) EXPECT_EQ(GAgetPixel(x, 200), before[200 * WIDTH + x] ^ 0xFF) << x;
    for (int x = 100; x <= 400; ++x) {
        int y = 100 + (2 * (x - 100) * 3 + 300) / 600;  // the long edge as GAline draws it
        EXPECT_EQ(GAgetPixel(x, y), before[y * WIDTH + x] ^ 0xFF) << x;
    }
    GAtriangleFill(100, 100, 400, 103, 100, 101, -1);
    GAtriangleFill(100, 200, 300, 200, 200, 200, -1);
    EXPECT_EQ(active_plane(), before);
}

TEST_F(Board, PaintFillsToTheBorder) {
    GAcircle(100, 100, 20, 9, 0xFFFF);
    GAboxFill(95, 95, 105, 105, 4);  // part of the region holds the fill colour already
    GAsetPixel(300, 300, 4);
    GApaint(100, 85, 9, 4);
    for (int y = 70; y <= 130; ++y) {
        int first = -1, last = -1;
        for (int x = 70; x <= 130; ++x)
            if (GAgetPixel(x, y) == 9) {
                if (first < 0) first = x;
                last = x;
            }
        for (int x = 70; x <= 130; ++x) {
            int c = GAgetPixel(x, y);
            if (c == 9) continue;
            ASSERT_EQ(c, first >= 0 && x > first && x < last ? 4 : 0) << x << "," << y;
        }
    }
    EXPECT_EQ(GAgetPixel(0, 0), 0);
    EXPECT_EQ(GAgetPixel(300, 300), 4);

    // A seed on the border paints nothing; the clip region bounds the fill.
    std::vector<uint8_t> before = active_plane();
    GApaint(120, 100, 9, 2);
    EXPECT_EQ(active_plane(), before);
    GAclipControl(0, 0, 99, 767, 1, 0);
    GApaint(500, 500, 9, 2);  // outside the region: nothing
    EXPECT_EQ(GAgetPixel(500, 500), 0);
    GApaint(50, 500, 9, 2);
    EXPECT_EQ(GAgetPixel(99, 500), 2);
    EXPECT_EQ(GAgetPixel(100, 500), 0);
    EXPECT_EQ(GAgetPixel(0, 0), 2);
}

TEST_F(Board, ImagesSaveRestoreAndCopy) {
    EXPECT_EQ(GAsaveImage(0, 0, 349, 199, 0, nullptr), 70000u);
    EXPECT_EQ(GAsaveImage(349, 199, 0, 0, 0, nullptr), 70000u);
    EXPECT_EQ(GAsaveImage(0, 0, 1023, 767, 0, nullptr), 786432u);
    EXPECT_EQ(GAsaveImage(INT_MIN, INT_MIN, INT_MAX, INT_MAX, 0, nullptr), 0u);  // no 32-bit size

    paint_noise(4);
    std::vector<uint8_t> before = active_plane();
    std::vector<uint8_t> img(GAsaveImage(1000, 10, 1029, 19, 0, nullptr));
    ASSERT_EQ(img.size(), 300u);
    GAsaveImage(1000, 10, 1029, 19, 0, img.data());
    EXPECT_EQ(img[0], before[10 * WIDTH + 1000]);
    EXPECT_EQ(img[29], 0);  // off the board: stored as 0
    GAclrScreen();
    GArestoreImage(1000, 10, 1029, 19, 0, img.data());
    for (int y = 0; y < HEIGHT; ++y)
        for (int x = 0; x < WIDTH; ++x) {
            bool in = x >= 1000 && y >= 10 && y <= 19;
            ASSERT_EQ(GAgetPixel(x, y), in ? before[y * WIDTH + x] : 0);
        }

    // Overlapping copies, towards each corner.
    const int moves[][2] = {{15, 12}, {3, 4}, {40, 8}, {8, 40}};
    for (const auto& m : moves) {
        paint_noise(5);
        before = active_plane();
        GAcopyImage(109, 59, 10, 10, m[0], m[1]);
        std::vector<uint8_t> after = active_plane();
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 150; ++x) {
                int sx = x - m[0] + 10, sy = y - m[1] + 10;
                bool in = sx >= 10 && sx <= 109 && sy >= 10 && sy <= 59;
                ASSERT_EQ(after[y * WIDTH + x], in ? before[sy * WIDTH + sx] : before[y * WIDTH + x]) << x << "," << y;
            }
    }
}

// Every operation with coordinates off the board, clipped to a region:
// nothing outside it changes.
TEST_F(Board, ClippingKeepsEverythingInside) {
    const GAclipRgn rgn = {100, 100, 199, 149};
    const int far[] = {INT_MIN, -100000, -1, 0, 150, 1023, 1024, 100000, INT_MAX};
    uint8_t tile[64];
    std::memset(tile, 0xFF, sizeof tile);
    GAsetTile(tile);
    std::vector<uint8_t> img(WIDTH * HEIGHT, 7);
    for (int pass = 0; pass < 2; ++pass) {
        paint_noise(6);
        std::vector<uint8_t> before = active_plane();
        if (pass == 0)
            GAsetClipRgn(&rgn);
        else
            GAclipControl(-50, 5000, 5000, -70, 1, 0);  // clamped to the board
        for (int a : far)
            for (int b : far) {
                GAline(a, b, b, a, 1, 0xFFFF);
                GAline(a, 120, b, 130, -1, 0xFFFF);
                GAropLine(b, a, 150, 120, 3, 0xFFFF, 0, 6, 6);
                GAbox(a, b, 150, 120, 2, 0xFFFF);
                GAboxFill(a, b, 160, 125, 4);
                GAtiledBox(b, a, 140, 110);
                GAtriangleFill(a, b, 150, 125, b, a, 5);
                GAputStr(a, b, "Clip\x85", 6, 8, 0);
                GAputStr(a, 120, "Clip\x85", 6, -1, 0);
                GAsetPixel(a, b, 9);
                if (a > -200000 && a < 200000 && b > -200000 && b < 200000) {
                    GAcircle(a, b, 100000, 10, 0xFFFF);
                    GAcircle(150, 125, (b < 0 ? -b : b), -1, 0xFFFF);
                    GArestoreImage(a, b, a + 99, b + 99, 0, img.data());
                    GAcopyImage(a, b, a + 50, b + 50, b, a);
                }
            }
        GApaint(150, 125, 300, 11);
        std::vector<uint8_t> after = active_plane();
        GAclipRgn r;
        GAgetClipRgn(&r);
        if (pass == 1) {
            EXPECT_EQ(r.left, 0);
            EXPECT_EQ(r.top, 0);
            EXPECT_EQ(r.right, 1023);
            EXPECT_EQ(r.bottom, 767);
            continue;  // the whole board: nothing outside to look at, but nothing written beyond it
        }
        int changed = 0;
        for (int y = 0; y < HEIGHT; ++y)
            for (int x = 0; x < WIDTH; ++x) {
                bool in = x >= 100 && x <= 199 && y >= 100 && y <= 149;
                if (!in) {
                    ASSERT_EQ(after[y * WIDTH + x], before[y * WIDTH + x]) << x << "," << y;
                }
                changed += after[y * WIDTH + x] != before[y * WIDTH + x];
            }
        EXPECT_GT(changed, 1000);
    }
    GAclipControl(-1, 0, 0, 0, 1, 0);
    GAclipRgn r;
    GAgetClipRgn(&r);
    EXPECT_EQ(r.right, 1023);
    EXPECT_EQ(GAgetPixel(-1, 0), 0);
    EXPECT_EQ(GAgetPixel(1024, 0), 0);
    EXPECT_EQ(GAgetPixel(0, 768), 0);
}

TEST_F(Board, TextInCellsOfTheBoardFont) {
    GAboxFill(0, 0, 100, 40, 3);
    GAputStr(8, 4, "A\x90 ", 15, 1, 0);
    for (int cell = 0; cell < 3; ++cell) {
        const uint8_t* g = pc98::glyph(uint8_t("A\x90 "[cell]));
        for (int r = 0; r < 16; ++r)
            for (int c = 0; c < 8; ++c)
                ASSERT_EQ(GAgetPixel(8 + cell * 8 + c, 4 + r), g[r] & (0x80 >> c) ? 15 : 1) << cell;
    }
    EXPECT_EQ(GAgetPixel(7, 4), 3);
    EXPECT_EQ(GAgetPixel(32, 4), 3);
    EXPECT_EQ(GAgetPixel(8, 20), 3);
    // No background: only the glyph's pixels change.
    GAputStr(40, 20, "W", 12, -1, 0);
    const uint8_t* w = pc98::glyph('W');
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 8; ++c) ASSERT_EQ(GAgetPixel(40 + c, 20 + r), w[r] & (0x80 >> c) ? 12 : 3);
    // Printable glyphs are not blank; high bytes differ from each other.
    for (int ch = 0x21; ch <= 0xFC; ++ch) {
        if (ch >= 0x7F && ch < 0x80) continue;
        int n = 0;
        for (int r = 0; r < 16; ++r) n += pc98::glyph(uint8_t(ch))[r] != 0;
        EXPECT_GT(n, 0) << ch;
    }
    EXPECT_NE(std::memcmp(pc98::glyph(0x81), pc98::glyph(0x82), 16), 0);
}

TEST_F(Board, CursorAndInputLineAreSeenButNotDrawn) {
    paint_noise(7);
    std::vector<uint8_t> picture = active_plane();
    uint8_t and_mask[128], xor_mask[128] = {};
    std::memset(and_mask, 0xFF, sizeof and_mask);
    xor_mask[0] = 0x80;        // the top-left pixel inverted
    and_mask[4 * 31 + 3] = 0;  // the bottom-right one cleared
    GAsetCursor(and_mask, xor_mask);
    uint32_t gen = pc98::board().generation;
    GAdrawCursor(1000, 500);
    EXPECT_NE(pc98::board().generation, gen);
    std::vector<uint8_t> s = seen();
    EXPECT_EQ(s[500 * WIDTH + 1000], picture[500 * WIDTH + 1000] ^ 0xFF);
    EXPECT_EQ(s[500 * WIDTH + 1001], picture[500 * WIDTH + 1001]);
    EXPECT_EQ(active_plane(), picture);
    GAdrawCursor(1024, 767);  // the driver's range reaches x = 1024: nothing to lay over
    GAdrawCursor(-31, -31);
    s = seen();
    EXPECT_EQ(s[0], 0);  // the cursor's bottom-right pixel, cleared
    EXPECT_EQ(s[1], picture[1]);
    GAeraseCursor();
    EXPECT_EQ(seen(), picture);

    const uint8_t colours[8] = {0, 9, 12, 13, 10, 11, 14, 15};
    GAfepSet(752, colours);
    s = seen();
    const uint8_t* a = pc98::glyph('A');
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < WIDTH; ++c)
            ASSERT_EQ(s[(752 + r) * WIDTH + c], c < 8 && (a[r] & (0x80 >> c)) ? 15 : 0);
    EXPECT_EQ(s[751 * WIDTH], picture[751 * WIDTH]);
    GAfepReset();
    EXPECT_EQ(seen(), picture);
    EXPECT_EQ(active_plane(), picture);

    GAcrtSel(0);  // the machine's own display
    EXPECT_EQ(seen(), std::vector<uint8_t>(WIDTH * HEIGHT, 0));
}

TEST_F(Board, PlanesShownAndDrawn) {
    GAsetActivePlane(1);
    GAboxFill(0, 0, 9, 9, 5);
    EXPECT_EQ(GAgetPixel(0, 0), 5);
    EXPECT_EQ(seen()[0], 0);  // plane 0 is shown
    GAsetVisualPlane(1);
    EXPECT_EQ(GAgetVisualPlane(), 1);
    EXPECT_EQ(seen()[0], 5);
    GAsetActivePlane(0);
    EXPECT_EQ(GAgetPixel(0, 0), 0);
    GAsetActivePlane(7);  // no such plane: unchanged
    EXPECT_EQ(GAgetActivePlane(), 0);
}

TEST_F(Board, DrawingRegistersSavedAndRestored) {
    uint8_t tile[64] = {};
    tile[3] = 0x81;
    GAsetTile(tile);
    GAclipControl(10, 20, 30, 40, 1, 0);
    GAsetActivePlane(1);
    GAhwRegister saved;
    GAsaveHwRegister(&saved);

    uint8_t other[64];
    std::memset(other, 0xFF, sizeof other);
    GAsetTile(other);
    GAclipControl(-1, 0, 0, 0, 1, 0);
    GAsetActivePlane(0);
    GAhwRegister never = {};
    GArestoreHwRegister(&never);  // never saved: no effect
    EXPECT_EQ(GAgetActivePlane(), 0);

    GArestoreHwRegister(&saved);
    EXPECT_EQ(GAgetActivePlane(), 1);
    GAclipRgn r;
    GAgetClipRgn(&r);
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.top, 20);
    EXPECT_EQ(r.right, 30);
    EXPECT_EQ(r.bottom, 40);
    GAtiledBox(0, 0, 100, 100);  // the saved tile, clipped to the saved region
    EXPECT_EQ(GAgetPixel(16, 19), 0);
    EXPECT_EQ(GAgetPixel(16, 27), 1);  // row 3, column 0 of the tile
    EXPECT_EQ(GAgetPixel(23, 27), 1);
    EXPECT_EQ(GAgetPixel(17, 27), 0);
    EXPECT_EQ(GAgetPixel(31, 27), 0);
}

// A snapshot is what a person sees: the visual plane with the cursor laid
// over it, in the board's palette.
TEST_F(Board, SnapshotShowsTheCursorOverThePicture) {
    const uint8_t rgb[3] = {10, 20, 30};
    GAsetPalette(rgb, 5);
    GAboxFill(0, 0, 1023, 767, 5);
    uint8_t and_mask[128], xor_mask[128] = {};
    std::memset(and_mask, 0xFF, sizeof and_mask);
    xor_mask[4 * 2] = 0xC0;  // row 2: two pixels inverted
    GAsetCursor(and_mask, xor_mask);
    GAdrawCursor(1000, 700);
    std::string file = testing::TempDir() + "ga_snapshot.png";
    front::Machine m = pc98::front_machine();
    ASSERT_TRUE(front::write_png(file, m));
    IndexedPng png;
    ASSERT_TRUE(read_indexed_png(file, &png));
    std::remove(file.c_str());
    ASSERT_EQ(png.width, 1024);
    ASSERT_EQ(png.height, 768);
    ASSERT_TRUE(png.indexed);
    EXPECT_EQ(png.palette[5].red, 10);
    EXPECT_EQ(png.palette[5].blue, 30);
    EXPECT_EQ(png.palette[250].red, 250);  // the grey ramp GAinit loads
    EXPECT_EQ(png.at(1000, 702), 250);
    EXPECT_EQ(png.at(1001, 702), 250);
    EXPECT_EQ(png.at(1002, 702), 5);
    EXPECT_EQ(png.at(1000, 701), 5);
    EXPECT_EQ(GAgetPixel(1000, 702), 5);
}
