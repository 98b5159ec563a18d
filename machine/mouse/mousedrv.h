// The INT 33h mouse driver, as either machine loads it: Microsoft-compatible
// or the NEC dialect. It keeps the position, the ranges, the rate at which
// mickeys become pixels, the buttons with their press counts and the
// program's event handler (function 0Ch). Whether anything draws a pointer is
// the machine's: the PC/AT's driver draws one into the picture, through the
// Pointer it installs with; the PC-9801's draws none, the GA board's cursor
// being the program's to move.
#pragma once

#include "machine/dos/dos.h"

namespace mousedrv {

enum class MouseDriver { none, ms, nec };

// The driver TALM_MOUSE names: `fallback` when unset or empty; false for an
// unknown name.
bool mouse_driver_named(const char* name, MouseDriver fallback, MouseDriver* d);

// A pointer the driver draws itself, told what it needs to know.
struct Pointer {
    void (*reset)();  // function 0 and installation: hidden, the default shape
    void (*moved)();  // the position changed
    // A function of the pointer's own (show, hide, shape); one it does not
    // have leaves the registers alone.
    void (*function)(dos::REGS& r, dos::SREGS& s);
};

// Installs the driver at INT 33h (or none) for a screen of width x height
// pixels, with `pointer` (null: the driver draws nothing); fresh state, as
// after function 0.
void install(MouseDriver d, int width, int height, const Pointer* pointer);
MouseDriver mouse_driver();

// What the hand does: absolute position (clamped to the driver's range),
// relative motion in mickeys (turned into pixels at the rate set with
// function 0Fh), buttons (0 left, 1 right; others are no button). The
// program's event handler is called from inside these, which stand in for
// the driver's interrupt.
void mouse_move_to(int x, int y);
void mouse_move_by(int mickeys_x, int mickeys_y);
void mouse_button(int button, bool down);
void mouse_position(int* x, int* y);
int mouse_rate_x();  // mickeys per 8 pixels, as last set
int mouse_rate_y();

}  // namespace mousedrv
