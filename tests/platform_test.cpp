// PLIO and MOUSELIB on the PC/AT, over the emulated machine.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine/dos/dos.h"
#include "machine/pcat/pcat.h"
#include "mouselib.h"
#include "plio.h"

namespace {

// Starts each test on a freshly reset machine, with no keys left over from another.
struct Keys : testing::Test {
    void SetUp() override {
        dos::set_host(nullptr);
        pcat::reset();
    }
};

// Collects codes until KbHit says there are none, so a key that gives two codes yields both.
std::vector<int> read_codes() {
    std::vector<int> codes;
    while (KbHit()) codes.push_back(GetCh());
    return codes;
}

// A copy of the picture, to be compared after more has been drawn.
std::vector<uint8_t> screen() {
    const pcat::Picture& p = pcat::picture();
    return std::vector<uint8_t>(p.px, p.px + pcat::WIDTH * pcat::HEIGHT);
}

}  // namespace

// The first GetCh gives the prefix 28 and the second the letter, 69 or 'E' for the fifth key.
// KbHit has to count the waiting letter, or a loop such as read_codes would stop halfway and leave
// it for the next key.
TEST_F(Keys, FunctionKeyGivesTwoCodesWithKbHitBetween) {
    pcat::key_named("F5");
    EXPECT_NE(KbHit(), 0);
    EXPECT_EQ(GetCh(), 28);
    EXPECT_NE(KbHit(), 0);  // nothing pressed, the letter is waiting
    EXPECT_EQ(GetCh(), 69);
    EXPECT_EQ(KbHit(), 0);
}

// Plain function keys start with 28 and shifted ones with 29, followed by a letter from 'A' to
// 'J'; editing keys become a single control code. F11 has no translation and comes out as one 0,
// without a second code.
TEST_F(Keys, TwoByteCodesTranslate) {
    struct Case {
        const char* key;
        std::vector<int> codes;
    } cases[] = {
        {"F1", {28, 'A'}},  {"F10", {28, 'J'}}, {"S-F1", {29, 'A'}}, {"S-F10", {29, 'J'}},
        {"Up", {5}},        {"Down", {24}},     {"Left", {1}},       {"Right", {4}},
        {"Home", {17}},     {"End", {18}},      {"PgUp", {23}},      {"PgDn", {26}},
        {"Ins", {15}},      {"Del", {7}},       {"F11", {0}},        {"Enter", {13}},
        {"Esc", {27}},      {"Backspace", {8}}, {"Tab", {9}},        {"Space", {' '}},
        {"q", {'q'}},
    };
    for (const Case& c : cases) {
        pcat::key_named(c.key);
        EXPECT_EQ(read_codes(), c.codes) << c.key;
    }
}

// The escape codes number red and blue the other way round from the PC colours, so 1 becomes 34
// and 4 becomes 31. The intensity bit is dropped: 11 is 8 + 3 and gives 36, as 3 does. Values
// outside 0 to 15 give 37.
TEST(Console, ColorAndClsWriteEscapesToStandardError) {
    struct Case {
        int col;
        const char* seq;
    } cases[] = {{0, "\033[30m"}, {1, "\033[34m"}, {2, "\033[32m"}, {3, "\033[36m"}, {4, "\033[31m"},
                 {5, "\033[35m"}, {6, "\033[33m"}, {7, "\033[37m"}, {11, "\033[36m"}, {15, "\033[37m"},
                 {-1, "\033[37m"}, {16, "\033[37m"}};
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        Color(c.col);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.seq) << c.col;
    }
    // Both streams are captured, to show that Cls writes to standard error and leaves nothing in
    // standard output.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    Cls();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "\033[2J");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

// GetX and GetY follow the cursor of the text screen as the written bytes
// move it, from the top left: what the program prints, Locate, Cls and the
// escape sequences Color writes (which move nothing).
TEST(Console, GetXAndGetYFollowTheBytesWritten) {
    // Positions count from 1, and tab stops are at columns 1, 9, 17 and so on. With 81 blanks, 80
    // fill the first row and the last lands in column 1 of row 2, so the cursor ends at (2, 2). In
    // the cut sequence the state must last from one printf to the next: "1m" ends the escape and
    // moves nothing, and A, B and C leave column 4.
    struct Case {
        const char* what;
        void (*write)();
        int x, y;
    } cases[] = {
        {"printable", [] { dos::printf("AB"); }, 3, 1},
        {"CR LF", [] { dos::printf("AB\r\n"); }, 1, 2},
        {"a new line", [] { dos::printf("ABC\n"); }, 1, 2},
        {"BS", [] { dos::printf("AB\b"); }, 2, 1},
        {"BS at column 1", [] { dos::printf("\b"); }, 1, 1},
        {"HT to the next stop", [] { dos::printf("A\t"); }, 9, 1},
        {"HT from a stop", [] { dos::printf("\t\t"); }, 17, 1},
        {"past column 80", [] { dos::printf("%81s", ""); }, 2, 2},
        {"LF on row 25 stays", [] { dos::printf("%s", std::string(30, '\n').c_str()); }, 1, 25},
        {"BEL moves nothing", [] { dos::printf("A\a"); }, 2, 1},
        {"Locate", [] { Locate(10, 5); }, 10, 5},
        {"Locate then text", [] { Locate(10, 5); dos::printf("xy"); }, 12, 5},
        {"Locate off the screen", [] { Locate(100, 40); }, 80, 25},
        {"Color", [] { dos::printf("AB"); Color(14); }, 3, 1},
        {"Cls homes", [] { dos::printf("AB\r\nCD"); Cls(); }, 1, 1},
        {"cut sequence, then text", [] { dos::printf("AB\033[3"); dos::printf("1mC"); }, 4, 1},
    };
    for (const Case& c : cases) {
        // Every case is counted from (1, 1), so the cursor must not carry over from the one
        // before.
        dos::reset_text_cursor();
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        c.write();
        // The text is thrown away, but the call is needed: it ends the capture, and googletest
        // allows only one at a time for each stream.
        testing::internal::GetCapturedStdout();
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(GetX(), c.x) << c.what;
        EXPECT_EQ(GetY(), c.y) << c.what;
    }
}

// The sequence takes the row first, while Locate takes the column first, so (7, 3) is written as
// 3;7.
TEST(Console, LocateWritesItsSequence) {
    testing::internal::CaptureStderr();
    Locate(7, 3);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "\033[3;7H");
}

// The directory is what stands before the last separator, of either kind. A root keeps its
// separator, as in "A:\" and "/", because without it the name would mean something else. With no
// separator the result is empty, even after a drive letter.
TEST(Host, Argv0ToExecdir) {
    struct Case {
        const char* argv0;
        const char* dir;
    } cases[] = {
        {"C:\\TOOLS\\PROG.EXE", "C:\\TOOLS"}, {"A:\\PROG.EXE", "A:\\"}, {"C:\\A\\B\\X.EXE", "C:\\A\\B"},
        {"PROG.EXE", ""},                     {"/usr/bin/ocrat", "/usr/bin"}, {"/ocrat", "/"},
        {"./ocrat", "."},                     {"build/app/ocrat", "build/app"}, {"C:/PROG.EXE", "C:/"},
        {"dir\\sub/x", "dir\\sub"},           {"", ""}, {"C:PROG.EXE", ""},
    };
    for (const Case& c : cases) {
        // Room for argv0 and its terminator is enough, since the result is never longer than the
        // name it is cut from.
        std::vector<char> buf(std::string(c.argv0).size() + 1);
        Argv0ToExecdir(c.argv0, buf.data());
        EXPECT_STREQ(buf.data(), c.dir) << c.argv0;
    }
    // A very long path must come through whole, neither cut short nor copied through a smaller
    // buffer of fixed size.
    std::string deep(4000, 'd');
    deep += "/ocrat";
    std::vector<char> buf(deep.size() + 1);
    Argv0ToExecdir(deep.c_str(), buf.data());
    EXPECT_EQ(std::string(buf.data()), std::string(4000, 'd'));
}

TEST(Host, IntervalCloseRequestAndHeap) {
    dos::set_host(nullptr);
    uint32_t t = dos::clock_ms();
    // With the default host the wait moves the emulated clock by exactly the time asked for, so
    // equality can be tested.
    Interval(1400);
    EXPECT_EQ(dos::clock_ms() - t, 1400u);
    EXPECT_EQ(PLIO_CloseRequest(), 0);
    // A request is answered once: the first call returns 1 and clears it, and the second returns
    // 0.
    dos::request_close();
    EXPECT_EQ(PLIO_CloseRequest(), 1);
    EXPECT_EQ(PLIO_CloseRequest(), 0);
    // With 0 the very next allocation fails; -1 turns the failing off again, which the 70000-byte
    // request below and later tests rely on.
    dos::farheap_fail_after(0);
    EXPECT_EQ(PLIO_malloc(10), nullptr);
    dos::farheap_fail_after(-1);
    // More than the 65536 bytes of one segment.
    void* p = PLIO_malloc(70000);
    EXPECT_NE(p, nullptr);
    PLIO_free(p);
}

TEST(Host, PlioFopenIsTextModeAndFailsQuietly) {
    std::string path = testing::TempDir() + "plio.tal";
    FILE* f = PLIO_fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("1 2\n", f);
    std::fclose(f);
    // Read back in binary mode, so that the CR written to the file is not hidden: the four
    // characters have become five bytes. The buffer starts as zeros and at most 7 of its 8 bytes
    // are read, so it always ends as a string.
    f = std::fopen(path.c_str(), "rb");
    char buf[8] = {};
    ASSERT_EQ(std::fread(buf, 1, 7, f), 5u);
    std::fclose(f);
    EXPECT_STREQ(buf, "1 2\r\n");
    EXPECT_EQ(PLIO_fopen((testing::TempDir() + "none/x").c_str(), "r"), nullptr);
}

// ---- MOUSELIB ---------------------------------------------------------------------

struct MouseLib : testing::TestWithParam<pcat::MouseDriver> {
    void SetUp() override {
        dos::set_host(nullptr);
        pcat::reset(GetParam());
        initmouse();
    }
};

INSTANTIATE_TEST_SUITE_P(Drivers, MouseLib, testing::Values(pcat::MouseDriver::ms, pcat::MouseDriver::nec),
                         [](const testing::TestParamInfo<pcat::MouseDriver>& i) {
                             // Gives readable test names, ending in the driver's name instead of
                             // an index.
                             return i.param == pcat::MouseDriver::nec ? "nec" : "ms";
                         });

TEST_P(MouseLib, ButtonsPositionAndDialect) {
    bool nec = GetParam() == pcat::MouseDriver::nec;
    EXPECT_EQ(ismouse(), -1);
    EXPECT_EQ(mouse_maker(), nec ? 78 : 77);
    mousedrv::mouse_button(1, true);
    EXPECT_EQ(mouselkey(), 0);
    EXPECT_EQ(mouserkey(), 1);
    mousedrv::mouse_button(0, true);
    EXPECT_EQ(mouselkey(), 1);
    EXPECT_EQ(mouserkey(), 1);
    mousedrv::mouse_button(1, false);
    EXPECT_EQ(mouselkey(), 1);
    EXPECT_EQ(mouserkey(), 0);
    // One of the places where the two drivers still differ to the caller: with only the left
    // button down, the same call gives -1 or 3.
    EXPECT_EQ(mouse(3), nec ? -1 : 3);
    mousexy(100, 200);
    int x, y;
    getmousexy(&x, &y);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 200);
    mousedrv::mouse_button(0, false);
    mousedrv::mouse_button(0, true);
    // Counts the left presses since the last reading, the one near the top and the one just made.
    // Reading sets the count to zero, so the second call gives 0.
    EXPECT_EQ(mouselcount(), 2);
    EXPECT_EQ(mouselcount(), 0);
}

TEST_P(MouseLib, RangesSpeedAndBrackets) {
    setmouserangex(10, 20);
    setmouserangey(30, 40);
    // Both coordinates lie outside the ranges just set, one below and one above, so each is pulled
    // to its nearest limit.
    mousexy(0, 1000);
    int x, y;
    getmousexy(&x, &y);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 40);
    mousespeed(11);
    EXPECT_EQ(mousedrv::mouse_rate_x(), 11);
    EXPECT_EQ(mousedrv::mouse_rate_y(), 11);
    // The calls nest: on gives 0, two offs give -2, and one on gives only -1, so a second is
    // needed before the pointer shows.
    mouseon();
    mouseoff();
    mouseoff();
    mouseon();
    EXPECT_EQ(pcat::mouse_hide_count(), -1);
    mouseon();
    EXPECT_EQ(pcat::mouse_hide_count(), 0);
}

TEST(MouseLibPointer, NecDriverShowsTheSamePointerAsMicrosoft) {
    std::vector<uint8_t> seen[2];
    pcat::MouseDriver drivers[2] = {pcat::MouseDriver::ms, pcat::MouseDriver::nec};
    // Both rounds paint the same pattern, computed from x and y alone, so any difference between
    // the two pictures comes from the driver.
    for (int i = 0; i < 2; ++i) {
        pcat::reset(drivers[i]);
        pcat::Picture& p = pcat::picture();
        for (int y = 0; y < pcat::HEIGHT; ++y)
            for (int x = 0; x < pcat::WIDTH; ++x) p.set(x, y, uint8_t((x * 7 + y * 3) & 15));
        // Kept before the pointer is shown, as the measure for the inverted pixels and for the
        // picture after mouseoff.
        std::vector<uint8_t> drawing = screen();
        initmouse();
        setmousecursor(mp_bunsyo);
        mousexy(300, 200);
        mouseon();
        seen[i] = screen();
        // The sheet's top row is all pointer: inverted.
        for (int c = 0; c < 16; ++c) EXPECT_EQ(p.get(300 + c, 200), drawing[200 * pcat::WIDTH + 300 + c] ^ 15);
        // The second pixel of the sheet's second row is not part of the pointer, so the drawing
        // shows through unchanged.
        EXPECT_EQ(p.get(301, 201), drawing[201 * pcat::WIDTH + 301]);
        mouseoff();
        EXPECT_EQ(screen(), drawing);
    }
    EXPECT_EQ(seen[0], seen[1]);
}

TEST(MouseLibPointer, WithoutDriverEverythingIsInert) {
    pcat::reset(pcat::MouseDriver::none);
    initmouse();
    EXPECT_EQ(ismouse(), 0);
    std::vector<uint8_t> before = screen();
    mouseon();
    setmousecursor(mp_nomal);
    // With no driver the registers come back as they went in, so a leftover 6 could pass for a
    // position; getmousexy must give 0 and 0 all the same.
    mousespeed(6);  // leaves 6 in CX and DX
    // Starting from -1 shows that getmousexy really writes both values.
    int x = -1, y = -1;
    getmousexy(&x, &y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(mouselkey(), 0);
    EXPECT_EQ(mouserkey(), 0);
    EXPECT_EQ(mouse_maker(), 0);
    EXPECT_EQ(mouselcount(), 0);
    EXPECT_EQ(mouse(3), 0);
    EXPECT_EQ(screen(), before);
}
