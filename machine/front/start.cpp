// The executable's real main: the machine starts, in plain sight and in this
// order, then the program runs as talm_main. Linked into every program on a
// machine (talm_program in CMake), together with that machine's power_on.
#include <cstdlib>
#include <memory>

#include "machine/dos/dos.h"
#include "machine/front/front.h"

namespace {

std::unique_ptr<dos::Host> the_host;

// Unhooked before it goes: what ends after it may still call DOS.
void take_host_down() {
    dos::set_host(nullptr);
    the_host.reset();
}

}  // namespace

int main(int argc, char** argv) {
    const front::Settings settings = front::read_settings();
    const front::Machine machine = front::power_on(settings.mouse);
    dos::give_program_its_path(argc, argv);
    dos::open_log();
    // A real SIGINT is the break from the start, taken at a keyboard check,
    // whether or not the program installs a handler of its own.
    dos::signal(dos::SIGINT_, nullptr);
    the_host = front::make_host(machine, settings);
    dos::set_host(the_host.get());
    // Registered before the program's own (closegraph, TermMouse), so it runs
    // after them: the host sees the program's last drawing and mouse calls.
    std::atexit(take_host_down);
    return talm_main(argc, argv);
}
