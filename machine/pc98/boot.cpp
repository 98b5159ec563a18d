// The PC-9801's power-on for a program: the mouse driver TALM_MOUSE names
// (NEC unless told), the keyboard as DOS's console, every device reset.
#include "machine/front/front.h"
#include "machine/pc98/pc98.h"

front::Machine front::power_on(const char* mouse) {
    pc98::MouseDriver driver;
    if (!mousedrv::mouse_driver_named(mouse, pc98::DEFAULT_MOUSE, &driver))
        bad_setting("TALM_MOUSE", mouse, "nec, ms or none");
    pc98::reset(driver);
    return pc98::front_machine();
}
