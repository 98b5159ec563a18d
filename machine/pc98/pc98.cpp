// Power-on state of the PC-9801 and the machine as a front end sees it.
#include <cstring>

#include "machine/dos/dos.h"
#include "machine/front/front.h"
#include "machine/pc98/pc98.h"

namespace pc98 {

// The GA board's cursor is the pointer, moved by the program: the driver
// draws none.
void install_mouse(MouseDriver d) { mousedrv::install(d, WIDTH, HEIGHT, nullptr); }

front::Machine front_machine() {
    front::Machine m;
    m.name = "ocr98";
    m.width = WIDTH;
    m.height = HEIGHT;
    m.colours = 256;
    m.palette = [](uint8_t rgb[256][3]) { std::memcpy(rgb, board().palette, sizeof board().palette); };
    m.screen = screen;
    m.generation = [] { return board().generation; };
    m.key_known = key_known;
    m.key = key_pressed;
    m.mouse_to = mousedrv::mouse_move_to;
    m.mouse_by = mousedrv::mouse_move_by;
    m.mouse_button = mousedrv::mouse_button;
    m.mouse_at = mousedrv::mouse_position;
    return m;
}

void reset(MouseDriver d) {
    install_mouse(d);
    reset_board();
    reset_keyboard();
    reset_ports();
    dos::set_graphics(false);
    dos::set_bell(BEEP_HZ, BEEP_MS);
    dos::set_console_input(keyboard_console());
}

}  // namespace pc98
