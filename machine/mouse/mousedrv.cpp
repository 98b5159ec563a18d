// The INT 33h driver's state and functions, shared by both machines; the
// pointer, where the machine's driver draws one, hangs on the Pointer hooks.
#include "machine/mouse/mousedrv.h"

#include <algorithm>
#include <cstring>

namespace mousedrv {

namespace {

struct Driver {
    MouseDriver kind = MouseDriver::none;
    const Pointer* pointer = nullptr;
    int width = 0, height = 0;
    int x = 0, y = 0;
    bool left = false, right = false;
    int rate_x = 8, rate_y = 8;  // mickeys per 8 pixels
    int acc_x = 0, acc_y = 0;    // mickeys * 8 not yet turned into pixels
    int min_x = 0, max_x = 0, min_y = 0, max_y = 0;
    int presses[2] = {}, press_x[2] = {}, press_y[2] = {};
    uint16_t event_mask = 0, handler_seg = 0, handler_off = 0;
    bool in_handler = false;
};

Driver drv;

int buttons() { return (drv.left ? 1 : 0) | (drv.right ? 2 : 0); }

// The program's event handler (function 0Ch), called as the driver's
// interrupt calls it: AX the condition, BX buttons, CX/DX the position. An
// interrupt does not break into its own handler, so a handler that moves the
// mouse is not entered again.
void notify(uint16_t condition) {
    if (!(drv.event_mask & condition) || drv.in_handler) return;
    dos::Vector fn = dos::far_code(drv.handler_seg, drv.handler_off);
    if (!fn) return;
    dos::REGS r;
    r.ax = condition;
    r.bx = uint16_t(buttons());
    r.cx = uint16_t(drv.x);
    r.dx = uint16_t(drv.y);
    dos::SREGS s;
    drv.in_handler = true;
    fn(r, s);
    drv.in_handler = false;
}

// Returns whether the pointer moved.
bool place(int x, int y) {
    x = std::clamp(x, drv.min_x, drv.max_x);
    y = std::clamp(y, drv.min_y, drv.max_y);
    if (x == drv.x && y == drv.y) return false;
    drv.x = x;
    drv.y = y;
    if (drv.pointer) drv.pointer->moved();
    return true;
}

// A movement the handler hears of; a range that pulls the pointer in is not
// one.
void move(int x, int y) {
    if (place(x, y)) notify(1);
}

void set_range(int a, int b, int* lo, int* hi) {
    *lo = std::min(a, b);
    *hi = std::max(a, b);
    place(drv.x, drv.y);
}

// The buttons are the hand's and stay as they are.
void fn_reset(dos::REGS& r) {
    if (drv.pointer) drv.pointer->reset();
    drv.x = drv.width / 2;
    drv.y = drv.height / 2;
    drv.rate_x = drv.rate_y = 8;
    drv.acc_x = drv.acc_y = 0;
    drv.min_x = 0;
    drv.max_x = drv.width - 1;
    drv.min_y = 0;
    drv.max_y = drv.height - 1;
    std::memset(drv.presses, 0, sizeof drv.presses);
    drv.event_mask = 0;
    r.ax = 0xFFFF;
    r.bx = 2;
}

void fn_status(dos::REGS& r) {
    dos::mouse_polled();  // the host hands over what the hand did first
    r.cx = uint16_t(drv.x);
    r.dx = uint16_t(drv.y);
    if (drv.kind == MouseDriver::nec) {
        r.ax = drv.left ? 0xFFFF : 0;
        r.bx = drv.right ? 0xFFFF : 0;
    } else {
        r.bx = uint16_t(buttons());
    }
}

void fn_press_count(dos::REGS& r) {
    int b = r.bx == 1 ? 1 : 0;
    r.ax = uint16_t(buttons());
    r.bx = uint16_t(drv.presses[b]);
    r.cx = uint16_t(drv.press_x[b]);
    r.dx = uint16_t(drv.press_y[b]);
    drv.presses[b] = 0;
}

[[gnu::noinline]] void int33_other(dos::REGS& r, dos::SREGS& s);

// The program asks for the position and buttons on every pass of its loop,
// and hides and shows the pointer around every reading of the screen:
// those calls go straight through.
void int33(dos::REGS& r, dos::SREGS& s) {
    if (r.ax == 0x03)
        fn_status(r);
    else if (r.ax == 0x01 || r.ax == 0x02) {
        if (drv.pointer) drv.pointer->function(r, s);
    } else
        int33_other(r, s);
}

void int33_other(dos::REGS& r, dos::SREGS& s) {
    bool nec = drv.kind == MouseDriver::nec;
    switch (r.ax) {
    case 0x00: fn_reset(r); break;
    case 0x03: fn_status(r); break;
    case 0x04: move(int16_t(r.cx), int16_t(r.dx)); break;
    case 0x05: fn_press_count(r); break;
    case 0x07:
        if (!nec) set_range(int16_t(r.cx), int16_t(r.dx), &drv.min_x, &drv.max_x);
        break;
    case 0x08:
        if (!nec) set_range(int16_t(r.cx), int16_t(r.dx), &drv.min_y, &drv.max_y);
        break;
    case 0x0C:
        drv.event_mask = r.cx;
        drv.handler_seg = s.es;
        drv.handler_off = r.dx;
        break;
    case 0x0F:
        // Below 1 mickey per 8 pixels the ratio means nothing; the driver keeps 1.
        drv.rate_x = std::max<int>(1, int16_t(r.cx));
        drv.rate_y = std::max<int>(1, int16_t(r.dx));
        break;
    case 0x10:
        if (nec) set_range(int16_t(r.cx), int16_t(r.dx), &drv.min_x, &drv.max_x);
        break;
    case 0x11:
        if (nec) set_range(int16_t(r.cx), int16_t(r.dx), &drv.min_y, &drv.max_y);
        break;
    default:
        // Show, hide and shapes belong to the pointer; without one, and for
        // functions this driver does not have, the registers stay alone.
        if (drv.pointer) drv.pointer->function(r, s);
        break;
    }
}

// Mickeys to pixels at `rate` mickeys per 8 pixels; the remainder is kept so
// that slow motion is not lost.
int mickeys_to_pixels(int mickeys, int rate, int* acc) {
    *acc += mickeys * 8;
    int px = *acc / rate;
    *acc -= px * rate;
    return px;
}

}  // namespace

bool mouse_driver_named(const char* name, MouseDriver fallback, MouseDriver* d) {
    if (!name || !*name)
        *d = fallback;
    else if (!std::strcmp(name, "ms"))
        *d = MouseDriver::ms;
    else if (!std::strcmp(name, "nec"))
        *d = MouseDriver::nec;
    else if (!std::strcmp(name, "none"))
        *d = MouseDriver::none;
    else
        return false;
    return true;
}

void install(MouseDriver d, int width, int height, const Pointer* pointer) {
    drv = Driver{};
    drv.kind = d;
    drv.pointer = pointer;
    drv.width = width;
    drv.height = height;
    dos::REGS r;
    fn_reset(r);
    dos::setvect(0x33, d == MouseDriver::none ? nullptr : int33);
}

MouseDriver mouse_driver() { return drv.kind; }

void mouse_move_to(int x, int y) { move(x, y); }

void mouse_move_by(int mickeys_x, int mickeys_y) {
    int dx = mickeys_to_pixels(mickeys_x, drv.rate_x, &drv.acc_x);
    int dy = mickeys_to_pixels(mickeys_y, drv.rate_y, &drv.acc_y);
    move(drv.x + dx, drv.y + dy);
}

void mouse_button(int button, bool down) {
    if (button < 0 || button > 1) return;
    bool& b = button == 0 ? drv.left : drv.right;
    if (b == down) return;
    b = down;
    if (down) {
        ++drv.presses[button];
        drv.press_x[button] = drv.x;
        drv.press_y[button] = drv.y;
    }
    notify(uint16_t(1 << (1 + 2 * button + (down ? 0 : 1))));
}

void mouse_position(int* x, int* y) {
    *x = drv.x;
    *y = drv.y;
}

int mouse_rate_x() { return drv.rate_x; }
int mouse_rate_y() { return drv.rate_y; }

}  // namespace mousedrv
