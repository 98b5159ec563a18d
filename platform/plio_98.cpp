// PLIO on the PC-9801: the keys themselves are reprogrammed through the DOS
// key-assignment service (INT DCh) to send the system's codes, so GetCh is
// the plain console read; while graphics are on the console operations go to
// ACCELA's console on the board's screen.
#include <cstdint>

#include "graphics.h"
#include "machine/dos/dos.h"
#include "plio.h"
#include "plio_dos.h"

namespace {

constexpr int KEYTABLE_SIZE = 386;  // 20 entries of 16 bytes, 11 of 6

// The system's definitions: F1..F10 and SHIFT+F1..F10 send 28 or 29 and a
// letter A..J; ROLL UP, ROLL DOWN, INS, DEL, up, left, right, down, HOME/CLR,
// HELP and SHIFT+HOME/CLR one code each.
struct KeyTable {
    uint8_t bytes[KEYTABLE_SIZE] = {};
};

KeyTable system_keys() {
    KeyTable t;
    for (int i = 0; i < 10; ++i) {
        t.bytes[16 * i] = 28;
        t.bytes[16 * i + 1] = uint8_t('A' + i);
        t.bytes[16 * (10 + i)] = 29;
        t.bytes[16 * (10 + i) + 1] = uint8_t('A' + i);
    }
    const uint8_t editing[11] = {26, 23, 15, 7, 5, 1, 4, 24, 17, 18, 17};
    for (int i = 0; i < 11; ++i) t.bytes[320 + 6 * i] = editing[i];
    return t;
}

const KeyTable SYSTEM_KEYS = system_keys();
KeyTable user_keys;
bool user_keys_saved = false;

// INT DCh, CL 0Ch (read all) or 0Dh (set all), AX 0, DS:DX the table.
void key_service(int cl, const KeyTable* table) {
    dos::REGS r;
    dos::SREGS s;
    r.ax = 0;
    r.cx = uint16_t(cl);
    s.ds = dos::far_segment(table);
    r.dx = 0;
    dos::int86x(0xDC, &r, &r, &s);
}

}  // namespace

void InitKb() {
    key_service(0x0C, &user_keys);
    user_keys_saved = true;
    key_service(0x0D, &SYSTEM_KEYS);
}

// Without a preceding InitKb there is nothing of the user's to give back,
// and the keys stay as they are.
void TermKb() {
    if (user_keys_saved) key_service(0x0D, &user_keys);
}

int GetCh() { return dos::getch(); }

void Locate(int x, int y) {
    if (ACCELA_mode())
        ACCELA_locate(x, y);
    else
        plio::dos_locate(x, y);
}

void Color(int col) {
    if (ACCELA_mode())
        ACCELA_color(col);
    else
        plio::dos_color(col);
}

void Cls() {
    if (ACCELA_mode())
        ACCELA_cls();
    else
        plio::dos_cls();
}

int GetX() { return ACCELA_mode() ? ACCELA_x() : plio::dos_x(); }
int GetY() { return ACCELA_mode() ? ACCELA_y() : plio::dos_y(); }
