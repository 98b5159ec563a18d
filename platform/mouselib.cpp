// MOUSELIB: the mouse services of the PC/AT, whose INT 33h driver draws the
// pointer into the picture itself.
#include <cstdint>

#include "machine/dos/dos.h"
#include "mouse_shared.h"
#include "mouselib.h"

using mouse_shared::mp;
using mouse_shared::mps;

void initmouse() {
    mouse_shared::reset();
    setmousecursor(mp_nomal);
}

void mouseon() { mouse(1); }
void mouseoff() { mouse(2); }

void setmousecursor(unsigned* buf) {
    static uint16_t mpbuf[48];
    // Asked first: function 3 overwrites the registers filled below.
    bool microsoft = mouse_maker() == 77;
    for (int i = 0; i < 16; ++i) {
        uint16_t w = uint16_t(buf[i]);
        mpbuf[i] = microsoft ? 0xFFFF : uint16_t(w << 8 | w >> 8);
        mpbuf[16 + i] = microsoft ? w : 0;
    }
    mp.bx = 0;
    mp.cx = 0;
    mps.es = dos::far_segment(mpbuf);
    mp.dx = 0;
    mouse(9);
    if (!microsoft) {
        mp.bx = 2;
        mouse(0x12);
    }
}
