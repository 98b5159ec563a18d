// The emulated PC-9801 with its GA-1024 board, seen from the side of the
// person (the front end) and of tests: the board's planes, palette, cursor and
// input-method line; the INT 33h driver (drawing nothing); the keyboard with
// its key definitions; port 6Ah and the speaker. The program reaches them only
// through ga.h, ports.h, INT 33h, INT DCh, INT 29h and DOS console input.
#pragma once

#include <cstdint>

#include "machine/dos/dos.h"
#include "machine/mouse/mousedrv.h"
#include "machine/front/keys.h"
#include "machine/pc98/ga.h"

namespace front {
struct Machine;
}

namespace pc98 {

// ---- the GA-1024 board --------------------------------------------------------

constexpr int WIDTH = 1024;  // GA mode 0
constexpr int HEIGHT = 768;
constexpr int PLANES = 2;    // pages: one shown, one drawn (may be the same)
constexpr int CURSOR = 32;   // the hardware cursor is 32x32
constexpr int FEP_ROWS = 16;

struct Board {
    bool on = false;   // between GAinit and GAterm
    bool crt = false;  // GAcrtSel(1): the board's picture is on the display
    int visual = 0, active = 0;
    uint8_t palette[256][3] = {};
    GAclipRgn clip = {0, 0, WIDTH - 1, HEIGHT - 1};  // within the board; empty when left > right
    bool clip_on = true;
    uint8_t tile[64] = {};
    uint8_t cursor_and[128] = {}, cursor_xor[128] = {};  // rows of 4 bytes, leftmost pixel in bit 7
    bool cursor_shown = false;
    int cursor_x = 0, cursor_y = 0;  // top left of the 32x32 cell, the hot spot
    bool fep = false;                // the input-method line is shown
    int fep_y = HEIGHT - FEP_ROWS;
    uint8_t fep_colours[8] = {};
    uint32_t generation = 0;  // changes whenever what is seen may have changed
};
Board& board();
// Plane p's pixels, row after row, one colour index a byte.
uint8_t* plane(int p);
// The board's font: 16 rows of the 8x16 cell for byte c, leftmost pixel in bit 7.
const uint8_t* glyph(uint8_t c);

// What a person sees: black unless the board is on and selected; else the
// visual plane with the input-method line and then the cursor laid over it.
//
// The input-method line (GAfepSet) covers rows fep_y .. fep_y + 15 with its
// colour 0 and shows the input mode "A" (alphanumeric, the only one this board
// knows) in its colour 7 in the line's first cell; nothing of it is in the
// picture.
//
// The cursor: under a 0 bit of the first mask the pixel becomes 0, under a 1
// bit it is kept; a 1 bit of the second mask then inverts it (xor 255).
void screen(uint8_t* out);

// What the GA library finds when it starts: the board with its resident
// driver (which names itself "$GA-1024"), no board at all, or the board with
// no driver that answers so. Set once at power-on (TALM_GA); GAinit fails
// without either.
enum class GaInstall { installed, missing, nodriver };
void install_ga(GaInstall g);
// TALM_GA's values: installed (or unset), missing, nodriver. False for others.
bool ga_install_named(const char* name, GaInstall* out);
// The name the resident driver answers with; empty when none answers.
const char* ga_driver_name();
bool ga_board_present();

// ---- mouse (INT 33h) --------------------------------------------------------

// The driver is the one both machines load (mousedrv.h: what the hand does);
// this machine's draws nothing. The program's event handler (function 0Ch) is
// called from inside what the hand does, which stands in for the driver's
// interrupt.
using mousedrv::MouseDriver;
constexpr MouseDriver DEFAULT_MOUSE = MouseDriver::nec;
// Installs the driver at INT 33h (or none); fresh state.
void install_mouse(MouseDriver d);

// ---- keyboard ---------------------------------------------------------------

// The key definitions in the layout of the DOS key-assignment service
// (INT DCh, CL 0Ch read all, CL 0Dh set all): 20 entries of 16 bytes for
// F1..F10 and SHIFT+F1..F10, then 11 of 6 bytes for ROLL UP, ROLL DOWN, INS,
// DEL, up, left, right, down, HOME/CLR, HELP and SHIFT+HOME/CLR; each the
// bytes the key sends, ended by 0 (or by the entry's end).
constexpr int KEY_TABLE = 386;
// The machine's own definitions, what the keys send after a reset:
//   F1..F10        ESC followed by S T U V W E J P Q Z
//   SHIFT+F1..F10  ESC followed by s t u v w e j p q z
//   ROLL UP 12h, ROLL DOWN 17h, INS ESC P, DEL 7Fh, up 0Bh, left 08h,
//   right 0Ch, down 0Ah, HOME/CLR 1Ah, HELP ESC ?, SHIFT+HOME/CLR 1Eh.
const uint8_t* default_keys();
const uint8_t* key_table();  // the definitions in force

// One key word (scan << 8 | byte) into the key buffer; false when it is full.
bool key_push(uint16_t word);
// One keystroke; false for a key this keyboard does not have. Function and
// editing keys send the bytes of their current definition; Ctrl-C and
// Ctrl-Break (STOP) raise the break. On this keyboard PgUp is ROLL DOWN, PgDn
// ROLL UP, End HELP, Home HOME/CLR and S-Home SHIFT+HOME/CLR.
bool key_pressed(front::Key k);
bool key_known(front::Key k);
// The same by the names input scripts use.
bool key_named(const char* name);
bool key_known(const char* name);
void key_clear();
dos::ConsoleInput* keyboard_console();

// ---- ports and speaker -----------------------------------------------------------

uint8_t display_mode();      // the last byte written to port 6Ah (FFh before any)
int display_mode_writes();   // how many were written since the reset

// The PC-9801's beep, for the keyboard's full buffer and the console's BEL.
constexpr unsigned BEEP_HZ = 2000;
constexpr unsigned BEEP_MS = 50;

// ---- the machine ------------------------------------------------------------------

// Each device back to its power-on state (reset calls them all).
void reset_board();
void reset_keyboard();
void reset_ports();

// Back to power-on state: board off and black, default palette, key buffer
// empty and the machine's own key definitions, INT 29h and INT DCh in place,
// mouse driver as given. Tests call it between cases.
void reset(MouseDriver d = DEFAULT_MOUSE);
// The PC-9801 as a front end (window or replay) sees it.
front::Machine front_machine();

}  // namespace pc98
