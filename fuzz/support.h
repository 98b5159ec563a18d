// What the fuzz targets share: a folder of their own, the check that stops
// the run with what broke, whole files read and written, and entries to
// compare tables by.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "moji.h"

namespace fuzz {

// In memory where there is a tmpfs: every save syncs its file.
inline const std::string& Folder() {
    static const std::string dir = [] {
        char tmpl[64];
        std::snprintf(tmpl, sizeof tmpl, "%s/talm_fuzz_XXXXXX", access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp");
        if (!mkdtemp(tmpl)) std::abort();
        return std::string(tmpl);
    }();
    return dir;
}

inline void Check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "broken: %s\n", what);
    std::abort();
}

inline std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void Write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Entries enough to bring the table near its 1,024 (an input of a few
// kilobytes holds a hundred at most): `n` distinct lines.
inline std::string Filler(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) {
        s += "f\t" + std::to_string(i);
        for (int k = 1; k < CHR_FEATURE_SIZE; ++k) s += ",0";
        s += "\r\n";
    }
    return s;
}

struct Entry {
    int ch;
    std::vector<int16_t> f;
    bool operator==(const Entry&) const = default;
};

inline Entry EntryOf(const CharData& c) {
    return {c.Char(), std::vector<int16_t>(c.features(), c.features() + CHR_FEATURE_SIZE)};
}

}  // namespace fuzz
