// The PC-9801's INT 33h ranges, keyboard and key assignments, INT 29h, port
// 6Ah and speaker, as the program reaches them.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <string>
#include <vector>

#include "machine/dos/dos.h"
#include "machine/front/front.h"
#include "machine/pc98/ga.h"
#include "machine/pc98/pc98.h"
#include "machine/pc98/ports.h"
#include "tests/support/int33.h"

namespace {

struct Machine98 : testing::Test {
    void SetUp() override {
        dos::set_host(nullptr);
        pc98::reset();
    }
};

std::string typed() {
    std::string s;
    while (dos::kbhit()) s += char(dos::getch());
    return s;
}

// INT DCh with AX 0: CL 0Ch reads all definitions into DS:DX, CL 0Dh sets them.
void key_service(uint8_t cl, uint8_t* table) {
    dos::REGS r;
    r.ax = 0;
    r.cx = cl;
    dos::SREGS s;
    s.ds = dos::far_segment(table);
    r.dx = 0;
    dos::int86x(0xDC, &r, &r, &s);
}

struct Host98 : dos::Host {
    uint32_t t = 0;
    std::vector<std::pair<unsigned, unsigned>> beeps;
    void poll(bool) override {}
    void delay(unsigned ms) override { t += ms; }
    uint32_t now_ms() override { return t; }
    bool graphics_on() override { return true; }
    void graphics_off() override {}
    void beep(unsigned hz, unsigned ms) override { beeps.push_back({hz, ms}); }
};

}  // namespace

// ---- mouse ---------------------------------------------------------------------------

TEST_F(Machine98, RangesOfEachDialectReachTheScreenWidth) {
    // NEC: functions 10h and 11h; the Microsoft ones 7 and 8 are not its own.
    int33(0);
    int33(0x07, 0, 0, 10);
    mousedrv::mouse_move_to(5000, 5000);
    EXPECT_EQ(int33(3).cx, 1023);
    int33(0x10, 0, 0, 1024);
    int33(0x11, 0, 0, 768);
    mousedrv::mouse_move_to(5000, 5000);
    dos::REGS r = int33(3);
    EXPECT_EQ(r.cx, 1024);
    EXPECT_EQ(r.dx, 768);
    mousedrv::mouse_move_to(-5, 3);
    EXPECT_EQ(int33(3).cx, 0);

    pc98::reset(pc98::MouseDriver::ms);
    int33(0x10, 0, 0, 10);  // not a Microsoft function
    int33(0x07, 0, 20, 1024);
    mousedrv::mouse_move_to(0, 0);
    EXPECT_EQ(int33(3).cx, 20);
    mousedrv::mouse_move_to(2000, 0);
    EXPECT_EQ(int33(3).cx, 1024);

    // The board's cursor at x = 1024 lays nothing outside the picture.
    ASSERT_EQ(GAinit(0), 0);
    GAcrtSel(1);
    GAdrawCursor(1024, 768);
    std::vector<uint8_t> s(pc98::WIDTH * pc98::HEIGHT, 1);
    pc98::screen(s.data());
    EXPECT_EQ(s, std::vector<uint8_t>(s.size(), 0));
}

// ---- keyboard ------------------------------------------------------------------------

TEST_F(Machine98, KeysSendTheirDefinitions) {
    struct Case {
        const char* name;
        const char* sent;
    } cases[] = {
        {"F1", "\x1BS"},  {"F10", "\x1BZ"},   {"S-F1", "\x1Bs"}, {"S-F10", "\x1Bz"},  {"PgDn", "\x12"},
        {"PgUp", "\x17"}, {"Ins", "\x1BP"},   {"Del", "\x7F"},   {"Up", "\x0B"},      {"Left", "\x08"},
        {"Right", "\x0C"}, {"Down", "\x0A"},  {"Home", "\x1A"},  {"End", "\x1B?"},    {"S-Home", "\x1E"},
        {"Enter", "\r"},  {"Esc", "\x1B"},    {"Backspace", "\b"}, {"Tab", "\t"},     {"Space", " "},
        {"a", "a"},       {"~", "~"},         {"Ctrl-A", "\x01"},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(pc98::key_named(c.name)) << c.name;
        EXPECT_EQ(typed(), c.sent) << c.name;
    }
    for (const char* bad : {"F11", "F0", "S-Up", "Alt-X", "ab", ""}) EXPECT_FALSE(pc98::key_known(bad)) << bad;

    // STOP and Ctrl-C raise the break; nothing reaches the buffer.
    static int breaks = 0;
    dos::signal(dos::SIGINT_, [](int) { ++breaks; });
    for (const char* name : {"Ctrl-C", "Ctrl-Break"}) {
        EXPECT_TRUE(pc98::key_named(name));
        EXPECT_EQ(typed(), "");
    }
    EXPECT_EQ(breaks, 2);
    dos::signal(dos::SIGINT_, nullptr);
}

TEST_F(Machine98, KeyAssignmentsReadSetAndGivenBack) {
    uint8_t saved[pc98::KEY_TABLE];
    std::memset(saved, 0xEE, sizeof saved);
    key_service(0x0C, saved);
    EXPECT_EQ(std::memcmp(saved, pc98::default_keys(), pc98::KEY_TABLE), 0);

    // The system's own table: F1 28 'A', SHIFT+F10 29 'J', ROLL UP 26 ... HELP 18.
    uint8_t mine[pc98::KEY_TABLE] = {};
    for (int i = 0; i < 10; ++i) {
        mine[i * 16] = 28;
        mine[i * 16 + 1] = uint8_t('A' + i);
        mine[(10 + i) * 16] = 29;
        mine[(10 + i) * 16 + 1] = uint8_t('A' + i);
    }
    const uint8_t edit[11] = {26, 23, 15, 7, 5, 1, 4, 24, 17, 18, 17};
    for (int i = 0; i < 11; ++i) mine[320 + i * 6] = edit[i];
    std::memcpy(mine + 320 + 6 * 6, "\x04\x04\x04\x04\x04\x04", 6);  // a full entry with no 0 in it
    key_service(0x0D, mine);

    uint8_t back[pc98::KEY_TABLE] = {};
    key_service(0x0C, back);
    EXPECT_EQ(std::memcmp(back, mine, sizeof mine), 0);
    const char* expect[][2] = {{"F1", "\x1C" "A"}, {"F10", "\x1C" "J"}, {"S-F10", "\x1D" "J"}, {"PgDn", "\x1A"},
                               {"PgUp", "\x17"},  {"End", "\x12"},     {"Up", "\x05"},       {"Right", "\x04\x04\x04\x04\x04\x04"}};
    for (const auto& e : expect) {
        pc98::key_named(e[0]);
        EXPECT_EQ(typed(), e[1]) << e[0];
    }

    // TermKb's step: the saved definitions back, and the keys send them again.
    key_service(0x0D, saved);
    EXPECT_EQ(std::memcmp(pc98::key_table(), pc98::default_keys(), pc98::KEY_TABLE), 0);
    pc98::key_named("F1");
    EXPECT_EQ(typed(), "\x1BS");

    // Other requests of the service change nothing.
    dos::REGS r;
    r.ax = 1;
    r.cx = 0x0D;
    dos::SREGS s;
    s.ds = dos::far_segment(mine);
    dos::int86x(0xDC, &r, &r, &s);
    EXPECT_EQ(std::memcmp(pc98::key_table(), pc98::default_keys(), pc98::KEY_TABLE), 0);
    pc98::key_named("F1");
    typed();

    // A reset brings the machine's own definitions back.
    key_service(0x0D, mine);
    pc98::reset();
    EXPECT_EQ(std::memcmp(pc98::key_table(), pc98::default_keys(), pc98::KEY_TABLE), 0);
}

TEST_F(Machine98, FullBufferLosesTheRestWithABeep) {
    Host98 host;
    dos::set_host(&host);
    for (int i = 0; i < 7; ++i) pc98::key_named("F1");  // 14 bytes
    pc98::key_named("Ins");                              // 2 more: full
    EXPECT_TRUE(host.beeps.empty());
    pc98::key_named("F2");
    ASSERT_EQ(host.beeps.size(), 1u);
    EXPECT_EQ(host.beeps[0], std::make_pair(pc98::BEEP_HZ, pc98::BEEP_MS));
    EXPECT_EQ(typed().size(), 16u);
    dos::set_host(nullptr);
}

// ---- INT 29h, port 6Ah, speaker -------------------------------------------------------------

TEST_F(Machine98, PortsAndSpeaker) {
    EXPECT_EQ(pc98::display_mode(), 0xFF);
    outportb(0x6A, 0);
    EXPECT_EQ(pc98::display_mode(), 0);
    EXPECT_EQ(pc98::display_mode_writes(), 1);
    EXPECT_EQ(inportb(0x6A), 0);

    Host98 host;
    dos::set_host(&host);
    sound(2000);
    dos::delay(50);
    nosound();
    nosound();  // already off: no second sound
    // The timer and gate themselves: 2457600 / 1229 is 1999 Hz.
    outportb(0x3FDF, 0x76);
    outportb(0x3FDB, 1229 & 0xFF);
    outportb(0x3FDB, 1229 >> 8);
    outportb(0x37, 0x06);
    dos::delay(125);
    outportb(0x37, 0x07);
    ASSERT_EQ(host.beeps.size(), 2u);
    EXPECT_EQ(host.beeps[0], std::make_pair(2000u, 50u));
    EXPECT_EQ(host.beeps[1], std::make_pair(1999u, 125u));
    dos::set_host(nullptr);
}

TEST_F(Machine98, ConsoleOutputVectorStartsAsTheHostsOutput) {
    ASSERT_NE(dos::getvect(0x29), nullptr);
    // The default handler writes each byte to standard output.
    std::fflush(stdout);
    FILE* tmp = std::tmpfile();
    ASSERT_NE(tmp, nullptr);
    int saved = dup(fileno(stdout));
    dup2(fileno(tmp), fileno(stdout));
    for (char c : std::string("Hi\n")) {
        dos::REGS r;
        r.ax = uint8_t(c);
        dos::SREGS s;
        dos::int86x(0x29, &r, &r, &s);
    }
    std::fflush(stdout);
    dup2(saved, fileno(stdout));
    close(saved);
    std::rewind(tmp);
    char buf[8] = {};
    EXPECT_EQ(std::fread(buf, 1, sizeof buf, tmp), 3u);
    EXPECT_STREQ(buf, "Hi\n");
    std::fclose(tmp);
}

// A BEL on standard output while the board is on sounds the PC-9801's beep,
// whether standard output is the console (through INT 29h) or a file.
TEST_F(Machine98, BellOnStandardOutputSoundsThePc98Beep) {
    Host98 host;
    dos::set_host(&host);
    ASSERT_EQ(GAinit(0), 0);
    dos::write_stdout("\a", 1);
    GAterm(0);
    dos::write_stdout("\a", 1);  // graphics off: no sound
    ASSERT_EQ(host.beeps.size(), 1u);
    EXPECT_EQ(host.beeps[0], std::make_pair(pc98::BEEP_HZ, pc98::BEEP_MS));
    dos::set_host(nullptr);
}
