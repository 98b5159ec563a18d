// The machine settings a front end takes, and the host they make: the replay
// of TALM_SCRIPT, else the window (TALM_SCALE, TALM_MOUSE_CAPTURE).
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "machine/dos/dos.h"
#include "machine/front/front.h"

namespace front {

namespace {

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

Settings read_settings() {
    Settings s;
    s.mouse = std::getenv("TALM_MOUSE");
    if (const char* script = std::getenv("TALM_SCRIPT"); script && *script) s.script = script;
    // Checked whether or not a window is to use them: a bad value is refused
    // the same way with a script.
    s.window = window_options();
    return s;
}

std::unique_ptr<dos::Host> make_host(const Machine& m, const Settings& s) {
    if (s.script.empty()) return make_window(m, s.window);
    Script script;
    std::string error;
    if (!load_script(s.script, m, &script, &error)) {
        dos::eprintf("%s\n", error.c_str());
        dos::exit(BAD_SCRIPT);
    }
    return make_replay(m, std::move(script));
}

}  // namespace front
