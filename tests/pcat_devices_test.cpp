// The PC/AT's BIOS keyboard and INT 33h driver, as the program reaches them.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "machine/dos/dos.h"
#include "machine/pcat/pcat.h"
#include "tests/support/int33.h"

namespace {

using pcat::HEIGHT;
using pcat::WIDTH;

// Returns a copy, one byte a pixel and row after row, so a picture kept from before stays as it
// was while the pointer is drawn.
std::vector<uint8_t> screen() {
    const pcat::Picture& p = pcat::picture();
    return std::vector<uint8_t>(p.px, p.px + WIDTH * HEIGHT);
}

// The fixed seed gives the same noise on every run, and the mask keeps colours within 0 to 15. On
// noise, a background put back in the wrong place shows up.
void paint_noise(unsigned seed) {
    std::mt19937 rng(seed);
    pcat::Picture& p = pcat::picture();
    for (int y = 0; y < HEIGHT; ++y)
        for (int x = 0; x < WIDTH; ++x) p.set(x, y, uint8_t(rng() & 15));
}

struct Mouse : testing::Test {
    void SetUp() override {
        dos::set_host(nullptr);
        pcat::reset(pcat::MouseDriver::ms);
    }
};

// The length is taken from the first picture, so the second must be at least as long.
int count_differences(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    int n = 0;
    for (std::size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
    return n;
}

}  // namespace

// ---- keyboard ------------------------------------------------------------------

TEST(Keyboard, NamesGiveRealBiosWords) {
    // The high byte is the scan code and the low byte the character: "a" is 1Eh with 61h, and
    // Ctrl-A keeps 1Eh with 01h. Zero means that the name gives no word, which holds for near
    // misses such as "F01" and "Ctrl-a", and for Ctrl-C, which raises the break instead.
    struct Case {
        const char* name;
        uint16_t word;
    } cases[] = {
        {"F1", 0x3B00},  {"F5", 0x3F00},    {"F10", 0x4400},   {"S-F1", 0x5400},    {"S-F10", 0x5D00},
        {"Up", 0x4800},  {"Down", 0x5000},  {"Left", 0x4B00},  {"Right", 0x4D00},   {"Home", 0x4700},
        {"End", 0x4F00}, {"PgUp", 0x4900},  {"PgDn", 0x5100},  {"Ins", 0x5200},     {"Del", 0x5300},
        {"Enter", 0x1C0D}, {"Esc", 0x011B}, {"Backspace", 0x0E08}, {"Tab", 0x0F09}, {"Space", 0x3920},
        {"F11", 0x8500}, {"a", 0x1E61},     {"A", 0x1E41},     {"1", 0x0231},       {"~", 0x297E},
        {"F0", 0},       {"F11x", 0},       {"S-Up", 0},       {"ab", 0},           {"", 0},
        {"Ctrl-C", 0},   {"F01", 0},        {"Ctrl-A", 0x1E01}, {"Ctrl-Z", 0x2C1A}, {"Ctrl-a", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(pcat::key_word(c.name), c.word) << c.name;
    EXPECT_TRUE(pcat::key_known("Ctrl-Break"));
    EXPECT_FALSE(pcat::key_known("Alt-X"));
}

TEST(Keyboard, BufferHoldsFifteenKeysInOrder) {
    pcat::reset();
    // key_push reports a full buffer by returning false, whereas key_named only tells whether the
    // name is known. Reading back exactly the first fifteen shows that neither 'z' got in.
    for (int i = 0; i < 15; ++i) EXPECT_TRUE(pcat::key_push(uint16_t('a' + i)));
    EXPECT_FALSE(pcat::key_push('z'));
    EXPECT_TRUE(pcat::key_named("z"));  // typed into a full buffer: a beep, and the key is lost
    for (int i = 0; i < 15; ++i) EXPECT_EQ(dos::getch(), 'a' + i);
    EXPECT_EQ(dos::kbhit(), 0);
}

TEST(Keyboard, CtrlCRaisesTheBreakAndQueuesNothing) {
    pcat::reset();
    EXPECT_TRUE(pcat::key_named("Ctrl-C"));
    EXPECT_TRUE(dos::break_pending());
    EXPECT_FALSE(pcat::keyboard_console()->ready());
    // kbhit takes the pending break and ends the process with code 1. If it returned, _Exit(0)
    // would give the wrong code and the test would fail.
    EXPECT_EXIT(
        {
            dos::kbhit();
            std::_Exit(0);
        },
        testing::ExitedWithCode(1), "");
    // Taken here only in the child; clear it for the tests that follow.
    static bool seen;
    // The handler is a plain function pointer, so its lambda can capture nothing and the flag has
    // to be static.
    seen = false;
    dos::signal(dos::SIGINT_, [](int) { seen = true; });
    dos::kbhit();
    EXPECT_TRUE(seen);
    dos::signal(dos::SIGINT_, nullptr);
    EXPECT_FALSE(pcat::key_named("NoSuchKey"));
}

// ---- mouse ----------------------------------------------------------------------

TEST_F(Mouse, ResetAnswersAndHides) {
    // Position and speed are first moved away from their defaults, so that the reset has something
    // to undo.
    mousedrv::mouse_move_to(10, 10);
    int33(0x0F, 0, 32, 32);
    dos::REGS r = int33(0);
    EXPECT_EQ(r.ax, 0xFFFF);
    EXPECT_EQ(r.bx, 2);
    EXPECT_EQ(pcat::mouse_hide_count(), -1);
    int x, y;
    mousedrv::mouse_position(&x, &y);
    EXPECT_EQ(x, 320);
    EXPECT_EQ(y, 240);
    EXPECT_EQ(mousedrv::mouse_rate_x(), 8);
}

// The count starts at -1. A show brings it to 0 and a second leaves it there; two hides give -2,
// and one show then gives -1, still hidden.
TEST_F(Mouse, HideCounterNestsAndNeverGoesAboveZero) {
    int33(1);
    EXPECT_EQ(pcat::mouse_hide_count(), 0);
    int33(1);
    EXPECT_EQ(pcat::mouse_hide_count(), 0);
    int33(2);
    int33(2);
    int33(1);
    EXPECT_EQ(pcat::mouse_hide_count(), -1);
}

TEST_F(Mouse, PointerInvertsThePictureUnderTheArrow) {
    paint_noise(3);
    std::vector<uint8_t> before = screen();
    int33(4, 0, 100, 50);
    int33(1);
    const pcat::Picture& p = pcat::picture();
    // Default arrow: its top-left pixel is inverted, the pixel to its right kept.
    EXPECT_EQ(p.get(100, 50), before[50 * WIDTH + 100] ^ 15);
    EXPECT_EQ(p.get(101, 50), before[50 * WIDTH + 101]);
    EXPECT_EQ(p.get(101, 51), before[51 * WIDTH + 101] ^ 15);
    // Inverting always changes a pixel, since no colour equals itself XOR 15, so the number of
    // differences is the number of 1 bits.
    EXPECT_EQ(count_differences(screen(), before), 41);  // the arrow's 1 bits
}

TEST_F(Mouse, ShownHiddenShownAndMovedLeavesTheDrawingExactlyAsItWas) {
    paint_noise(7);
    std::vector<uint8_t> drawing = screen();
    int33(1);
    EXPECT_NE(screen(), drawing);
    int33(2);
    EXPECT_EQ(screen(), drawing);
    int33(1);
    // The steps add up to 1480 right and 920 up, far past the top right corner, so the arrow is
    // partly cut off and only its visible part can be saved and put back.
    for (int i = 0; i < 40; ++i) mousedrv::mouse_move_by(37, -23);  // into the corner and along the edge
    mousedrv::mouse_move_to(639, 479);
    // Nine pixels back overlaps the old place, so the old background must return before the new
    // one is saved.
    mousedrv::mouse_move_to(630, 470);
    int33(2);
    EXPECT_EQ(screen(), drawing);
}

TEST_F(Mouse, MasksAndHotSpotFromFunction9) {
    static uint16_t masks[32];
    for (int i = 0; i < 16; ++i) {
        masks[i] = 0x0000;       // screen mask clears everything
        masks[16 + i] = 0x8000;  // and the first column is set to 15
    }
    paint_noise(9);
    dos::SREGS s;
    s.es = dos::far_segment(masks);
    // The hot spot (2, 3) is taken off the position: at (200, 100) the shape's top left pixel
    // falls on (198, 97) and its last on (213, 112).
    int33(9, 2, 3, 0, &s);
    int33(4, 0, 200, 100);
    int33(1);
    const pcat::Picture& p = pcat::picture();
    EXPECT_EQ(p.get(198, 97), 15);
    EXPECT_EQ(p.get(199, 97), 0);
    EXPECT_EQ(p.get(213, 112), 0);
}

