// start_probe: a program that says what the machine's start handed it: a
// mouse driver as TALM_MOUSE asks, a host while it runs, the host still there
// in its own atexit handler (where closegraph and TermMouse run) and gone by
// the time the objects made before its main are destroyed.
#include <cstdlib>

#include "machine/dos/dos.h"

namespace {

const char* host_state() { return dos::host() ? "there" : "gone"; }

void at_exit() { dos::printf("atexit: host %s\n", host_state()); }

struct MadeBeforeMain {
    ~MadeBeforeMain() { dos::printf("end: host %s\n", host_state()); }
} made_before_main;

}  // namespace

int main(int, char**) {
    std::atexit(at_exit);
    dos::REGS r;
    r.ax = 0;  // INT 33h function 0: reset, AX FFFFh when a driver is there
    dos::int86x(0x33, &r, &r, nullptr);
    dos::printf("mouse %s\n", r.ax == 0xFFFF ? "installed" : "none");
    dos::printf("main: host %s\n", host_state());
    return 0;
}
