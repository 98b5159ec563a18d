// The emulated PC/AT: its VGA picture, its INT 33h mouse driver and its BIOS
// keyboard, seen from the side of the person (the front end) and of tests.
// The program reaches them only through graphics.h, INT 33h and DOS console
// input.
#pragma once

#include <cstdint>

#include "machine/dos/dos.h"
#include "machine/mouse/mousedrv.h"
#include "machine/front/keys.h"
#include "machine/pcat/picture.h"

namespace front {
struct Machine;
}

namespace pcat {

// ---- VGA picture ------------------------------------------------------------

// The 16 VGA colours, red, green, blue.
extern const uint8_t PALETTE[16][3];

// ---- mouse (INT 33h) --------------------------------------------------------

// The driver is the one both machines load (mousedrv.h: what the hand does);
// this machine's draws the pointer into the picture.
using mousedrv::MouseDriver;
constexpr MouseDriver DEFAULT_MOUSE = MouseDriver::ms;
// Installs the driver at INT 33h (or none); fresh state, pointer hidden.
void install_mouse(MouseDriver d);
int mouse_hide_count();  // 0 shown, below 0 hidden

// ---- keyboard ---------------------------------------------------------------

// Puts one BIOS word (scan << 8 | character) into the key buffer; false when
// the buffer is full (the BIOS then beeps).
bool key_push(uint16_t word);
// One keystroke; false for a key this keyboard does not have.
bool key_pressed(front::Key k);
// The BIOS word for a key; 0 when there is none. Ctrl-C and Ctrl-Break give 0
// and raise the break instead (key_pressed does that).
uint16_t key_word(front::Key k);
bool key_known(front::Key k);  // key_pressed would take it
// The same by the names input scripts use (the README lists them).
bool key_named(const char* name);
uint16_t key_word(const char* name);
bool key_known(const char* name);
void key_clear();
// The key buffer as DOS reads its console.
dos::ConsoleInput* keyboard_console();

// Back to power-on state: picture black, text mode, key buffer empty, mouse
// driver as TALM_MOUSE says (or `d`). Tests call it between cases.
void reset(MouseDriver d = DEFAULT_MOUSE);
// The PC/AT as a front end (window or replay) sees it.
front::Machine front_machine();

}  // namespace pcat
