// How a powered-on machine meets the person: the replay of TALM_SCRIPT, else
// the window (TALM_SCALE, TALM_MOUSE_CAPTURE), made the machine's DOS host.
// Each machine's boot.cpp calls it before the program's main.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "machine/dos/dos.h"
#include "machine/front/front.h"

namespace front {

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

WindowOptions window_options() {
    WindowOptions o;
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

}  // namespace

void bad_setting(const char* name, const char* value, const char* allowed) {
    dos::eprintf("%s=%s: expected %s\n", name, value, allowed);
    dos::exit(BAD_SETTING);
}

void meet_person(const Machine& m) {
    // Made here, while the machine powers on, so that it is destroyed before
    // anything made earlier that may still call DOS.
    static HostHolder holder;
    // A real SIGINT is the break from the start, taken at a keyboard check,
    // whether or not the program installs a handler of its own.
    dos::signal(dos::SIGINT_, nullptr);
    // Every setting is checked, whether or not the window is the one to use it.
    const WindowOptions options = window_options();
    if (const char* script = std::getenv("TALM_SCRIPT"); script && *script) {
        Script s;
        std::string error;
        if (!load_script(script, m, &s, &error)) {
            dos::eprintf("%s\n", error.c_str());
            dos::exit(BAD_SCRIPT);
        }
        holder.host = make_replay(m, std::move(s));
    } else {
        holder.host = make_window(m, options);
    }
    dos::set_host(holder.host.get());
}

}  // namespace front
