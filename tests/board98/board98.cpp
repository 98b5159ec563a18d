// board98: the PC-9801 powered on as ocr98 is, with nothing above the
// machine: the GA board shows a cyan screen, the NEC driver's movement
// handler moves the board's cursor, and each byte a key sends is printed as
// "key N". A close request ends it with "bye" and status 0.
#include <cstring>

#include "machine/dos/dos.h"
#include "machine/pc98/ga.h"

namespace {

void int33(uint16_t ax, uint16_t cx = 0, uint16_t dx = 0, dos::SREGS* s = nullptr) {
    dos::REGS r;
    r.ax = ax;
    r.cx = cx;
    r.dx = dx;
    dos::SREGS local;
    dos::int86x(0x33, &r, &r, s ? s : &local);
}

void moved(dos::REGS& r, dos::SREGS&) {
    GAhwRegister saved;
    GAsaveHwRegister(&saved);
    GAdrawCursor(r.cx, r.dx);
    GArestoreHwRegister(&saved);
}

}  // namespace

int main(int, char**) {
    if (GAinit(0) != 0) {
        dos::printf("Graphics Error\a\n");
        dos::exit(1);
    }
    GAcrtSel(1);
    const uint8_t cyan[3] = {0, 191, 191};
    GAsetPalette(cyan, 3);
    GAboxFill(0, 0, 1023, 767, 3);
    uint8_t keep[128], invert[128] = {};
    std::memset(keep, 0xFF, sizeof keep);
    invert[0] = 0x80;  // the hot spot alone
    GAsetCursor(keep, invert);
    int33(0);
    dos::SREGS s;
    s.es = dos::far_code_segment(moved);
    int33(0x0C, 1, 0, &s);
    int33(0x10, 0, 1024);
    int33(0x11, 0, 768);
    GAdrawCursor(512, 384);
    while (!dos::take_close_request()) {
        while (dos::kbhit()) dos::printf("key %d\n", dos::getch());
        int33(3);
    }
    GAterm(0);
    dos::printf("bye\n");
    return 0;
}
