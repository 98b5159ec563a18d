// PLIO on both machines: the DOS text console's escape sequences, the key
// check, and the host utilities.
#include <cstring>

#include "machine/dos/dos.h"
#include "plio.h"
#include "plio_dos.h"

namespace plio {

void dos_locate(int x, int y) { dos::eprintf("\033[%d;%dH", y, x); }

void dos_color(int col) {
    static const int ansi[8] = {30, 34, 32, 36, 31, 35, 33, 37};
    if (col > 7) col -= 8;
    int code = col >= 0 && col <= 7 ? ansi[col] : 37;
    dos::eprintf("\033[%dm", code);
}

void dos_cls() { dos::eprintf("\033[2J"); }

// The text cursor as the console's bytes moved it.
int dos_x() {
    int col, row;
    dos::text_cursor(&col, &row);
    return col;
}

int dos_y() {
    int col, row;
    dos::text_cursor(&col, &row);
    return row;
}

}  // namespace plio

int KbHit() { return dos::kbhit(); }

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
