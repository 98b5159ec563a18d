// talm remove: takes entries out of a data file by number. The file is
// rewritten whole or not at all: the new one is written beside it, synced and
// renamed over it, so a crash leaves either the old file or the new one.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <set>

#include "talm/talm.h"

namespace talm {

namespace {

bool Number(const std::string& w, long* n) {
    if (w.empty() || w.find_first_not_of("0123456789") != std::string::npos || w.size() > 9) return false;
    *n = std::strtol(w.c_str(), nullptr, 10);
    return true;
}

bool WriteAll(int fd, const std::string& s) {
    for (std::size_t done = 0; done < s.size();) {
        const ssize_t n = ::write(fd, s.data() + done, s.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += std::size_t(n);
    }
    return true;
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// Writes `content` in place of `path`: a new file in the same folder (so the
// rename cannot cross file systems), with the old file's permissions.
bool Replace(const std::string& path, const std::string& content, std::string* error) {
    // A data file reached through a link stays a link: the file it names is replaced.
    char real[PATH_MAX];
    const std::string target = ::realpath(path.c_str(), real) ? std::string(real) : path;
    struct stat st;
    if (::stat(target.c_str(), &st) != 0) {
        *error = path + ": " + std::strerror(errno);
        return false;
    }
    std::string tmp = target + ".XXXXXX";
    const int fd = ::mkstemp(tmp.data());
    if (fd < 0) {
        *error = FolderOf(target) + ": cannot write a new data file there (" + std::strerror(errno) + ")";
        return false;
    }
    const char* failed = nullptr;
    if (::fchmod(fd, st.st_mode & 07777) != 0)
        failed = "cannot set the new file's permissions";
    else if (!WriteAll(fd, content) || ::fsync(fd) != 0)
        failed = "cannot write the new file";
    int err = errno;
    if (::close(fd) != 0 && !failed) failed = "cannot write the new file", err = errno;
    if (!failed && ::rename(tmp.c_str(), target.c_str()) != 0) failed = "cannot put the new file in place", err = errno;
    if (failed) {
        *error = path + ": " + failed + " (" + std::strerror(err) + "); the data file is unchanged";
        ::unlink(tmp.c_str());
        return false;
    }
    // The rename itself reaches the disk with the folder.
    if (const int dir = ::open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY); dir >= 0) {
        ::fsync(dir);
        ::close(dir);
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
