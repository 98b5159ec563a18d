// The BIOS keyboard of the PC/AT: a buffer of 15 key words (scan code in the
// high byte, character in the low byte), which DOS reads as its console.
#include <cstring>

#include "machine/dos/dos.h"
#include "machine/pcat/pcat.h"

namespace pcat {

namespace {

// The BIOS ring has 16 slots and keeps one free, so it holds 15 keys.
constexpr int SLOTS = 16;
uint16_t ring[SLOTS] = {};
int head = 0, tail = 0;

struct BiosConsole : dos::ConsoleInput {
    bool ready() override { return head != tail; }
    uint16_t read() override {
        uint16_t w = ring[head];
        head = (head + 1) % SLOTS;
        return w;
    }
};

struct NamedKey {
    const char* name;
    uint16_t word;
};

constexpr NamedKey NAMED[] = {
    {"Up", 0x4800},        {"Down", 0x5000},  {"Left", 0x4B00}, {"Right", 0x4D00},
    {"Home", 0x4700},      {"End", 0x4F00},   {"PgUp", 0x4900}, {"PgDn", 0x5100},
    {"Ins", 0x5200},       {"Del", 0x5300},   {"Enter", 0x1C0D}, {"Esc", 0x011B},
    {"Backspace", 0x0E08}, {"Tab", 0x0F09},   {"Space", 0x3920}, {"F11", 0x8500},
    {"F12", 0x8600},
};

// Scan codes of the US layout's printable keys, so the words are what a
// real BIOS stores (programs that look at the low byte only don't care).
uint8_t scan_of(char c) {
    static const char* const rows[] = {
        "1234567890-=",  // scan 2..13
        "qwertyuiop[]",  // 16..27
        "asdfghjkl;'`",  // 30..41
        "\\zxcvbnm,./",  // 43..53
    };
    static const char* const shifted[] = {"!@#$%^&*()_+", "QWERTYUIOP{}", "ASDFGHJKL:\"~", "|ZXCVBNM<>?"};
    static const uint8_t first[] = {2, 16, 30, 43};
    for (int r = 0; r < 4; ++r) {
        if (const char* p = std::strchr(rows[r], c); p && c) return uint8_t(first[r] + (p - rows[r]));
        if (const char* p = std::strchr(shifted[r], c); p && c) return uint8_t(first[r] + (p - shifted[r]));
    }
    return c == ' ' ? 0x39 : 0;
}

// F1..F10 and S-F1..S-F10; 0 for anything else.
uint16_t function_key(const char* name) {
    int base = 59;  // F1
    if (std::strncmp(name, "S-", 2) == 0) {
        base = 84;  // Shift+F1
        name += 2;
    }
    if (name[0] != 'F' || name[1] < '1' || name[1] > '9') return 0;
    int n = name[1] - '0';
    if (name[2] == '0' && name[3] == 0 && n == 1)
        n = 10;
    else if (name[2] != 0)
        return 0;
    return uint16_t((base + n - 1) << 8);
}

bool is_break_name(const char* name) { return !std::strcmp(name, "Ctrl-C") || !std::strcmp(name, "Ctrl-Break"); }

}  // namespace

bool key_push(uint16_t word) {
    int next = (tail + 1) % SLOTS;
    if (next == head) return false;
    ring[tail] = word;
    tail = next;
    return true;
}

uint16_t key_word(const char* name) {
    if (!name || !*name) return 0;
    if (name[1] == 0 && name[0] >= 0x20 && name[0] < 0x7F) return uint16_t(scan_of(name[0]) << 8 | uint8_t(name[0]));
    for (const NamedKey& k : NAMED)
        if (!std::strcmp(k.name, name)) return k.word;
    // Ctrl with a letter gives the control codes 1..26 (Ctrl-C is the break).
    if (!std::strncmp(name, "Ctrl-", 5) && name[5] >= 'A' && name[5] <= 'Z' && name[6] == 0 && name[5] != 'C')
        return uint16_t(scan_of(char(name[5] - 'A' + 'a')) << 8 | (name[5] - 'A' + 1));
    return function_key(name);
}

bool key_known(const char* name) { return name && (is_break_name(name) || key_word(name) != 0); }

bool key_named(const char* name) {
    if (!name) return false;
    if (is_break_name(name)) {
        // Ctrl-C and Ctrl-Break put nothing into the buffer: the keyboard
        // handler raises the break, which DOS takes at its next check.
        dos::raise_break();
        return true;
    }
    uint16_t w = key_word(name);
    if (w == 0) return false;
    if (!key_push(w)) dos::beep(dos::BEL_HZ, dos::BEL_MS);  // the BIOS beeps at a full buffer
    return true;
}

void key_clear() { head = tail = 0; }

dos::ConsoleInput* keyboard_console() {
    static BiosConsole console;
    return &console;
}

}  // namespace pcat
