// GAMOUSE: the mouse services of the PC-9801. The pointer is the GA-1024
// board's own cursor, laid over the picture; the INT 33h driver gives only
// position, buttons, speed and ranges, and calls MouseMoveHandler on every
// movement to move the cursor.
#include <cstdint>
#include <cstdlib>

#include "machine/dos/dos.h"
#include "machine/pc98/ga.h"
#include "mouse_shared.h"
#include "mouselib.h"


namespace {

int CursorShown = 0;
int moved_x = 0, moved_y = 0;  // the position last handed to the handler
GAhwRegister handler_regs;
uint8_t cursor_screen[128] = {};
uint8_t cursor_pointer[128] = {};

// Function 0Ch straight to the interrupt, whatever MOUSE_FLAG says: the
// handler's installation and removal do not depend on the reset's answer.
void event_handler(uint16_t mask, dos::Vector handler) {
    if (!dos::getvect(0x33)) return;
    dos::REGS r;
    dos::SREGS s;
    r.ax = 0x0C;
    r.cx = mask;
    s.es = dos::far_code_segment(handler);
    r.dx = 0;
    dos::int86x(0x33, &r, &r, &s);
}

}  // namespace

// Called by the driver at interrupt time with the new position in CX, DX.
void MouseMoveHandler(dos::REGS& r, dos::SREGS& s) {
    (void)s;
    moved_x = int16_t(r.cx);
    moved_y = int16_t(r.dx);
    if (!CursorShown) return;
    GAsaveHwRegister(&handler_regs);
    GAdrawCursor(moved_x, moved_y);
    GArestoreHwRegister(&handler_regs);
}

void TermMouse() { event_handler(0, MouseMoveHandler); }

void initmouse() {
    mouse_shared::reset();
    setmousecursor(mp_nomal);
    event_handler(1, MouseMoveHandler);
    GAvideoConfig cfg{};
    GAgetVideoConfig(&cfg);
    // The screen's width and height, not its largest coordinates.
    setmouserangex(0, cfg.width);
    setmouserangey(0, cfg.height);
    static bool registered = false;
    if (!registered) {
        registered = true;
        std::atexit(TermMouse);
    }
}

void mouseon() {
    GAhwRegister regs;
    GAsaveHwRegister(&regs);
    int x, y;
    getmousexy(&x, &y);
    GAdrawCursor(x, y);
    GArestoreHwRegister(&regs);
    CursorShown = 1;
}

// The flag goes down before the cursor is erased, so that a movement
// arriving in between cannot bring the pointer back.
void mouseoff() {
    CursorShown = 0;
    GAeraseCursor();
}

void setmousecursor(unsigned* buf) {
    for (int i = 0; i < 128; ++i) {
        cursor_screen[i] = 0xFF;
        cursor_pointer[i] = 0;
    }
    for (int i = 0; i < 16; ++i) {
        cursor_pointer[4 * i] = uint8_t(buf[i] >> 8);
        cursor_pointer[4 * i + 1] = uint8_t(buf[i]);
    }
    GAsetCursor(cursor_screen, cursor_pointer);
}
