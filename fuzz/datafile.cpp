// The data file's reader and the save after it. Any bytes load without a
// fault; what loads, with one character more, is saved; the old bytes stay
// as they were around the new line, and the next load reads the old entries
// and the new one.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "moji.h"
#include "mojidetail.h"
#include "support.h"

namespace {

using namespace fuzz;

std::vector<Entry> Table() {
    std::vector<Entry> t;
    for (int i = 0; i < CharCount; ++i)
        t.push_back(EntryOf(*CHR[i]));
    return t;
}

std::vector<Entry> Load() {
    MOJI_Reset();
    SetCHRDataDir(Folder().c_str());
    Check(LoadCHR() == 0, "a regular file loads");
    Check(CharCount >= 0 && CharCount <= CHR_MAX && LoadCount == CharCount, "counts");
    for (int i = 0; i < CharCount; ++i) Check(CHR[i]->Char() != 0, "no NUL character");
    return Table();
}

// The lines as ReadCHRFile hands them (talm's reading): the same entries the
// loader loads, in order, each line's bytes lying within the file, one after
// the other.
struct Lines : CHRLines {
    std::vector<Entry> entries;
    long last_end = 0;
    long size = 0;
    bool line(const CHRLine& l) override {
        Check(l.begin >= last_end && l.end > l.begin && l.end <= size, "lines in order within the file");
        last_end = l.end;
        if (l.entry && entries.size() < std::size_t(CHR_MAX))
            entries.push_back({l.data.Char(), std::vector<int16_t>(l.data.features(), l.data.features() + CHR_FEATURE_SIZE)});
        return true;
    }
    void end(long at, bool) override { Check(at >= last_end && at <= size, "the reading ends within the file"); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = Folder() + "/chrdata.tal";
    const std::string before(reinterpret_cast<const char*>(data), size);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << before;
    const std::vector<Entry> loaded = Load();
    Lines lines;
    lines.size = long(size);
    Check(ReadCHRFile(path.c_str(), lines) == 0, "a regular file reads");
    Check(lines.entries == loaded, "talm's reading gives the entries the loader loads");

    const int16_t v[CHR_FEATURE_SIZE] = {1, -3, 32767, -32768, 0, 5, 6, 7, 8, 9, 10, 11, 12,
                                         13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25};
    const bool room = CharRegister('N', v) == 0;
    Check(SaveCHR() == 0, "the save succeeds");
    const std::string after = Read(path);

    // The old bytes up to the end-of-file mark, a line end if needed, the
    // new line, then the mark and what follows it, untouched.
    const std::size_t mark = before.find('\x1A');
    const std::string head = before.substr(0, mark);
    const std::string tail = mark == std::string::npos ? std::string() : before.substr(mark);
    Check(after.compare(0, head.size(), head) == 0, "old bytes kept before the new line");
    Check(after.size() >= tail.size() && after.compare(after.size() - tail.size(), tail.size(), tail) == 0,
          "bytes after the mark kept");
    if (!room) {
        Check(after == before, "nothing to save, nothing changed");
        return 0;
    }
    const std::string added = after.substr(head.size(), after.size() - head.size() - tail.size());
    const std::string line = "N\t1,-3,32767,-32768,0,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25\r\n";
    Check(added == line || added == "\r\n" + line || added == "\n" + line, "one new line, on a line of its own");

    std::vector<Entry> want = loaded;
    want.push_back({'N', std::vector<int16_t>(v, v + CHR_FEATURE_SIZE)});
    // Within the first 1024 entries the new one is read back after the old.
    if (loaded.size() < std::size_t(CHR_MAX)) Check(Load() == want, "the next load reads the old entries and the new");
    return 0;
}
