// The part of the mouse services that MOUSELIB (PC/AT) and GAMOUSE (PC-9801)
// share, over the INT 33h driver in either of its dialects: the register
// block, the driver's answers, speed and ranges.
#include <cstdint>

#include "mouse_shared.h"
#include "mouselib.h"

unsigned mp_nomal[16] = {0x8000, 0xC000, 0xA000, 0x9000, 0x8800, 0x8400, 0x8200, 0x8100,
                         0x8080, 0x87C0, 0x9400, 0xAA00, 0xC500, 0x8500, 0x0280, 0x0300};
unsigned mp_bunsyo[16] = {0xFFFF, 0x8001, 0x8001, 0x8001, 0x8001, 0x8001, 0x803F, 0x8022,
                          0x8024, 0x8028, 0xFFF0, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000};

namespace mouse_shared {

int MOUSE_FLAG = 0;
dos::REGS mp;
dos::SREGS mps;

void reset() {
    mp.ax = 0;
    // A vector that points nowhere is not called: no driver answers 0.
    if (dos::getvect(0x33)) dos::int86x(0x33, &mp, &mp, &mps);
    MOUSE_FLAG = int16_t(mp.ax);
}

}  // namespace mouse_shared

using mouse_shared::MOUSE_FLAG;
using mouse_shared::mp;
using mouse_shared::mps;

namespace {

int16_t sword(uint16_t w) { return int16_t(w); }

}  // namespace

int mouse(int x) {
    if (MOUSE_FLAG != -1) return 0;
    mp.ax = uint16_t(x);
    dos::int86x(0x33, &mp, &mp, &mps);
    return sword(mp.ax);
}

int mouse_maker() {
    if (MOUSE_FLAG == 0) return 0;
    mouse(3);
    return mp.ax == 3 ? 77 : 78;
}

void getmousexy(int* x, int* y) {
    if (MOUSE_FLAG == 0) {
        // No driver, no pointer: a fixed position, so that whatever another
        // call left in CX and DX never reads as a movement.
        *x = 0;
        *y = 0;
        return;
    }
    mouse(3);
    *x = sword(mp.cx);
    *y = sword(mp.dx);
}

int mouselkey() {
    if (MOUSE_FLAG == 0) return 0;
    mouse(3);
    int ax = sword(mp.ax);
    return ax == -1 || (ax == 3 && (mp.bx & 1)) ? 1 : 0;
}

int mouserkey() {
    if (MOUSE_FLAG == 0) return 0;
    mouse(3);
    int ax = sword(mp.ax);
    return sword(mp.bx) == -1 || (ax == 3 && (mp.bx & 2)) ? 1 : 0;
}

void mousespeed(int n) {
    mp.cx = mp.dx = uint16_t(n);
    mouse(0x0F);
}

namespace {

// Each dialect has its own pair of range functions.
void set_range(int lo, int hi, int microsoft_function, int nec_function) {
    int maker = mouse_maker();
    if (maker == 0) return;
    mp.cx = uint16_t(lo);
    mp.dx = uint16_t(hi);
    mouse(maker == 77 ? microsoft_function : nec_function);
}

}  // namespace

void setmouserangex(int x1, int x2) { set_range(x1, x2, 7, 0x10); }
void setmouserangey(int y1, int y2) { set_range(y1, y2, 8, 0x11); }

void mousexy(int x, int y) {
    mp.cx = uint16_t(x);
    mp.dx = uint16_t(y);
    mouse(4);
}

int mouselcount() {
    if (MOUSE_FLAG == 0) return 0;
    mp.bx = 0;
    mouse(5);
    return mp.bx;
}

int ismouse() { return MOUSE_FLAG; }
