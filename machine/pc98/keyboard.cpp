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

using front::Key;

// The keys that send their definition: the key, table entry, scan code.
struct DefinedKey {
    Key::Kind kind;
    int entry;
    uint8_t scan;
};
constexpr DefinedKey EDIT_KEYS[] = {
    {Key::pg_dn, 20, 0x36}, {Key::pg_up, 21, 0x37}, {Key::ins, 22, 0x38},  {Key::del, 23, 0x39},
    {Key::up, 24, 0x3A},    {Key::left, 25, 0x3B},  {Key::right, 26, 0x3C}, {Key::down, 27, 0x3D},
    {Key::home, 28, 0x3E},  {Key::end, 29, 0x3F},   {Key::shift_home, 30, 0x3E},
};

struct PlainKey {
    Key::Kind kind;
    uint16_t word;
};
constexpr PlainKey PLAIN_KEYS[] = {
    {Key::enter, 0x1C0D}, {Key::esc, 0x001B}, {Key::backspace, 0x0E08}, {Key::tab, 0x0F09},
};

// F1..F10 (0..9) and S-F1..S-F10 (10..19); -1 for anything else.
int function_entry(Key k) {
    if (k.kind == Key::function && k.n <= 10) return k.n - 1;
    if (k.kind == Key::shift_function) return 10 + k.n - 1;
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
uint16_t plain_word(Key k) {
    if (k.kind == Key::character) return k.n >= 0x20 && k.n < 0x7F ? uint16_t(scan_of(char(k.n)) << 8 | k.n) : 0;
    if (k.kind == Key::ctrl && !k.is_break()) return uint16_t(scan_of(char(k.n - 'A' + 'a')) << 8 | (k.n - 'A' + 1));
    for (const PlainKey& p : PLAIN_KEYS)
        if (p.kind == k.kind) return p.word;
    return 0;
}

const DefinedKey* edit_key(Key k) {
    for (const DefinedKey& d : EDIT_KEYS)
        if (d.kind == k.kind) return &d;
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

bool key_known(Key k) { return k.is_break() || function_entry(k) >= 0 || edit_key(k) || plain_word(k); }

bool key_pressed(Key k) {
    if (!key_known(k)) return false;
    if (k.is_break()) {
        // STOP and Ctrl-C put nothing into the buffer: they raise the break,
        // which DOS takes at its next check.
        dos::raise_break();
    } else if (int f = function_entry(k); f >= 0) {
        send_entry(f, uint8_t(0x62 + f % 10));
    } else if (const DefinedKey* d = edit_key(k)) {
        send_entry(d->entry, d->scan);
    } else if (!key_push(plain_word(k))) {
        dos::beep(BEEP_HZ, BEEP_MS);
    }
    return true;
}

bool key_known(const char* name) { return name && key_known(front::key_from_name(name)); }
bool key_named(const char* name) { return name && key_pressed(front::key_from_name(name)); }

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
