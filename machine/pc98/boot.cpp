// Powers the PC-9801 on before the program's main: the mouse driver TALM_MOUSE
// names (NEC unless told), the keyboard as DOS's console, and the front end (the replay of
// TALM_SCRIPT, else the window). Compiled into each PC-9801 executable.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "machine/dos/dos.h"
#include "machine/front/front.h"
#include "machine/pc98/pc98.h"

namespace {

// Leaves the host in place until static destruction, then unhooks it first:
// objects destroyed after it may still call DOS.
struct HostHolder {
    std::unique_ptr<dos::Host> host;
    ~HostHolder() {
        dos::set_host(nullptr);
        host.reset();
    }
};
HostHolder holder;

[[noreturn]] void bad_setting(const char* name, const char* value, const char* allowed) {
    dos::eprintf("%s=%s: expected %s\n", name, value, allowed);
    dos::exit(2);
}

front::WindowOptions window_options() {
    front::WindowOptions o;
    if (const char* s = std::getenv("TALM_SCALE"); s && *s) {
        char* end = nullptr;
        long n = std::strtol(s, &end, 10);
        if (*end || n < 1 || n > 16) bad_setting("TALM_SCALE", s, "a whole number from 1 to 16");
        o.scale = int(n);
    }
    if (const char* c = std::getenv("TALM_MOUSE_CAPTURE"); c && *c) {
        if (!std::strcmp(c, "seamless"))
            o.seamless = true;
        else if (std::strcmp(c, "onclick"))
            bad_setting("TALM_MOUSE_CAPTURE", c, "onclick or seamless");
    }
    return o;
}

void power_on() {
    const char* mouse = std::getenv("TALM_MOUSE");
    pc98::MouseDriver driver;
    if (!pc98::mouse_driver_named(mouse, &driver)) bad_setting("TALM_MOUSE", mouse, "nec, ms or none");
    pc98::reset(driver);
    // A real SIGINT is the break from the start, taken at a keyboard check,
    // whether or not the program installs a handler of its own.
    dos::signal(dos::SIGINT_, nullptr);
    front::Machine m = pc98::front_machine();
    if (const char* script = std::getenv("TALM_SCRIPT"); script && *script) {
        front::Script s;
        std::string error;
        if (!front::load_script(script, m, &s, &error)) {
            dos::eprintf("%s\n", error.c_str());
            dos::exit(2);
        }
        holder.host = front::make_replay(m, std::move(s));
    } else {
        holder.host = front::make_window(m, window_options());
    }
    dos::set_host(holder.host.get());
}

struct PowerOn {
    PowerOn() { power_on(); }
} power_on_at_start;

}  // namespace
