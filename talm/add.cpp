// talm add: the entries of other data files (one downloaded from the page, a
// friend's) after the data file's own, saved as the boards save: the old
// bytes as they are, the new lines after them, the file replaced whole.
#include <cstdio>
#include <vector>

#include "talm/talm.h"

namespace talm {

namespace {

bool Taught(const CharData& e) {
    for (int i = 0; i < CharCount; ++i)
        if (CHR[i]->Char() == e.Char() && CHR[i]->comp(e.features()) == 0) return true;
    return false;
}

}  // namespace

int Add(const Args& a) {
    std::string error;
    std::vector<DataFile> others(a.words.size());
    for (std::size_t i = 0; i < others.size(); ++i) {
        if (!ReadDataFile(a.words[i], &others[i], &error)) {
            Complain(error);
            return BAD_INPUT;
        }
        if (others[i].entries.empty()) {
            Complain(a.words[i] + ": no entry to add (nothing taught, or not a data file)");
            return BAD_INPUT;
        }
    }
    if (!LoadTableOrNone(a.data, &error)) {
        Complain(error);
        return BAD_INPUT;
    }
    int added = 0, copies = 0, outside = 0, no_room = 0;
    for (const DataFile& d : others)
        for (int line : d.entries) {
            const CharData& e = d.lines[std::size_t(line)].data;
            // Only what "Ok" can teach: the grid's characters, ! to ~.
            if (!InGrid(e.Char()))
                ++outside;
            else if (Taught(e))
                ++copies;
            else if (CharRegister(char(e.Char()), e.features()) == 0)
                ++added;
            else
                ++no_room;
        }
    if (added && !SaveTable(a.data, &error)) {
        Complain(error);
        return BAD_INPUT;
    }
    // What another program's save left no room for by the time of this one.
    const int late = added ? SaveCHRReport().left_out : 0;
    std::printf("added %d, skipped %d as copies, left out %d for room", added - late, copies, no_room + late);
    if (outside) std::printf(", skipped %d outside the grid's characters", outside);
    std::printf("\n");
    return 0;
}

}  // namespace talm
