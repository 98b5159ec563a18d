// talm list: every entry of a data file that the boards load, with its
// vector, then under a heading of its own how many entries each character
// has, so that no count is taken for an entry.
#include <cstdio>
#include <map>

#include "talm/talm.h"

namespace talm {

namespace {

// The comma goes in front of every value but the first, so the list has no trailing separator.
void PrintEntry(int number, const Line& l) {
    std::printf("%d\t%c\t", number, char(l.data.Char()));
    const int16_t* f = l.data.features();
    for (int i = 0; i < CHR_FEATURE_SIZE; ++i) std::printf(i ? ",%d" : "%d", f[i]);
    if (!l.canonical) std::printf("\t# damaged line, read as shown");
    std::printf("\n");
}

}  // namespace

int List(const Args& a) {
    DataFile d;
    std::string error;
    if (!ReadDataFile(a.data, &d, &error)) {
        Complain(error);
        return BAD_INPUT;
    }
    std::map<unsigned char, int> counts;
    int number = 0;
    for (const Line& l : d.lines) {
        if (!l.entry) {
            std::printf("-\t\t# damaged line %ld: no entry, the engine skips it\n", l.number);
            continue;
        }
        PrintEntry(++number, l);
        ++counts[static_cast<unsigned char>(l.data.Char())];
    }
    if (d.unloaded > 0)
        std::printf("-\t\t# %ld more line%s after entry %d: not loaded, the engine reads only the first %d entries\n",
                    d.unloaded, d.unloaded == 1 ? "" : "s", CHR_MAX, CHR_MAX);
    if (d.bound)
        std::printf("-\t\t# the file goes on after byte %ld: not read, the engine reads no further\n", d.end);
    else if (d.end + 1 < d.size)
        std::printf("-\t\t# the file goes on after its end-of-file mark at byte %ld: not read\n", d.end);
    if (!counts.empty()) std::printf("Entries of each character:\n");
    for (const auto& [ch, n] : counts) std::printf("%c\t%d\n", char(ch), n);
    return 0;
}

}  // namespace talm
