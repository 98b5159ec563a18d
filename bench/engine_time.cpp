// One character's reading (the features of its drawing area and matching
// against 1024 taught) on the unseen characters of bench/compare, timed in
// blocks on command: each line read from standard input is a number of
// passes over the 36; the time of a character in them goes back as a line,
// in nanoseconds. The same program runs natively and, built by the web
// build, in the page's engine under Node, so that bench/web_engine.py can
// take both in turns, in one run.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "drawn.h"
#include "kernel.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
// Node's own standard input does not wait for a line that has not come, so
// the commands are read from a descriptor of its own, which does.
EM_JS(long, NextPasses, (), {
    const fs = require('fs');
    if (Module.commands === undefined) Module.commands = fs.openSync('/dev/stdin', 'r');
    const byte = Buffer.alloc(1);
    let line = "";
    while (fs.readSync(Module.commands, byte, 0, 1, null) === 1 && byte[0] !== 10) line += String.fromCharCode(byte[0]);
    return parseInt(line, 10) || 0;
});
#else
long NextPasses() {
    char line[64];
    return std::fgets(line, sizeof line, stdin) ? std::strtol(line, nullptr, 10) : 0;
}
#endif

using namespace drawn;

int main() {
    TeachTable();
    std::vector<uint8_t> pages[2];
    int right = 0;
    CHR_FEATURE f;
    for (int page = 0; page < 2; ++page) {
        Blank(0, 0, pcat::WIDTH - 1, pcat::HEIGHT - 1);
        for (int i = page * PER_PAGE; i < std::min(CHARS, (page + 1) * PER_PAGE); ++i) {
            const Area a = AreaOf(i);
            Pen(Read(i, false), a.sx, a.sy);
            GetFeature(a.sx, a.sy, a.ex, a.ey, f);
            right += matching(f) == GLYPHS[i].ch;
        }
        const uint8_t* px = pcat::picture().px;
        pages[page].assign(px, px + sizeof pcat::picture().px);
    }
    std::printf("ready %s %d\n", KernelName(KernelChosen()), right);
    std::fflush(stdout);
    using Clock = std::chrono::steady_clock;
    int sink = 0;
    for (long passes; (passes = NextPasses()) > 0;) {
        Clock::duration spent{};
        for (long n = 0; n < passes; ++n)
            for (int page = 0; page < 2; ++page) {
                std::memcpy(pcat::picture().px, pages[page].data(), pages[page].size());
                pcat::picture().touch();
                const Clock::time_point start = Clock::now();
                for (int i = page * PER_PAGE; i < std::min(CHARS, (page + 1) * PER_PAGE); ++i) {
                    const Area a = AreaOf(i);
                    GetFeature(a.sx, a.sy, a.ex, a.ey, f);
                    sink += matching(f);
                }
                spent += Clock::now() - start;
            }
        std::printf("%.1f\n", std::chrono::duration<double, std::nano>(spent).count() / double(passes * CHARS));
        std::fflush(stdout);
    }
    return sink == -1;  // the reading is used, so none of it is left out
}
