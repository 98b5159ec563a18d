// The machine settings, TALM_SCALE, TALM_MOUSE_CAPTURE, TALM_MOUSE and TALM_GA,
// given any values (NUL separates them): each is taken exactly when it is one
// the README lists (a scale a whole number from 1 to 16; capture onclick or
// seamless; a mouse ms, nec or none; the GA board installed, missing or
// nodriver; unset or empty, the default), and a value refused ends the
// machine with status 2 and a line naming the setting and the value. Each
// input runs in a child of its own, as a refused setting ends the process.
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "machine/front/front.h"
#include "machine/mouse/mousedrv.h"
#include "machine/pc98/pc98.h"

namespace {

void Check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "broken: %s\n", what);
    std::abort();
}

bool OneOf(const std::string& v, std::initializer_list<const char*> names) {
    if (v.empty()) return true;
    for (const char* n : names)
        if (v == n) return true;
    return false;
}

// A scale as a person writes one: digits alone, 1 to 16 (a sign or a blank
// in front is taken as strtol takes it).
bool ScaleValue(const std::string& v, long* n) {
    if (v.empty()) return true;
    char* end = nullptr;
    *n = std::strtol(v.c_str(), &end, 10);
    return end != v.c_str() && *end == 0 && *n >= 1 && *n <= 16;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> v(4);
    std::size_t k = 0;
    for (std::size_t i = 0; i < size && k < 4; ++i) {
        if (data[i] == 0)
            ++k;
        else
            v[k] += char(data[i]);
    }
    // The named drivers and boards, in the process.
    mousedrv::MouseDriver d;
    Check(mousedrv::mouse_driver_named(v[2].c_str(), mousedrv::MouseDriver::ms, &d) == OneOf(v[2], {"ms", "nec", "none"}),
          "TALM_MOUSE takes ms, nec and none");
    pc98::GaInstall g;
    Check(pc98::ga_install_named(v[3].c_str(), &g) == OneOf(v[3], {"installed", "missing", "nodriver"}),
          "TALM_GA takes installed, missing and nodriver");

    // The window's settings, read as a machine starts, in a child.
    int err[2];
    if (pipe(err) != 0) return 0;
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(err[1], 2);
        close(err[0]);
        // The machine's exit status as it is, before any handler of the
        // fuzzer's own sees the exit.
        on_exit([](int status, void*) { _exit(status); }, nullptr);
        setenv("TALM_SCALE", v[0].c_str(), 1);
        setenv("TALM_MOUSE_CAPTURE", v[1].c_str(), 1);
        unsetenv("TALM_SCRIPT");
        const front::Settings s = front::read_settings();
        _exit(20 + s.window.scale);  // a scale of 0: unset
    }
    close(err[1]);
    std::string said;
    char buf[512];
    for (ssize_t n; (n = read(err[0], buf, sizeof buf)) != 0;) {
        if (n > 0) said.append(buf, std::size_t(n));
        else if (errno != EINTR) break;  // the fuzzer's own timer interrupts
    }
    close(err[0]);
    int st = 0;
    while (waitpid(pid, &st, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(st)) std::fprintf(stderr, "signal %d\n", WTERMSIG(st));
    Check(WIFEXITED(st), "the settings end no machine but by its status");
    long scale = 0;
    const bool good = ScaleValue(v[0], &scale) && OneOf(v[1], {"onclick", "seamless"});
    if (good) {
        Check(WEXITSTATUS(st) == 20 + int(scale) && said.empty(), "good settings are taken as they are, silently");
    } else {
        Check(WEXITSTATUS(st) == front::BAD_SETTING, "a bad setting ends with status 2");
        const bool scale_bad = !ScaleValue(v[0], &scale);
        const std::string named = scale_bad ? "TALM_SCALE=" + v[0] : "TALM_MOUSE_CAPTURE=" + v[1];
        Check(said.compare(0, named.size() + 11, named + ": expected ") == 0 && said.back() == '\n' &&
                  said.find('\n', named.size()) == said.size() - 1,
              "in one line naming the setting and its value");
    }
    return 0;
}
