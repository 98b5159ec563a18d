// talm remove: takes entries out of a data file by number. The file is
// rewritten whole or not at all: the new one is written beside it, synced and
// renamed over it, so a crash leaves either the old file or the new one.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>

#include "machine/dos/dos.h"
#include "talm/talm.h"

namespace talm {

namespace {

bool Number(const std::string& w, long* n) {
    if (w.empty() || w.find_first_not_of("0123456789") != std::string::npos || w.size() > 9) return false;
    *n = std::strtol(w.c_str(), nullptr, 10);
    return true;
}

// Writes `content` in place of `path` as the boards replace it: a new file in
// the same folder (so the rename cannot cross file systems), with the old
// file's permissions, synced and renamed over it.
bool Replace(const std::string& path, const std::string& content, std::string* error) {
    FILE* f = dos::freplace_open(path.c_str(), "wb", true);
    if (!f) {
        *error = dos::folder_of(path) + ": cannot write a new data file there (" + std::strerror(errno) + ")";
        return false;
    }
    if (std::fwrite(content.data(), 1, content.size(), f) != content.size()) {
        const int err = errno;
        dos::freplace_abort(f);
        *error = path + ": cannot write the new file (" + std::strerror(err) + "); the data file is unchanged";
        return false;
    }
    if (dos::freplace_close(f) != 0) {
        *error = path + ": cannot write the new file (" + std::strerror(errno) + "); the data file is unchanged";
        return false;
    }
    return true;
}

}  // namespace

int Remove(const Args& a) {
    DataFile d;
    std::string error;
    if (!ReadDataFile(a.data, &d, &error)) {
        Complain(error);
        return BAD_INPUT;
    }
    std::set<int> gone;  // indexes into d.lines
    for (const std::string& w : a.words) {
        long n = 0;
        if (!Number(w, &n) || n < 1 || n > long(d.entries.size())) {
            Complain(a.data + ": no entry " + w + " (the file holds " + std::to_string(d.entries.size()) +
                     "); nothing removed");
            return BAD_INPUT;
        }
        gone.insert(d.entries[std::size_t(n - 1)]);
    }
    std::string content;
    for (std::size_t i = 0; i < d.lines.size(); ++i)
        if (!gone.count(int(i))) content += d.lines[i].bytes;
    if (!Replace(a.data, content, &error)) {
        Complain(error);
        return BAD_INPUT;
    }
    for (std::size_t e = 0; e < d.entries.size(); ++e)
        if (gone.count(d.entries[e]))
            std::printf("removed %zu\t%c\n", e + 1, char(d.lines[std::size_t(d.entries[e])].data.Char()));
    return 0;
}

}  // namespace talm
