// ocr98's platform modules over the PC-9801: graphics start and end, the
// GA modes asked for, GAMOUSE with the board's cursor, and PLIO's key
// definitions through INT DCh.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "graphics.h"
#include "machine/dos/dos.h"
#include "machine/pc98/ga.h"
#include "machine/pc98/pc98.h"
#include "mouselib.h"
#include "plio.h"

// The GA modes ACCELA asks the board for, seen at the link: every call of
// GAinit comes here first (-Wl,--wrap).
static std::vector<int> modes_asked;
// The names carry the mangled form of GAinit(int), _Z6GAiniti, because the linker puts __wrap_ and
// __real_ in front of the symbol as it stands; extern "C" keeps the compiler from mangling them
// again. The wrapper logs the mode and still runs the real call, so the board changes as usual.
extern "C" int __real__Z6GAiniti(int mode);
extern "C" int __wrap__Z6GAiniti(int mode) {
    modes_asked.push_back(mode);
    return __real__Z6GAiniti(mode);
}

namespace {

using KeyTable = std::vector<uint8_t>;

// INT DCh: CL 0Ch reads all definitions, CL 0Dh sets all.
KeyTable read_keys() {
    // The call is told only a segment, no length, so the buffer must be the full KEY_TABLE bytes
    // before it is filled.
    KeyTable t(pc98::KEY_TABLE);
    dos::REGS r;
    dos::SREGS s;
    r.cx = 0x0C;
    s.ds = dos::far_segment(t.data());
    dos::int86x(0xDC, &r, &r, &s);
    return t;
}

void set_keys(KeyTable t) {
    dos::REGS r;
    dos::SREGS s;
    r.cx = 0x0D;
    s.ds = dos::far_segment(t.data());
    dos::int86x(0xDC, &r, &r, &s);
}

// Drains the queue. A function key counts as two entries, since KbHit stays true while its second
// code waits.
std::vector<int> codes() {
    std::vector<int> c;
    while (KbHit()) c.push_back(GetCh());
    return c;
}

// A host that refuses graphics. Its clock moves only in delay(), so a timed wait costs no real
// time.
struct NoDisplay : dos::Host {
    uint32_t t = 0;
    void poll(bool) override {}
    void delay(unsigned ms) override { t += ms; }
    uint32_t now_ms() override { return t; }
    bool graphics_on() override { return false; }
    void graphics_off() override {}
};

struct Graphics : testing::Test {
    void SetUp() override {
        // The default host goes back first, so that a host set by another test plays no part in
        // the reset.
        dos::set_host(nullptr);
        pc98::reset();
        modes_asked.clear();
    }
    // Runs after every test of the fixture, also where graphics never started or the test has
    // closed them itself.
    void TearDown() override { closegraph(); }
    static void start() {
        // A failed ASSERT leaves only start(), not the test that called it; the test's own checks
        // still run.
        int driver = DETECT, mode = 0;
        initgraph(&driver, &mode, "");
        ASSERT_EQ(graphresult(), grOk);
    }
};

}  // namespace

// ---- keys (first: nothing may have called InitKb before it) ----------------------

TEST(Keys98, TermKbWithoutInitKbLeavesTheUsersKeys) {
    pc98::reset();
    // A table that is zero but for one byte cannot be mistaken for the system's, so comparing the
    // whole of it shows that TermKb wrote nothing.
    KeyTable mine(pc98::KEY_TABLE, 0);
    mine[0] = 'x';
    set_keys(mine);
    TermKb();
    EXPECT_EQ(read_keys(), mine);
}

TEST(Keys98, InitKbInstallsTheSystemsCodesAndTermKbGivesTheUsersBack) {
    pc98::reset();
    KeyTable mine(pc98::default_keys(), pc98::default_keys() + pc98::KEY_TABLE);
    mine[16 * 3] = 'q';  // F4 of the user's own
    set_keys(mine);
    InitKb();
    const KeyTable sys = read_keys();
    // The table begins with 20 entries of 16 bytes, F1 to F10 and then the shifted ten, so
    // SHIFT+F1 is at byte 160. From byte 320 come 11 entries of 6 bytes, which end at 386.
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(sys[16 * i], 28) << "F" << i + 1;
        EXPECT_EQ(sys[16 * i + 1], 'A' + i);
        EXPECT_EQ(sys[16 * i + 2], 0);
        EXPECT_EQ(sys[16 * (10 + i)], 29) << "SHIFT+F" << i + 1;
        EXPECT_EQ(sys[16 * (10 + i) + 1], 'A' + i);
    }
    const int editing[11] = {26, 23, 15, 7, 5, 1, 4, 24, 17, 18, 17};
    for (int i = 0; i < 11; ++i) {
        EXPECT_EQ(sys[320 + 6 * i], editing[i]) << i;
        EXPECT_EQ(sys[320 + 6 * i + 1], 0) << i;
    }
    // Every other byte of the 386 is zero.
    KeyTable expected(pc98::KEY_TABLE, 0);
    // Builds the whole table again from the layout, so that stray bytes between the codes are
    // caught too. Entry 13, for example, is SHIFT+F4: 29 and then 'D'.
    for (int i = 0; i < 20; ++i) {
        expected[16 * i] = i < 10 ? 28 : 29;
        expected[16 * i + 1] = uint8_t('A' + i % 10);
    }
    for (int i = 0; i < 11; ++i) expected[320 + 6 * i] = uint8_t(editing[i]);
    EXPECT_EQ(sys, expected);
    // The keys themselves now send the system's codes; GetCh reads them plainly.
    struct Case {
        const char* key;
        std::vector<int> codes;
    } cases[] = {{"F5", {28, 'E'}}, {"S-F10", {29, 'J'}}, {"PgUp", {23}}, {"PgDn", {26}}, {"End", {18}},
                 {"Home", {17}},    {"Up", {5}},          {"Left", {1}},  {"Ins", {15}},  {"Del", {7}},
                 {"a", {'a'}}};
    // codes() empties the queue each time, so no case sees keys left by the one before.
    for (const Case& c : cases) {
        pc98::key_named(c.key);
        EXPECT_EQ(codes(), c.codes) << c.key;
    }
    // What comes back is the table InitKb found, with the user's 'q' on F4, and not the machine's
    // defaults.
    TermKb();
    EXPECT_EQ(read_keys(), mine);
}

// ---- graphics start and end --------------------------------------------------------

TEST_F(Graphics, ModeNumbersOneToFourAskForTheOthersReversed) {
    // Modes 1 to 4 go to the board as 5 minus the mode, so 1 asks for 4 and 3 asks for 2; the
    // other modes listed pass unchanged. Only GA mode 0 succeeds here, yet getgraphmode gives the
    // number asked for even after the error.
    struct Case {
        int mode, ga;
    } cases[] = {{0, 0}, {1, 4}, {2, 3}, {3, 2}, {4, 1}, {5, 5}, {7, 7}};
    for (const Case& c : cases) {
        // Cleared for each case, so that the one-element comparison also proves GAinit was called
        // exactly once.
        modes_asked.clear();
        setgraphmode(c.mode);
        EXPECT_EQ(getgraphmode(), c.mode);
        EXPECT_EQ(modes_asked, std::vector<int>({c.ga})) << c.mode;
        EXPECT_EQ(graphresult(), c.ga == 0 ? grOk : -11) << c.mode;
    }
}

TEST_F(Graphics, InitgraphSetsThePortTheBoardAndTheInputMethodLine) {
    start();
    EXPECT_EQ(modes_asked, std::vector<int>({0}));
    EXPECT_EQ(pc98::display_mode(), 0);
    // A reference to the live board, so the checks after closegraph see the state it left.
    const pc98::Board& b = pc98::board();
    EXPECT_TRUE(b.on);
    EXPECT_TRUE(b.crt);
    EXPECT_TRUE(b.fep);
    EXPECT_EQ(b.fep_y, 752);
    const uint8_t fep[8] = {0, 9, 12, 13, 10, 11, 14, 15};
    EXPECT_EQ(0, std::memcmp(b.fep_colours, fep, 8));
    closegraph();
    EXPECT_FALSE(b.on);
    EXPECT_FALSE(b.fep);
}

TEST_F(Graphics, WithoutADisplayNothingStarts) {
    NoDisplay host;
    dos::set_host(&host);
    // INT 29h is the DOS console output vector. It is read before initgraph to show that a start
    // which fails leaves it unhooked.
    const dos::Vector console = dos::getvect(0x29);
    int driver = DETECT, mode = 0;
    initgraph(&driver, &mode, "");
    EXPECT_EQ(graphresult(), -11);
    EXPECT_STREQ(grapherrormsg(graphresult()), "GA Error");
    EXPECT_EQ(ACCELA_mode(), 0);
    EXPECT_EQ(dos::getvect(0x29), console);
    EXPECT_FALSE(pc98::board().fep);
    // The host is a local object, and TearDown still calls closegraph after it is gone, so it must
    // be taken out here.
    dos::set_host(nullptr);
}

// ---- GAMOUSE -------------------------------------------------------------------------

struct GaMouse : Graphics {
    // The base SetUp resets the machine and has to come first; graphics started before it would be
    // lost.
    void SetUp() override {
        Graphics::SetUp();
        start();
    }
    static const pc98::Board& b() { return pc98::board(); }
};

TEST_F(GaMouse, TheBoardsCursorFollowsTheHandAndTheRangesReachTheScreensSize) {
    initmouse();
    EXPECT_EQ(ismouse(), -1);
    EXPECT_EQ(mouse_maker(), 78);
    // Far outside the screen on both axes, so the answer is the limit of the range: 1024 and 768,
    // the size itself and not the last pixel.
    mousedrv::mouse_move_to(2000, 2000);
    int x, y;
    getmousexy(&x, &y);
    EXPECT_EQ(x, 1024);
    EXPECT_EQ(y, 768);
    EXPECT_FALSE(b().cursor_shown);  // hidden until the first mouseon
    mouseoff();
    mouseoff();
    mouseon();  // no count: shown at once
    EXPECT_TRUE(b().cursor_shown);
    EXPECT_EQ(b().cursor_x, 1024);
    mousedrv::mouse_move_to(100, 120);  // the movement handler moves it
    EXPECT_EQ(b().cursor_x, 100);
    EXPECT_EQ(b().cursor_y, 120);
    mousexy(40, 50);  // and the program's own move too
    EXPECT_EQ(b().cursor_x, 40);
    EXPECT_EQ(b().cursor_y, 50);
    mouseoff();
    EXPECT_FALSE(b().cursor_shown);
    mousedrv::mouse_move_to(200, 220);  // hidden: the handler draws nothing
    EXPECT_FALSE(b().cursor_shown);
    // The pointer moved to 200 while hidden, and mouseon takes up the position of that moment
    // rather than the last one drawn.
    mouseon();
    EXPECT_EQ(b().cursor_x, 200);
    TermMouse();  // the handler is no longer called
    mousedrv::mouse_move_to(300, 320);
    EXPECT_EQ(b().cursor_x, 200);
}

// The board's masks are 32 rows of 4 bytes, while the shape is 16 words. The words fill the upper
// left quarter, high byte first: row 3 goes to bytes 12 and 13, and bytes 14 and 15 stay zero. An
// AND mask of all ones keeps the picture, so only the XOR bits show.
TEST_F(GaMouse, PointerShapeGoesIntoTheBoardsMasks) {
    initmouse();
    setmousecursor(mp_bunsyo);
    for (int i = 0; i < 128; ++i) EXPECT_EQ(b().cursor_and[i], 0xFF) << i;
    for (int row = 0; row < 32; ++row) {
        const unsigned w = row < 16 ? mp_bunsyo[row] : 0;
        EXPECT_EQ(b().cursor_xor[4 * row], uint8_t(w >> 8)) << row;
        EXPECT_EQ(b().cursor_xor[4 * row + 1], uint8_t(w)) << row;
        EXPECT_EQ(b().cursor_xor[4 * row + 2], 0) << row;
        EXPECT_EQ(b().cursor_xor[4 * row + 3], 0) << row;
    }
}

TEST_F(GaMouse, MicrosoftDriverAndNoDriver) {
    // The driver is changed under running graphics, so initmouse has to be called again to find
    // the new one.
    pc98::install_mouse(pc98::MouseDriver::ms);
    initmouse();
    EXPECT_EQ(mouse_maker(), 77);
    mousedrv::mouse_move_to(5000, -5);
    int x, y;
    getmousexy(&x, &y);
    EXPECT_EQ(x, 1024);
    EXPECT_EQ(y, 0);
    mousedrv::mouse_button(0, true);
    EXPECT_EQ(mouselkey(), 1);
    EXPECT_EQ(mouserkey(), 0);

    // The left button was down under the other driver; without a driver it must read as up.
    pc98::install_mouse(pc98::MouseDriver::none);
    initmouse();
    EXPECT_EQ(ismouse(), 0);
    EXPECT_EQ(mouselkey(), 0);
    mouseon();  // still drawn, where getmousexy says
    EXPECT_TRUE(b().cursor_shown);
    EXPECT_EQ(b().cursor_x, 0);
    EXPECT_EQ(b().cursor_y, 0);
}
