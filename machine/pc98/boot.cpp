// Powers the PC-9801 on before the program's main: the mouse driver TALM_MOUSE
// names (NEC unless told), the keyboard as DOS's console, and the front end
// (the replay of TALM_SCRIPT, else the window). Compiled into each PC-9801
// executable.
#include <cstdlib>

#include "machine/front/front.h"
#include "machine/pc98/pc98.h"

namespace {

struct PowerOn {
    PowerOn() {
        const char* mouse = std::getenv("TALM_MOUSE");
        pc98::MouseDriver driver;
        if (!mousedrv::mouse_driver_named(mouse, pc98::DEFAULT_MOUSE, &driver)) front::bad_setting("TALM_MOUSE", mouse, "nec, ms or none");
        pc98::reset(driver);
        const char* ga = std::getenv("TALM_GA");
        pc98::GaInstall install;
        if (!pc98::ga_install_named(ga, &install)) front::bad_setting("TALM_GA", ga, "installed, missing or nodriver");
        pc98::install_ga(install);
        front::meet_person(pc98::front_machine());
    }
} power_on_at_start;

}  // namespace
