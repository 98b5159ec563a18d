// The PC-9801's power-on for a program: the mouse driver TALM_MOUSE names
// (NEC unless told), the keyboard as DOS's console, every device reset, and
// the GA board as TALM_GA says it is installed.
#include <cstdlib>

#include "machine/front/front.h"
#include "machine/pc98/pc98.h"

front::Machine front::power_on(const char* mouse) {
    pc98::MouseDriver driver;
    if (!mousedrv::mouse_driver_named(mouse, pc98::DEFAULT_MOUSE, &driver))
        bad_setting("TALM_MOUSE", mouse, "nec, ms or none");
    pc98::reset(driver);
    // What the GA library will find: the board's own setting, read with the
    // machine's power-on as the mouse driver's is.
    const char* ga = std::getenv("TALM_GA");
    pc98::GaInstall install;
    if (!pc98::ga_install_named(ga, &install)) bad_setting("TALM_GA", ga, "installed, missing or nodriver");
    pc98::install_ga(install);
    return pc98::front_machine();
}
