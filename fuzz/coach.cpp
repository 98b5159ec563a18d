// talm check, remove and add over random data files, in the process, with
// what each promises checked: check reads any file; remove takes out exactly
// the lines of the entries named, every other byte kept, or, for a number
// out of range, changes nothing; add keeps every old byte, adds the other
// file's entries in order but for those outside the grid's characters and
// copies of an entry already there, never past 1,024 entries, and its counts
// add up to the other file's entries.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "moji/mojidetail.h"
#include "talm/talm.h"

namespace {

const std::string& Folder() {
    static const std::string dir = [] {
        char tmpl[64];
        std::snprintf(tmpl, sizeof tmpl, "%s/talm_fuzz_coach_XXXXXX", access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp");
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

void Write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

struct Entry {
    int ch;
    std::vector<int16_t> f;
    bool operator==(const Entry&) const = default;
};

std::vector<Entry> Entries(const talm::DataFile& d) {
    std::vector<Entry> e;
    for (int i : d.entries) {
        const CharData& c = d.lines[std::size_t(i)].data;
        e.push_back({c.Char(), std::vector<int16_t>(c.features(), c.features() + CHR_FEATURE_SIZE)});
    }
    return e;
}

talm::DataFile Lines(const std::string& path) {
    talm::DataFile d;
    std::string error;
    Check(talm::ReadDataFile(path, &d, &error), "a regular file reads");
    return d;
}

// The command's standard output (talm prints its counts there).
template <typename F>
std::string Printed(F run, int* status) {
    const std::string out = Folder() + "/out.txt";
    std::fflush(stdout);
    const int saved = dup(1);
    const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    dup2(fd, 1);
    close(fd);
    *status = run();
    std::fflush(stdout);
    const int back = saved >= 0 ? saved : open("/dev/null", O_WRONLY | O_CLOEXEC);
    dup2(back, 1);
    close(back);
    return Read(out);
}

void FuzzCheck(const std::string& mine) {
    const talm::DataFile d = Lines(mine);
    MOJI_Reset();
    talm::Args a;
    a.data = mine;
    a.json = d.size % 2;
    int status = 0;
    Printed([&] { return talm::Check(a); }, &status);
    Check(status == (d.entries.empty() ? 1 : 0), "check reads every file with an entry");
}

void FuzzRemove(const std::string& mine, const std::string& picks) {
    const std::string before = Read(mine);
    const talm::DataFile d = Lines(mine);
    const long n = long(d.entries.size());
    talm::Args a;
    a.data = mine;
    bool in_range = true;
    std::set<long> gone;
    for (std::size_t i = 0; i < std::min<std::size_t>(picks.size(), 4); ++i) {
        const long k = long(static_cast<unsigned char>(picks[i])) % (n + 2);  // 0 and n + 1 lie outside
        a.words.push_back(std::to_string(k));
        in_range = in_range && k >= 1 && k <= n;
        gone.insert(k);
    }
    if (a.words.empty()) return;
    MOJI_Reset();
    int status = 0;
    Printed([&] { return talm::Remove(a); }, &status);
    const std::string after = Read(mine);
    if (!in_range) {
        Check(status == 1 && after == before, "a number out of range changes nothing");
        return;
    }
    Check(status == 0, "remove of entries there succeeds");
    std::string want;
    long at = 0;
    for (long k : gone) {
        const talm::Line& l = d.lines[std::size_t(d.entries[std::size_t(k - 1)])];
        want += before.substr(std::size_t(at), std::size_t(l.begin - at));
        at = l.end;
    }
    want += before.substr(std::size_t(at));
    Check(after == want, "remove takes out the lines named and keeps every other byte");
    if (n < CHR_MAX && !d.bound) {
        std::vector<Entry> left = Entries(d);
        for (auto k = gone.rbegin(); k != gone.rend(); ++k) left.erase(left.begin() + (*k - 1));
        Check(Entries(Lines(mine)) == left, "the other entries read as before, in order");
    }
}

void FuzzAdd(const std::string& mine, const std::string& other) {
    const std::string before = Read(mine);
    const talm::DataFile old = Lines(mine), more = Lines(other);
    MOJI_Reset();
    talm::Args a;
    a.data = mine;
    a.words = {other};
    int status = 0;
    const std::string out = Printed([&] { return talm::Add(a); }, &status);
    const std::string after = Read(mine);
    if (more.entries.empty() || (old.entries.empty() && !before.empty())) {
        Check(status == 1 && after == before, "nothing to add, or no data file: nothing changed");
        return;
    }
    Check(status == 0, "add succeeds");
    int added = -1, copies = -1, room = -1, outside = 0;
    Check(std::sscanf(out.c_str(), "added %d, skipped %d as copies, left out %d for room, skipped %d", &added, &copies,
                      &room, &outside) >= 3,
          "add prints its counts");
    Check(added + copies + room + outside == int(more.entries.size()), "the counts add up to the other file's entries");
    // What it should have added, in order.
    std::vector<Entry> have = Entries(old);
    if (have.size() > std::size_t(CHR_MAX)) have.resize(CHR_MAX);
    const int free = std::max(0, CHR_MAX - int(old.entries.size()));
    std::vector<Entry> want;
    int w_outside = 0, w_copies = 0, w_room = 0;
    for (const Entry& e : Entries(more)) {
        if (e.ch < 0x21 || e.ch > 0x7E) {
            ++w_outside;
        } else if (std::find(have.begin(), have.end(), e) != have.end()) {
            ++w_copies;
        } else if (int(want.size()) < free) {
            want.push_back(e);
            have.push_back(e);
        } else {
            ++w_room;
        }
    }
    Check(outside == w_outside, "entries outside the grid counted");
    Check(copies == w_copies, "copies skipped");
    Check(added == int(want.size()) && room == w_room, "what has room added, the rest left out");
    const std::size_t mark = before.find('\x1A');
    const std::string head = before.substr(0, mark);
    Check(after.compare(0, head.size(), head) == 0, "every old byte kept in front");
    if (mark != std::string::npos)
        Check(after.size() >= before.size() - mark &&
                  after.compare(after.size() - (before.size() - mark), std::string::npos, before, mark) == 0,
              "the end-of-file mark and what follows it kept");
    const talm::DataFile now = Lines(mine);
    Check(now.entries.size() <= std::size_t(CHR_MAX), "never past 1,024 entries");
    if (!old.bound && old.entries.size() < std::size_t(CHR_MAX)) {
        std::vector<Entry> all = Entries(old);
        all.insert(all.end(), want.begin(), want.end());
        Check(Entries(now) == all, "the next load reads the old entries and the added ones");
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::freopen("/dev/null", "w", stdout);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    // The first two bytes cut the rest into the data file and the other input
    // (the other file's bytes, or the numbers to remove); the high bit of the
    // second puts a thousand entries and more in front of the data file.
    const std::size_t cut = (std::size_t(data[0]) | std::size_t(data[1] & 0x7F) << 8) % (size - 1);
    const std::string rest(reinterpret_cast<const char*>(data) + 2, size - 2);
    const std::string front = data[1] & 0x80 ? Filler(CHR_MAX - (data[0] & 0x3F)) : "";
    const std::string mine = Folder() + "/chrdata.tal", other = Folder() + "/other.tal";
    Write(mine, front + rest.substr(0, cut));
    Write(other, rest.substr(cut));
    if (front.empty()) FuzzCheck(mine);  // the whole table against itself is slow
    FuzzRemove(mine, rest.substr(cut));
    Write(mine, front + rest.substr(0, cut));
    FuzzAdd(mine, other);
    return 0;
}
