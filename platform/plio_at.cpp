// PLIO on the PC/AT: the keyboard with its two-byte codes translated as keys
// are read, the DOS text console, and host utilities.
#include <cstring>

#include "machine/dos/dos.h"
#include "plio.h"

namespace {

// The text cursor as Locate last put it; the DOS console starts at the top left.
int cursor_x = 1, cursor_y = 1;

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

int KbHit() { return dos::kbhit(); }

void Locate(int x, int y) {
    cursor_x = x;
    cursor_y = y;
    dos::eprintf("\033[%d;%dH", y, x);
}

void Color(int col) {
    static const int ansi[8] = {30, 34, 32, 36, 31, 35, 33, 37};
    if (col > 7) col -= 8;
    int code = col >= 0 && col <= 7 ? ansi[col] : 37;
    dos::eprintf("\033[%dm", code);
}

void Cls() { dos::eprintf("\033[2J"); }

int GetX() { return cursor_x; }
int GetY() { return cursor_y; }
int GetMaxX() { return 80; }
int GetMaxY() { return 25; }

void Interval(unsigned ms) { dos::delay(ms & 0xFFFF); }

// Both '/' (this host's separator) and '\' (DOS's) cut. A root keeps its
// separator, whether a drive's ("A:\") or this host's ("/"), so that the
// result is still a directory; without any separator the result is empty.
void Argv0ToExecdir(const char* argv0, char* ExecDir) {
    std::strcpy(ExecDir, argv0);
    const char* last = nullptr;
    for (const char* p = ExecDir; *p; ++p)
        if (*p == '\\' || *p == '/') last = p;
    if (!last) {
        ExecDir[0] = 0;
        return;
    }
    std::size_t cut = std::size_t(last - ExecDir);
    if (cut == 0 || (cut == 2 && ExecDir[1] == ':')) ++cut;
    ExecDir[cut] = 0;
}

FILE* PLIO_fopen(const char* fname, const char* mode) {
    // DOS would ask the user to abort or retry a failing disk; on this host
    // a failing disk is already an ordinary failed call, so there is no
    // critical-error handler to install and the open is passed straight on.
    return dos::fopen(fname, mode);
}

void* PLIO_malloc(unsigned long n) { return dos::farmalloc(n); }

void PLIO_free(void* buf) { dos::farfree(buf); }

int PLIO_CloseRequest() { return dos::take_close_request() ? 1 : 0; }
