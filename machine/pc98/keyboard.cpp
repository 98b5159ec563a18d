// The PC-9801 keyboard: a buffer of 16 key words (scan code in the high
// byte, the byte sent in the low byte), which DOS reads as its console. The
// function and editing keys send the bytes DOS has assigned to them; the
// assignments are read and set all at once through INT DCh (CL 0Ch, 0Dh).
#include <array>
#include <cstring>

#include "machine/dos/dos.h"
#include "machine/pc98/pc98.h"

namespace pc98 {

namespace {

constexpr int FKEYS = 20, FKEY_SIZE = 16;  // F1..F10, SHIFT+F1..F10
constexpr int EKEYS = 11, EKEY_SIZE = 6;   // ROLL UP .. SHIFT+HOME/CLR
static_assert(FKEYS * FKEY_SIZE + EKEYS * EKEY_SIZE == KEY_TABLE);

constexpr int SLOTS = 17;  // the ring keeps one free: 16 keys
uint16_t ring[SLOTS] = {};
int head = 0, tail = 0;
uint8_t keys[KEY_TABLE] = {};  // the definitions in force

struct Console : dos::ConsoleInput {
    bool ready() override { return head != tail; }
    uint16_t read() override {
        uint16_t w = ring[head];
        head = (head + 1) % SLOTS;
        return w;
    }
};

constexpr int entry_offset(int i) { return i < FKEYS ? i * FKEY_SIZE : FKEYS * FKEY_SIZE + (i - FKEYS) * EKEY_SIZE; }
constexpr int entry_size(int i) { return i < FKEYS ? FKEY_SIZE : EKEY_SIZE; }

constexpr char FKEY_LETTERS[] = "STUVWEJPQZ";
constexpr const char* EDIT_DEFAULTS[EKEYS] = {
    "\x12", "\x17", "\x1B" "P", "\x7F", "\x0B", "\x08", "\x0C", "\x0A", "\x1A", "\x1B" "?", "\x1E",
};

constexpr std::array<uint8_t, KEY_TABLE> build_defaults() {
    std::array<uint8_t, KEY_TABLE> t{};
    for (int i = 0; i < 10; ++i) {
        t[entry_offset(i)] = t[entry_offset(10 + i)] = 0x1B;
        t[entry_offset(i) + 1] = uint8_t(FKEY_LETTERS[i]);
        t[entry_offset(10 + i) + 1] = uint8_t(FKEY_LETTERS[i] - 'A' + 'a');
    }
    for (int i = 0; i < EKEYS; ++i)
        for (int j = 0; EDIT_DEFAULTS[i][j]; ++j) t[entry_offset(FKEYS + i) + j] = uint8_t(EDIT_DEFAULTS[i][j]);
    return t;
}

constexpr std::array<uint8_t, KEY_TABLE> DEFAULTS = build_defaults();

// The keys that send their definition: script name, table entry, scan code.
struct DefinedKey {
    const char* name;
    int entry;
    uint8_t scan;
};
constexpr DefinedKey EDIT_KEYS[] = {
    {"PgDn", 20, 0x36}, {"PgUp", 21, 0x37},  {"Ins", 22, 0x38},  {"Del", 23, 0x39},
    {"Up", 24, 0x3A},   {"Left", 25, 0x3B},  {"Right", 26, 0x3C}, {"Down", 27, 0x3D},
    {"Home", 28, 0x3E}, {"End", 29, 0x3F},   {"S-Home", 30, 0x3E},
};

struct PlainKey {
    const char* name;
    uint16_t word;
};
constexpr PlainKey PLAIN_KEYS[] = {
    {"Enter", 0x1C0D}, {"Esc", 0x001B}, {"Backspace", 0x0E08}, {"Tab", 0x0F09}, {"Space", 0x3420},
};

// F1..F10 (0..9) and S-F1..S-F10 (10..19); -1 for anything else.
int function_entry(const char* name) {
    int base = 0;
    if (!std::strncmp(name, "S-", 2)) {
        base = 10;
        name += 2;
    }
    if (name[0] != 'F' || name[1] < '1' || name[1] > '9') return -1;
    if (name[2] == 0) return base + name[1] - '1';
    if (name[1] == '1' && name[2] == '0' && name[3] == 0) return base + 9;
    return -1;
}

// Scan codes of the JIS layout's printable keys.
uint8_t scan_of(char c) {
    static const char* const rows[] = {"1234567890-^\\", "qwertyuiop@[", "asdfghjkl;:]", "zxcvbnm,./_"};
    static const char* const shifted[] = {"!\"#$%&'() =~|", "QWERTYUIOP`{", "ASDFGHJKL+*}", "ZXCVBNM<>?_"};
    static const uint8_t first[] = {0x01, 0x10, 0x1D, 0x29};
    if (c == ' ') return 0x34;
    for (int r = 0; r < 4; ++r) {
        if (const char* p = std::strchr(rows[r], c); p && c) return uint8_t(first[r] + (p - rows[r]));
        if (const char* p = std::strchr(shifted[r], c); p && c) return uint8_t(first[r] + (p - shifted[r]));
    }
    return 0;
}

bool is_break_name(const char* name) { return !std::strcmp(name, "Ctrl-C") || !std::strcmp(name, "Ctrl-Break"); }

// The bytes of a definition go in one after another; what does not fit is
// lost with a beep, as at a full buffer.
void send_entry(int i, uint8_t scan) {
    const uint8_t* e = keys + entry_offset(i);
    for (int j = 0; j < entry_size(i) && e[j]; ++j)
        if (!key_push(uint16_t(scan << 8 | e[j]))) {
            dos::beep(BEEP_HZ, BEEP_MS);
            return;
        }
}

// A key of a fixed byte: its word, or 0.
uint16_t plain_word(const char* name) {
    if (name[0] && name[1] == 0 && name[0] >= 0x20 && name[0] < 0x7F) return uint16_t(scan_of(name[0]) << 8 | uint8_t(name[0]));
    for (const PlainKey& k : PLAIN_KEYS)
        if (!std::strcmp(k.name, name)) return k.word;
    if (!std::strncmp(name, "Ctrl-", 5) && name[5] >= 'A' && name[5] <= 'Z' && name[6] == 0 && name[5] != 'C')
        return uint16_t(scan_of(char(name[5] - 'A' + 'a')) << 8 | (name[5] - 'A' + 1));
    return 0;
}

const DefinedKey* edit_key(const char* name) {
    for (const DefinedKey& k : EDIT_KEYS)
        if (!std::strcmp(k.name, name)) return &k;
    return nullptr;
}

// INT DCh, the DOS key-assignment service: CL 0Ch reads, CL 0Dh sets, with
// AX 0 the whole table at DS:DX. Other requests are not served here.
void intdc(dos::REGS& r, dos::SREGS& s) {
    uint8_t fn = uint8_t(r.cx & 0xFF);
    if (r.ax != 0 || (fn != 0x0C && fn != 0x0D)) return;
    uint8_t* p = static_cast<uint8_t*>(dos::far_pointer(s.ds, r.dx));
    if (!p) return;
    if (fn == 0x0C)
        std::memcpy(p, keys, KEY_TABLE);
    else
        std::memcpy(keys, p, KEY_TABLE);
}

}  // namespace

const uint8_t* default_keys() { return DEFAULTS.data(); }
const uint8_t* key_table() { return keys; }

bool key_push(uint16_t word) {
    int next = (tail + 1) % SLOTS;
    if (next == head) return false;
    ring[tail] = word;
    tail = next;
    return true;
}

bool key_known(const char* name) {
    return name && *name && (is_break_name(name) || function_entry(name) >= 0 || edit_key(name) || plain_word(name));
}

bool key_named(const char* name) {
    if (!key_known(name)) return false;
    if (is_break_name(name)) {
        // STOP and Ctrl-C put nothing into the buffer: they raise the break,
        // which DOS takes at its next check.
        dos::raise_break();
    } else if (int f = function_entry(name); f >= 0) {
        send_entry(f, uint8_t(0x62 + f % 10));
    } else if (const DefinedKey* k = edit_key(name)) {
        send_entry(k->entry, k->scan);
    } else if (!key_push(plain_word(name))) {
        dos::beep(BEEP_HZ, BEEP_MS);
    }
    return true;
}

void key_clear() { head = tail = 0; }

dos::ConsoleInput* keyboard_console() {
    static Console console;
    return &console;
}

void reset_keyboard() {
    key_clear();
    std::memcpy(keys, DEFAULTS.data(), KEY_TABLE);
    dos::setvect(0xDC, intdc);
}

}  // namespace pc98
