// The BIOS keyboard of the PC/AT: a buffer of 15 key words (scan code in the
// high byte, character in the low byte), which DOS reads as its console.
#include <cstring>

#include "machine/dos/dos.h"
#include "machine/front/keys.h"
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

using front::Key;

struct NamedKey {
    Key::Kind kind;
    uint16_t word;
};

constexpr NamedKey NAMED[] = {
    {Key::up, 0x4800},         {Key::down, 0x5000}, {Key::left, 0x4B00},  {Key::right, 0x4D00},
    {Key::home, 0x4700},       {Key::end, 0x4F00},  {Key::pg_up, 0x4900}, {Key::pg_dn, 0x5100},
    {Key::ins, 0x5200},        {Key::del, 0x5300},  {Key::enter, 0x1C0D}, {Key::esc, 0x011B},
    {Key::backspace, 0x0E08},  {Key::tab, 0x0F09},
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

}  // namespace

bool key_push(uint16_t word) {
    int next = (tail + 1) % SLOTS;
    if (next == head) return false;
    ring[tail] = word;
    tail = next;
    return true;
}

uint16_t key_word(Key k) {
    switch (k.kind) {
    case Key::character: return k.n >= 0x20 && k.n < 0x7F ? uint16_t(scan_of(char(k.n)) << 8 | k.n) : 0;
    // Ctrl with a letter gives the control codes 1..26 (Ctrl-C is the break).
    case Key::ctrl:
        return k.is_break() ? 0 : uint16_t(scan_of(char(k.n - 'A' + 'a')) << 8 | (k.n - 'A' + 1));
    case Key::function:
        if (k.n == 11) return 0x8500;
        if (k.n == 12) return 0x8600;
        return uint16_t((58 + k.n) << 8);  // F1 is 59
    case Key::shift_function: return uint16_t((83 + k.n) << 8);  // Shift+F1 is 84
    default: break;
    }
    for (const NamedKey& n : NAMED)
        if (n.kind == k.kind) return n.word;
    return 0;
}

bool key_known(Key k) { return k.is_break() || key_word(k) != 0; }

bool key_pressed(Key k) {
    if (k.is_break()) {
        // Ctrl-C and Ctrl-Break put nothing into the buffer: the keyboard
        // handler raises the break, which DOS takes at its next check.
        dos::raise_break();
        return true;
    }
    uint16_t w = key_word(k);
    if (w == 0) return false;
    if (!key_push(w)) dos::beep(dos::BEL_HZ, dos::BEL_MS);  // the BIOS beeps at a full buffer
    return true;
}

uint16_t key_word(const char* name) { return name ? key_word(front::key_from_name(name)) : 0; }
bool key_known(const char* name) { return name && key_known(front::key_from_name(name)); }
bool key_named(const char* name) { return name && key_pressed(front::key_from_name(name)); }

void key_clear() { head = tail = 0; }

dos::ConsoleInput* keyboard_console() {
    static BiosConsole console;
    return &console;
}

}  // namespace pcat
