// Power-on state of the PC/AT.
#include <cstring>

#include "machine/dos/dos.h"
#include "machine/front/front.h"
#include "machine/pcat/pcat.h"

namespace pcat {

front::Machine front_machine() {
    front::Machine m;
    m.name = "ocrat";
    m.width = WIDTH;
    m.height = HEIGHT;
    m.colours = 16;
    m.palette = [](uint8_t rgb[256][3]) { std::memcpy(rgb, PALETTE, sizeof PALETTE); };
    // The driver draws the pointer into the picture itself: the picture is
    // what a person sees.
    m.screen = [](uint8_t* out) { std::memcpy(out, picture().px, sizeof picture().px); };
    m.generation = [] { return picture().generation; };
    m.key_known = key_known;
    m.key = key_pressed;
    m.mouse_to = mousedrv::mouse_move_to;
    m.mouse_by = mousedrv::mouse_move_by;
    m.mouse_button = mousedrv::mouse_button;
    m.mouse_at = mousedrv::mouse_position;
    return m;
}

void reset(MouseDriver d) {
    // The driver goes first: it would otherwise put its saved pixels back
    // into the cleared picture.
    install_mouse(d);
    Picture& p = picture();
    std::memset(p.px, 0, sizeof p.px);
    p.graphics = false;
    p.touch();
    key_clear();
    dos::set_console_input(keyboard_console());
}

}  // namespace pcat
