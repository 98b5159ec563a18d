// PLIO on the PC/AT: the keyboard with its two-byte codes translated as keys
// are read, and the DOS text console.
#include "machine/dos/dos.h"
#include "plio.h"
#include "plio_dos.h"

namespace {

// Second byte of a two-byte key (its scan code) to the system's key code.
int translate_scan(int ch2) {
    switch (ch2) {
    case 71: return 17;  // Home
    case 72: return 5;   // Up
    case 73: return 23;  // PgUp
    case 75: return 1;   // Left
    case 77: return 4;   // Right
    case 79: return 18;  // End
    case 80: return 24;  // Down
    case 81: return 26;  // PgDn
    case 82: return 15;  // Ins
    case 83: return 7;   // Del
    default: return 0;
    }
}

}  // namespace

void InitKb() {}
void TermKb() {}

int GetCh() {
    int ch = dos::getch();
    if (ch != 0) return ch;
    int ch2 = dos::getch();
    if (ch2 >= 59 && ch2 <= 68) {  // F1..F10: 28, then A..J at the next read
        dos::ungetch(ch2 + 6);
        return 28;
    }
    if (ch2 >= 84 && ch2 <= 93) {  // Shift+F1..F10: 29, then A..J
        dos::ungetch(ch2 - 19);
        return 29;
    }
    return translate_scan(ch2);
}

void Locate(int x, int y) { plio::dos_locate(x, y); }
void Color(int col) { plio::dos_color(col); }
void Cls() { plio::dos_cls(); }
int GetX() { return plio::dos_x(); }
int GetY() { return plio::dos_y(); }
