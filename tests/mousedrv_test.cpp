// The INT 33h driver as the program reaches it, on each machine: the PC/AT's,
// which draws its pointer into the picture, and the PC-9801's, which draws
// none.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine/dos/dos.h"
#include "machine/front/front.h"
#include "machine/mouse/mousedrv.h"
#include "machine/pc98/pc98.h"
#include "machine/pcat/pcat.h"
#include "tests/support/int33.h"

namespace {

using mousedrv::MouseDriver;

// The pointer's position as the driver keeps it.
struct At {
    int x, y;
};
At at() {
    At a;
    mousedrv::mouse_position(&a.x, &a.y);
    return a;
}

// The movement handler as a program installs it, and what it was called with.
struct Call {
    uint16_t ax, bx, cx, dx;
};
std::vector<Call> calls;
// What the handler itself does with the mouse: an interrupt is not entered
// again from its own handler.
enum class Inside { nothing, move_by, move_to, set_position, press };
Inside inside = Inside::nothing;
void handler(dos::REGS& r, dos::SREGS&) {
    calls.push_back({r.ax, r.bx, r.cx, r.dx});
    switch (inside) {
    case Inside::nothing: break;
    case Inside::move_by: mousedrv::mouse_move_by(80, 0); break;
    case Inside::move_to: mousedrv::mouse_move_to(r.cx + 10, r.dx); break;
    case Inside::set_position: int33(4, 0, uint16_t(r.cx + 10), r.dx); break;
    case Inside::press: mousedrv::mouse_button(0, !(r.ax & 2)); break;
    }
}

void install_handler(uint16_t mask) {
    dos::SREGS s;
    s.es = dos::far_code_segment(handler);
    int33(0x0C, 0, mask, 0, &s);
}

struct Machine {
    const char* name;
    void (*reset)(MouseDriver d);
    front::Machine (*front)();
    int width, height;
};
void PrintTo(const Machine& m, std::ostream* os) { *os << m.name; }

const Machine MACHINES[] = {
    {"ocrat", [](MouseDriver d) { pcat::reset(d); }, pcat::front_machine, 640, 480},
    {"ocr98", [](MouseDriver d) { pc98::reset(d); }, pc98::front_machine, 1024, 768},
};

struct Driver : testing::TestWithParam<Machine> {
    void SetUp() override {
        dos::set_host(nullptr);
        GetParam().reset(MouseDriver::ms);
        calls.clear();
        inside = Inside::nothing;
    }
    int cx() const { return GetParam().width / 2; }
    int cy() const { return GetParam().height / 2; }
    std::vector<uint8_t> screen() const {
        std::vector<uint8_t> s(size_t(GetParam().width) * size_t(GetParam().height));
        GetParam().front().screen(s.data());
        return s;
    }
};

INSTANTIATE_TEST_SUITE_P(Machines, Driver, testing::ValuesIn(MACHINES),
                         [](const testing::TestParamInfo<Machine>& i) { return std::string(i.param.name); });

}  // namespace

TEST(DriverNamed, TheSettingOrTheMachinesOwn) {
    struct Case {
        const char* name;
        MouseDriver fallback;
        bool known;
        MouseDriver d;
    } cases[] = {
        {nullptr, MouseDriver::ms, true, MouseDriver::ms},   {nullptr, MouseDriver::nec, true, MouseDriver::nec},
        {"", MouseDriver::nec, true, MouseDriver::nec},      {"ms", MouseDriver::nec, true, MouseDriver::ms},
        {"nec", MouseDriver::ms, true, MouseDriver::nec},    {"none", MouseDriver::ms, true, MouseDriver::none},
        {"serial", MouseDriver::ms, false, MouseDriver::ms}, {"MS", MouseDriver::nec, false, MouseDriver::ms},
    };
    for (const Case& c : cases) {
        MouseDriver d = MouseDriver::ms;
        EXPECT_EQ(mousedrv::mouse_driver_named(c.name, c.fallback, &d), c.known) << (c.name ? c.name : "(unset)");
        EXPECT_EQ(d, c.d) << (c.name ? c.name : "(unset)");
    }
    EXPECT_EQ(pcat::DEFAULT_MOUSE, MouseDriver::ms);
    EXPECT_EQ(pc98::DEFAULT_MOUSE, MouseDriver::nec);
}

TEST_P(Driver, NoDriverLeavesTheVectorEmpty) {
    GetParam().reset(MouseDriver::none);
    EXPECT_EQ(dos::getvect(0x33), nullptr);
    EXPECT_EQ(mousedrv::mouse_driver(), MouseDriver::none);
    GetParam().reset(MouseDriver::nec);
    EXPECT_NE(dos::getvect(0x33), nullptr);
}

TEST_P(Driver, DialectsReportButtonsTheirOwnWay) {
    struct Case {
        MouseDriver d;
        bool left, right;
        uint16_t ax, bx;
    } cases[] = {
        {MouseDriver::nec, true, false, 0xFFFF, 0}, {MouseDriver::nec, false, true, 0, 0xFFFF},
        {MouseDriver::nec, false, false, 0, 0},     {MouseDriver::ms, true, false, 3, 1},
        {MouseDriver::ms, false, true, 3, 2},       {MouseDriver::ms, true, true, 3, 3},
        {MouseDriver::ms, false, false, 3, 0},
    };
    for (const Case& c : cases) {
        GetParam().reset(c.d);
        dos::REGS r = int33(0);
        EXPECT_EQ(r.ax, 0xFFFF);
        EXPECT_EQ(r.bx, 2);
        r = int33(3);
        EXPECT_EQ(r.cx, cx());
        EXPECT_EQ(r.dx, cy());
        mousedrv::mouse_button(0, c.left);
        mousedrv::mouse_button(1, c.right);
        mousedrv::mouse_move_to(100, 200);
        r = int33(3);
        EXPECT_EQ(r.ax, c.ax);
        EXPECT_EQ(r.bx, c.bx);
        EXPECT_EQ(r.cx, 100);
        EXPECT_EQ(r.dx, 200);
    }
}

TEST_P(Driver, ResetPutsThePointerBackAndForgetsTheProgramsSettings) {
    install_handler(1);
    int33(0x0F, 0, 32, 32);
    int33(7, 0, 10, 20);
    mousedrv::mouse_move_to(10, 10);
    mousedrv::mouse_button(0, true);
    EXPECT_EQ(int33(0).ax, 0xFFFF);
    EXPECT_EQ(at().x, cx());
    EXPECT_EQ(at().y, cy());
    EXPECT_EQ(mousedrv::mouse_rate_x(), 8);
    EXPECT_EQ(int33(5, 0).bx, 0);
    // The hand still holds the button; the handler is gone.
    EXPECT_EQ(int33(3).bx, 1);
    calls.clear();
    mousedrv::mouse_move_to(GetParam().width - 1, 0);
    EXPECT_EQ(at().x, GetParam().width - 1);
    EXPECT_TRUE(calls.empty());
}

TEST_P(Driver, MickeysBecomePixelsAtTheRateWithRemainderKept) {
    int33(0x0F, 0, 16, 4);  // 16 mickeys per 8 pixels across, 4 down
    mousedrv::mouse_move_by(10, 1);
    EXPECT_EQ(at().x, cx() + 5);
    EXPECT_EQ(at().y, cy() + 2);
    mousedrv::mouse_move_by(1, 0);
    mousedrv::mouse_move_by(1, 0);  // two mickeys at 16 a 8 pixels: one pixel, nothing lost
    EXPECT_EQ(at().x, cx() + 6);
    mousedrv::mouse_move_by(-3, 0);  // 1.5 pixels: one now, the half kept
    EXPECT_EQ(at().x, cx() + 5);
    mousedrv::mouse_move_by(-1, 0);
    EXPECT_EQ(at().x, cx() + 4);
    EXPECT_EQ(mousedrv::mouse_rate_x(), 16);
    EXPECT_EQ(mousedrv::mouse_rate_y(), 4);
    int33(0x0F, 0, 0, 0);  // nonsense rate: kept at 1
    EXPECT_EQ(mousedrv::mouse_rate_x(), 1);
}

TEST_P(Driver, RangesAndSetPositionClamp) {
    int33(7, 0, 300, 100);
    int33(8, 0, 10, 20);
    EXPECT_EQ(at().x, 300);
    EXPECT_EQ(at().y, 20);
    int33(4, 0, uint16_t(-5), 1000);
    EXPECT_EQ(at().x, 100);
    EXPECT_EQ(at().y, 20);
    int33(0x10, 0, 0, 5);  // the NEC function means nothing to this driver
    mousedrv::mouse_move_to(50, 15);
    EXPECT_EQ(at().x, 100);
}

TEST_P(Driver, PressCountSinceLastCall) {
    mousedrv::mouse_move_to(30, 40);
    for (int i = 0; i < 3; ++i) {
        mousedrv::mouse_button(0, true);
        mousedrv::mouse_button(0, false);
    }
    mousedrv::mouse_button(0, false);
    mousedrv::mouse_button(1, true);
    dos::REGS r = int33(5, 0);
    EXPECT_EQ(r.ax, 2);  // the buttons now
    EXPECT_EQ(r.bx, 3);
    EXPECT_EQ(r.cx, 30);  // where the last press was
    EXPECT_EQ(r.dx, 40);
    EXPECT_EQ(int33(5, 0).bx, 0);
    EXPECT_EQ(int33(5, 1).bx, 1);
}

// Only buttons 0 and 1 exist: any other number presses nothing, counts
// nothing and calls no handler.
TEST_P(Driver, AButtonThatIsNotThereIsNoButton) {
    install_handler(0x7F);
    for (int button : {-1, 2, 3, 1000, -32768}) {
        mousedrv::mouse_button(button, true);
        EXPECT_EQ(int33(3).bx, 0) << button;
        EXPECT_EQ(int33(5, 0).bx, 0) << button;
        EXPECT_EQ(int33(5, 1).bx, 0) << button;
        mousedrv::mouse_button(button, false);
    }
    EXPECT_TRUE(calls.empty());
    mousedrv::mouse_button(1, true);
    EXPECT_EQ(int33(3).bx, 2);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].ax, 8);  // right pressed
}

TEST_P(Driver, HandlerCalledOnEveryMovementUntilRemoved) {
    install_handler(1);
    mousedrv::mouse_move_to(300, 200);
    mousedrv::mouse_button(0, true);  // not a movement: mask 1 does not ask for it
    mousedrv::mouse_move_by(8, -8);
    mousedrv::mouse_move_to(308, 192);  // no movement: no call
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].cx, 300);
    EXPECT_EQ(calls[0].dx, 200);
    EXPECT_EQ(calls[0].ax, 1);
    EXPECT_EQ(calls[0].bx, 0);
    EXPECT_EQ(calls[1].cx, 308);
    EXPECT_EQ(calls[1].dx, 192);
    EXPECT_EQ(calls[1].bx, 1);
    // The program's own move (function 4) is a movement too: on the PC-9801
    // the handler takes the board's cursor there.
    int33(4, 0, 50, 60);
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[2].cx, 50);
    EXPECT_EQ(calls[2].dx, 60);
    calls.pop_back();

    install_handler(0);
    mousedrv::mouse_move_to(10, 10);
    EXPECT_EQ(calls.size(), 2u);
    // Through the front end, as the window or a replay moves it.
    install_handler(1);
    front::Machine m = GetParam().front();
    m.mouse_to(20, 30);
    m.mouse_by(8, 8);
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[2].cx, 20);
    EXPECT_EQ(calls[3].dx, 38);
}

// A handler that moves the mouse, or presses a button, from inside the
// driver's report is not called again for what it did itself, and the driver
// (with the pointer it draws) ends where that left it.
TEST_P(Driver, HandlerIsNotEnteredAgainFromInside) {
    struct Case {
        Inside what;
        uint16_t mask;
        int x;  // after a movement to (400, 192)
        uint16_t buttons;
    } cases[] = {
        {Inside::move_by, 1, 480, 0},
        {Inside::move_to, 1, 410, 0},
        {Inside::set_position, 1, 410, 0},
        {Inside::press, 1 | 2 | 4, 400, 1},
    };
    for (const Case& c : cases) {
        GetParam().reset(MouseDriver::ms);
        const std::vector<uint8_t> before = screen();
        int33(1);  // shown: on the PC/AT the driver draws it at every step
        calls.clear();
        install_handler(c.mask);
        inside = c.what;
        mousedrv::mouse_move_to(400, 192);
        inside = Inside::nothing;
        ASSERT_EQ(calls.size(), 1u) << int(c.what);
        EXPECT_EQ(calls[0].cx, 400);
        EXPECT_EQ(at().x, c.x) << int(c.what);
        EXPECT_EQ(int33(3).bx, c.buttons) << int(c.what);
        // The next movement is reported again.
        mousedrv::mouse_move_to(10, 10);
        EXPECT_EQ(calls.size(), 2u) << int(c.what);
        int33(2);
        EXPECT_EQ(screen(), before) << int(c.what);
    }
}
