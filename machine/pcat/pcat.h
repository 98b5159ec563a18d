// The emulated PC/AT: its VGA picture, its INT 33h mouse driver and its BIOS
// keyboard, seen from the side of the person (the front end) and of tests.
// The program reaches them only through graphics.h, INT 33h and DOS console
// input.
#pragma once

#include <cstdint>

#include "machine/dos/dos.h"
#include "machine/pcat/picture.h"

namespace front {
struct Machine;
}

namespace pcat {

// ---- VGA picture ------------------------------------------------------------

// The 16 VGA colours, red, green, blue.
extern const uint8_t PALETTE[16][3];

// ---- mouse (INT 33h) --------------------------------------------------------

enum class MouseDriver { none, ms, nec };
// Installs the driver at INT 33h (or none); fresh state, pointer hidden.
void install_mouse(MouseDriver d);
MouseDriver mouse_driver();

// What the hand does: absolute pointer position (clamped to the driver's
// range), relative motion in mickeys (turned into pixels at the rate set with
// function 0Fh), buttons (0 left, 1 right).
void mouse_move_to(int x, int y);
void mouse_move_by(int mickeys_x, int mickeys_y);
void mouse_button(int button, bool down);
void mouse_position(int* x, int* y);
int mouse_rate_x();  // mickeys per 8 pixels, as last set
int mouse_rate_y();
int mouse_hide_count();  // 0 shown, below 0 hidden

// ---- keyboard ---------------------------------------------------------------

// Puts one BIOS word (scan << 8 | character) into the key buffer; false when
// the buffer is full (the BIOS then beeps).
bool key_push(uint16_t word);
// A key as an input script names it (the README lists them); false for an unknown name.
bool key_named(const char* name);
// The BIOS word for a key name; 0 when unknown. Ctrl-C and Ctrl-Break give 0
// and raise the break instead (key_named does that).
uint16_t key_word(const char* name);
bool key_known(const char* name);  // key_named would take it
void key_clear();
// The key buffer as DOS reads its console.
dos::ConsoleInput* keyboard_console();

// Back to power-on state: picture black, text mode, key buffer empty, mouse
// driver as TALM_MOUSE says (or `d`). Tests call it between cases.
void reset(MouseDriver d = MouseDriver::ms);
// The PC/AT as a front end (window or replay) sees it.
front::Machine front_machine();

// The driver TALM_MOUSE names (ms when unset); false for an unknown name.
bool mouse_driver_named(const char* name, MouseDriver* d);

}  // namespace pcat
