// The real talm command run in a folder, for the tests of what it prints, the
// status it ends with and the files it leaves. TALM_TALM is its path.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "support/e2e.h"

namespace e2e {

// `args` go to the shell as they stand (quote what needs it).
inline Result Talm(const std::string& dir, const std::string& args) {
    const std::string cmd = "cd '" + dir + "' && '" TALM_TALM "' " + args + " >talm.out 2>talm.err";
    const int s = std::system(cmd.c_str());
    Result r;
    r.status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
    r.out = read_file(dir + "/talm.out");
    r.err = read_file(dir + "/talm.err");
    return r;
}

}  // namespace e2e
