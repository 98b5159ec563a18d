// talm remove: takes entries out of a data file by number. The file is
// rewritten whole or not at all: the new one is written beside it, synced and
// renamed over it, so a crash leaves either the old file or the new one.
#include <algorithm>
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

// Writes the file anew in place of `path` as the boards replace it, every
// byte as it was but the lines in `gone`: a new file in the same folder (so
// the rename cannot cross file systems), with the old file's permissions,
// synced and renamed over it.
bool Replace(const DataFile& d, const std::set<int>& gone, std::string* error) {
    const std::string& path = d.path;
    FILE* in = OpenInput(path);
    if (!in) {
        *error = path + ": cannot read the data file (" + std::strerror(errno) + "); nothing removed";
        return false;
    }
    FILE* out = dos::freplace_open(path.c_str(), "wb");
    if (!out) {
        const int err = errno;
        std::fclose(in);
        *error = path + ": cannot replace the data file (" + std::strerror(err) + "); nothing removed";
        return false;
    }
    bool ok = true;
    long at = 0;
    char buf[1 << 16];
    auto copy = [&](long to) {  // the bytes from `at` up to `to` (-1: the end)
        while (ok && (to < 0 || at < to)) {
            const std::size_t want = to < 0 ? sizeof buf : std::size_t(std::min<long>(to - at, long(sizeof buf)));
            const std::size_t n = std::fread(buf, 1, want, in);
            if (n == 0) {
                ok = !std::ferror(in) && to < 0;
                return;
            }
            ok = std::fwrite(buf, 1, n, out) == n;
            at += long(n);
        }
    };
    for (int i : gone) {
        const Line& l = d.lines[std::size_t(i)];
        copy(l.begin);
        if (ok) ok = std::fseek(in, l.end, SEEK_SET) == 0;
        at = l.end;
    }
    copy(-1);
    const int err = errno;
    std::fclose(in);
    if (!ok) {
        dos::freplace_abort(out);
        *error = path + ": cannot write the new file (" + std::strerror(err) + "); the data file is unchanged";
        return false;
    }
    if (dos::freplace_close(out) != 0) {
        const int e = errno;  // ESTALE: the caller starts over
        *error = path + ": cannot write the new file (" + std::strerror(e) + "); the data file is unchanged";
        errno = e;
        return false;
    }
    return true;
}

// The numbers as entries of the file as it is now; false with the reason.
bool Choose(const Args& a, const DataFile& d, std::set<int>* gone, std::string* error) {
    for (const std::string& w : a.words) {
        long n = 0;
        if (!Number(w, &n) || n < 1 || n > long(d.entries.size())) {
            *error = a.data + ": no entry " + w + " (the file holds " + std::to_string(d.entries.size()) +
                     "); nothing removed";
            return false;
        }
        gone->insert(d.entries[std::size_t(n - 1)]);
    }
    return true;
}

// With the lock held: the file as it is now, the entries chosen, the new file.
bool RemoveLocked(const Args& a, DataFile* d, std::set<int>* gone, std::string* error) {
    return ReadDataFile(a.data, d, error) && Choose(a, *d, gone, error) && Replace(*d, *gone, error);
}

}  // namespace

int Remove(const Args& a) {
    // One writer at a time, as the boards save: the file is read under the
    // lock, so what a board saved a moment before is kept.
    if (FILE* f = OpenInput(a.data)) {
        std::fclose(f);
    } else {
        Complain(OpenError(a.data, "data file"));
        return BAD_INPUT;
    }
    DataFile d;
    std::set<int> gone;  // indexes into d.lines
    std::string error;
    bool ok = false;
    // A lock lost to another writer (its file removed or replaced) is taken
    // again and the file read afresh, a few times at most.
    for (int tries = 0; tries < 4; ++tries) {
        const int lock = dos::lock_replace(a.data.c_str());
        if (lock < 0) {
            Complain(LockError(a.data, errno) + "; nothing removed");
            return BAD_INPUT;
        }
        d = DataFile{};
        gone.clear();
        ok = RemoveLocked(a, &d, &gone, &error);
        const bool lost = !ok && errno == ESTALE;
        dos::unlock_replace(lock);
        if (!lost) break;
    }
    if (!ok) {
        Complain(error);
        return BAD_INPUT;
    }
    if (const std::string folder = dos::replace_unsynced(); !folder.empty())
        ComplainUnsynced(folder, a.data);
    for (std::size_t e = 0; e < d.entries.size(); ++e)
        if (gone.count(d.entries[e]))
            std::printf("removed %zu\t%c\n", e + 1, char(d.lines[std::size_t(d.entries[e])].data.Char()));
    return 0;
}

}  // namespace talm
