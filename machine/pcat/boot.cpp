// The PC/AT's power-on for a program: the mouse driver TALM_MOUSE names, the
// BIOS keyboard as DOS's console, a black picture in text mode.
#include "machine/front/front.h"
#include "machine/pcat/pcat.h"

front::Machine front::power_on(const char* mouse) {
    pcat::MouseDriver driver;
    if (!mousedrv::mouse_driver_named(mouse, pcat::DEFAULT_MOUSE, &driver))
        bad_setting("TALM_MOUSE", mouse, "ms, nec or none");
    pcat::reset(driver);
    return pcat::front_machine();
}
