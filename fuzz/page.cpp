// The page's "Load chrdata.tal", engine side (web/datafile.cpp, built
// natively): any two files. The count is the engine's; the file made keeps
// the held file's bytes in front and its end-of-file mark and what follows
// at the end, and reads back as the held entries then as many of the loaded
// file's entries, in order, as the table has room for, the rest counted.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "talm/talm.h"

extern "C" char* talm_path(int i);
extern "C" int talm_entries();
extern "C" int talm_add();

namespace {

const std::string& Folder() {
    static const std::string dir = [] {
        char tmpl[64];
        std::snprintf(tmpl, sizeof tmpl, "%s/talm_fuzz_page_XXXXXX", access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp");
        if (!mkdtemp(tmpl)) std::abort();
        return std::string(tmpl);
    }();
    return dir;
}

// Entries enough to bring the table near its 1,024 (an input of a few
// kilobytes holds a hundred at most): `n` distinct lines.
std::string Filler(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) {
        s += "f\t" + std::to_string(i);
        for (int k = 1; k < CHR_FEATURE_SIZE; ++k) s += ",0";
        s += "\r\n";
    }
    return s;
}

void Check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "broken: %s\n", what);
    std::abort();
}

std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Entry {
    int ch;
    std::vector<int16_t> f;
    bool operator==(const Entry&) const = default;
};

std::vector<Entry> Entries(const std::string& path) {
    talm::DataFile d;
    std::string error;
    Check(talm::ReadDataFile(path, &d, &error), "a regular file reads");
    std::vector<Entry> e;
    for (int i : d.entries) {
        const CharData& c = d.lines[std::size_t(i)].data;
        e.push_back({c.Char(), std::vector<int16_t>(c.features(), c.features() + CHR_FEATURE_SIZE)});
    }
    return e;
}

void SetPath(int i, const std::string& p) { std::snprintf(talm_path(i), 1024, "%s", p.c_str()); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    // The first two bytes cut the rest into the file the page holds and the
    // file loaded; an odd first byte: the page holds none yet; the high bit
    // of the second puts a thousand entries and more in front of the held one.
    const std::size_t cut = (std::size_t(data[0]) | std::size_t(data[1] & 0x7F) << 8) % (size - 1);
    const bool none = data[0] & 1;
    const std::string rest(reinterpret_cast<const char*>(data) + 2, size - 2);
    const std::string held = Folder() + "/chrdata.tal", loaded = Folder() + "/loaded.tal", out = Folder() + "/out.tal";
    const std::string front = data[1] & 0x80 ? Filler(CHR_MAX - (data[0] & 0x3F)) : "";
    const std::string hb = none ? "" : front + rest.substr(0, cut), lb = rest.substr(cut);
    std::remove(held.c_str());
    if (!none) std::ofstream(held, std::ios::binary) << hb;
    std::ofstream(loaded, std::ios::binary | std::ios::trunc) << lb;

    SetPath(0, loaded);
    const std::vector<Entry> more = Entries(loaded);
    Check(talm_entries() == int(more.size()), "the count is the engine's");

    SetPath(0, held);
    SetPath(1, loaded);
    SetPath(2, out);
    const int left = talm_add();
    Check(left >= 0 && left <= int(more.size()), "every file reads; what is left out is counted");
    const std::string after = Read(out);
    const std::size_t mark = hb.find('\x1A');
    const std::string head = hb.substr(0, mark);
    Check(after.compare(0, head.size(), head) == 0, "the held bytes kept in front");
    if (mark != std::string::npos)
        Check(after.size() >= hb.size() - mark && after.compare(after.size() - (hb.size() - mark), std::string::npos, hb, mark) == 0,
              "the end-of-file mark and what follows it kept");
    const std::vector<Entry> old = none ? std::vector<Entry>{} : Entries(held);
    const std::vector<Entry> now = Entries(out);
    Check(now.size() <= std::size_t(CHR_MAX), "never past 1,024 entries");
    if (old.size() < std::size_t(CHR_MAX)) {
        std::vector<Entry> want = old;
        want.insert(want.end(), more.begin(), more.end() - left);
        Check(now == want, "the held entries, then the loaded ones that have room, in order");
        Check(left == std::max(0, int(old.size() + more.size()) - CHR_MAX), "only what has no room is left out");
    }
    return 0;
}
