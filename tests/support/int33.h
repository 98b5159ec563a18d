// One call of the mouse driver as a program makes it: the function in AX,
// its inputs in BX, CX, DX (and ES), the driver's answer returned.
#pragma once

#include <cstdint>

#include "machine/dos/dos.h"

inline dos::REGS int33(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0, dos::SREGS* s = nullptr) {
    dos::REGS r;
    r.ax = ax;
    r.bx = bx;
    r.cx = cx;
    r.dx = dx;
    dos::SREGS local;
    dos::int86x(0x33, &r, &r, s ? s : &local);
    return r;
}
