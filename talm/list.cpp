// talm list: every entry of a data file with its vector, then how many
// entries each character has.
#include <cstdio>
#include <map>

#include "talm/talm.h"

namespace talm {

namespace {

void PrintEntry(int number, const Line& l) {
    std::printf("%d\t%c\t", number, char(l.data.Char()));
    const int16_t* f = l.data.features();
    for (int i = 0; i < CHR_FEATURE_SIZE; ++i) std::printf(i ? ",%d" : "%d", f[i]);
    if (!l.loaded)
        std::printf("\t# not loaded: the engine reads only the first %d entries", CHR_MAX);
    else if (!l.canonical)
        std::printf("\t# damaged line, read as shown");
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
    for (std::size_t i = 0; i < d.lines.size(); ++i) {
        const Line& l = d.lines[i];
        if (!l.read) {
            std::printf("-\t\t# line %zu: after the end of the file as the engine reads it\n", i + 1);
            continue;
        }
        if (!l.entry) {
            std::printf("-\t\t# damaged line %zu: no entry, the engine skips it\n", i + 1);
            continue;
        }
        PrintEntry(++number, l);
        ++counts[static_cast<unsigned char>(l.data.Char())];
    }
    for (const auto& [ch, n] : counts) std::printf("%c\t%d\n", char(ch), n);
    return 0;
}

}  // namespace talm
