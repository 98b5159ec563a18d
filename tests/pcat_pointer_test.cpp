// The INT 33h driver's pointer on the PC/AT: drawn into the picture, taken
// off and put back a row at a time, and left alone when nothing under it
// changed. Every picture here is compared with one drawn the plain way:
// each pixel under the arrow's mask inverted, the rest as it was.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "machine/dos/dos.h"
#include "machine/pcat/pcat.h"

namespace {

using pcat::HEIGHT;
using pcat::WIDTH;

// The arrow a reset installs: screen mask all ones, these pixels inverted.
constexpr uint16_t ARROW[16] = {0x8000, 0xC000, 0xA000, 0x9000, 0x8800, 0x8400, 0x8200, 0x8100,
                                0x8080, 0x87C0, 0x9400, 0xAA00, 0xC500, 0x8500, 0x0280, 0x0300};

std::vector<uint8_t> Screen() {
    const pcat::Picture& p = pcat::picture();
    return std::vector<uint8_t>(p.px, p.px + WIDTH * HEIGHT);
}

// `under` with the arrow drawn at (x, y) the plain way.
std::vector<uint8_t> WithArrow(std::vector<uint8_t> under, int x, int y) {
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 16; ++c)
            if (pcat::Picture::inside(x + c, y + r) && ARROW[r] & (0x8000 >> c))
                under[size_t((y + r) * WIDTH + x + c)] ^= 15;
    return under;
}

void Int33(uint16_t ax, uint16_t cx = 0, uint16_t dx = 0) {
    dos::REGS r;
    r.ax = ax;
    r.cx = cx;
    r.dx = dx;
    dos::SREGS s;
    dos::int86x(0x33, &r, &r, &s);
}

void Show() { Int33(1); }
void Hide() { Int33(2); }

struct Pointer : testing::Test {
    void SetUp() override {
        dos::set_host(nullptr);
        pcat::reset(pcat::MouseDriver::ms);
        std::mt19937 rng(5);
        for (uint8_t& px : pcat::picture().px) px = uint8_t(rng() & 15);
        pcat::picture().touch();
    }
};

TEST_F(Pointer, HideAndShowWithNothingBetweenLeaveThePictureAndItsGeneration) {
    const std::vector<uint8_t> bare = Screen();
    for (auto [x, y] : {std::pair{100, 100}, std::pair{WIDTH - 5, HEIGHT - 3}, std::pair{0, 0}}) {
        mousedrv::mouse_move_to(x, y);
        Show();
        const std::vector<uint8_t> shown = Screen();
        ASSERT_EQ(shown, WithArrow(bare, x, y)) << x << "," << y;
        const uint32_t gen = pcat::picture().generation;
        for (int i = 0; i < 3; ++i) {
            Hide();
            EXPECT_EQ(Screen(), bare) << "hidden at " << x << "," << y;
            const uint32_t hidden = pcat::picture().generation;
            EXPECT_NE(hidden, gen) << "a window showing the pointer must take it off";
            Show();
            EXPECT_EQ(Screen(), shown) << "shown again at " << x << "," << y;
            EXPECT_EQ(pcat::picture().generation, gen) << "the same picture as before the hide";
        }
        Hide();
    }
}

TEST_F(Pointer, ShowAfterDrawingUnderThePointerDrawsItAfresh) {
    const int x = 200, y = 150;
    mousedrv::mouse_move_to(x, y);
    Show();
    const uint32_t shown_gen = pcat::picture().generation;
    Hide();
    const uint32_t hidden_gen = pcat::picture().generation;
    struct Case {
        const char* what;
        bool bump;  // the write changes the generation, as every BGI operation does
    } cases[] = {{"drawn through the picture", true}, {"poked into memory", false}};
    for (const Case& c : cases) {
        pcat::Picture& p = pcat::picture();
        p.px[(y + 1) * WIDTH + x] ^= 9;  // under an arrow pixel
        p.px[(y + 1) * WIDTH + x + 5] ^= 9;  // under a kept one
        if (c.bump) p.touch();
        const std::vector<uint8_t> bare = Screen();
        Show();
        EXPECT_EQ(Screen(), WithArrow(bare, x, y)) << c.what;
        const uint32_t gen = p.generation;
        if (c.bump) {
            EXPECT_NE(gen, shown_gen) << c.what;
            EXPECT_NE(gen, hidden_gen) << c.what << ": a new picture gets a new generation";
        }
        Hide();
        EXPECT_EQ(Screen(), bare) << c.what;
    }
}

TEST_F(Pointer, DrawingOverTheShownPointerIsTakenOffWithIt) {
    // What is drawn over the pointer while it shows goes when it is hidden
    // (the driver puts back what it saved), and showing it again draws it
    // afresh, never the picture as it was before the hide.
    const int x = 120, y = 90;
    mousedrv::mouse_move_to(x, y);
    const std::vector<uint8_t> bare = Screen();
    Show();
    for (int c = 0; c < 16; ++c) pcat::picture().set(x + c, y + 2, 12);
    Hide();
    EXPECT_EQ(Screen(), bare);
    Show();
    EXPECT_EQ(Screen(), WithArrow(bare, x, y));
    Hide();
    EXPECT_EQ(Screen(), bare);
}

TEST_F(Pointer, MovingTakesItOffTheOldPlaceAndDrawsItAtTheNew) {
    const std::vector<uint8_t> bare = Screen();
    mousedrv::mouse_move_to(300, 200);
    Show();
    const int path[][2] = {{303, 201}, {320, 240}, {WIDTH - 1, HEIGHT - 1}, {WIDTH - 9, 3}, {0, HEIGHT - 7}, {310, 210}};
    for (const auto& to : path) {
        mousedrv::mouse_move_to(to[0], to[1]);
        ASSERT_EQ(Screen(), WithArrow(bare, to[0], to[1])) << to[0] << "," << to[1];
    }
    Hide();
    EXPECT_EQ(Screen(), bare);
}

TEST_F(Pointer, EveryNewPictureGetsAGenerationNeverSeenBefore) {
    // A window that last showed a generation must repaint at any other one:
    // values handed back by a show stand for the same picture, and a write
    // after that never reuses the value of the hidden picture.
    mousedrv::mouse_move_to(50, 50);
    Show();
    const uint32_t shown = pcat::picture().generation;
    Hide();
    const uint32_t hidden = pcat::picture().generation;
    Show();
    ASSERT_EQ(pcat::picture().generation, shown);
    pcat::picture().set(400, 400, 3);  // far from the pointer
    EXPECT_NE(pcat::picture().generation, hidden);
    EXPECT_NE(pcat::picture().generation, shown);
}

}  // namespace
