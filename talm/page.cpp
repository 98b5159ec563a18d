// talm check and remove for the web page: the same commands over a copy of
// the stored data file that the page puts into this module's own files.
// What they print reaches the page through the module's print.
#include <emscripten.h>

#include <cstdio>
#include <string>

#include "talm/talm.h"

namespace {

int Finish(int status) {
    std::fflush(stdout);
    std::fflush(stderr);
    return status;
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE int talm_check(const char* path, int json) {
    talm::Args a;
    a.data = path;
    a.json = json != 0;
    return Finish(talm::Check(a));
}

EMSCRIPTEN_KEEPALIVE int talm_remove(const char* path, int entry) {
    talm::Args a;
    a.data = path;
    a.words = {std::to_string(entry)};
    return Finish(talm::Remove(a));
}

}
