// The display and audio libraries' own complaints stay off the terminal: the
// program's standard error is the program's.
#pragma once

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace front {

inline void quiet_sdl_log(void*, int, SDL_LogPriority, const char*) {}

// Runs `f` with standard error pointed at /dev/null: the audio back ends
// (ALSA above all) and display libraries print their failures there.
template <class F> void with_stderr_quiet(F f) {
    std::fflush(stderr);
    int saved = dup(STDERR_FILENO);
    int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved >= 0 && null >= 0) dup2(null, STDERR_FILENO);
    if (null >= 0) close(null);
    f();
    if (saved >= 0) {
        dup2(saved, STDERR_FILENO);
        close(saved);
    }
}

}  // namespace front
