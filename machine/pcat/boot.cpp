// Powers the PC/AT on before the program's main: the mouse driver TALM_MOUSE
// names, the BIOS keyboard as DOS's console, and the front end (the replay of
// TALM_SCRIPT, else the window). Compiled into each PC/AT executable.
#include <cstdlib>

#include "machine/front/front.h"
#include "machine/pcat/pcat.h"

namespace {

struct PowerOn {
    PowerOn() {
        const char* mouse = std::getenv("TALM_MOUSE");
        pcat::MouseDriver driver;
        if (!mousedrv::mouse_driver_named(mouse, pcat::DEFAULT_MOUSE, &driver)) front::bad_setting("TALM_MOUSE", mouse, "ms, nec or none");
        pcat::reset(driver);
        front::meet_person(pcat::front_machine());
    }
} power_on_at_start;

}  // namespace
