// DOS's files as a program sees them: text-mode streams over the host's
// files, the opener that takes only regular files, and a file replaced whole
// or not at all.
#include "machine/dos/dos.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

namespace dos {

namespace {

constexpr int CTRL_Z = 0x1A;  // the end-of-file mark of a DOS text file

// A text-mode stream over a binary one: "\n" is CR LF on disk.
struct TextFile {
    FILE* disk;
    FILE* stream = nullptr;   // the stream the program holds
    bool cr_pending = false;  // a CR read last, not yet known to start CR LF
    bool at_mark = false;     // reading met the end-of-file mark
    bool binary = false;      // translation switched off by setmode
};

std::vector<TextFile*>& text_files() {
    static std::vector<TextFile*> files;
    return files;
}

TextFile* text_file_of(FILE* f) {
    for (TextFile* t : text_files())
        if (t->stream == f) return t;
    return nullptr;
}

// The next byte as a text-mode read sees it: the end-of-file mark ends the
// reading, as DOS's C run time ends it, and the bytes after it are never read.
int text_getc(TextFile* t) {
    if (t->at_mark) return EOF;
    int c = std::fgetc(t->disk);
    if (c == CTRL_Z && !t->binary) {
        t->at_mark = true;
        std::ungetc(c, t->disk);  // the stream's place on disk stays at the mark
        return EOF;
    }
    return c;
}

ssize_t text_read(void* cookie, char* buf, size_t size) {
    TextFile* t = static_cast<TextFile*>(cookie);
    if (t->binary) return ssize_t(std::fread(buf, 1, size, t->disk));
    size_t n = 0;
    while (n < size) {
        int c = text_getc(t);
        if (t->cr_pending) {
            t->cr_pending = false;
            if (c == '\n') {
                buf[n++] = '\n';
                continue;
            }
            buf[n++] = '\r';  // a lone CR is kept as it is
            if (n == size) {
                if (c != EOF) std::ungetc(c, t->disk);
                break;
            }
        }
        if (c == EOF) break;
        if (c == '\r')
            t->cr_pending = true;
        else
            buf[n++] = char(c);
    }
    if (n == 0 && std::ferror(t->disk)) return -1;
    return ssize_t(n);
}

ssize_t text_write(void* cookie, const char* buf, size_t size) {
    TextFile* t = static_cast<TextFile*>(cookie);
    if (t->binary) {
        // A flush hands over an empty write after the buffered bytes (the web
        // build's C library does): nothing to write is no failure.
        if (size == 0) return 0;
        size_t n = std::fwrite(buf, 1, size, t->disk);
        return n ? ssize_t(n) : -1;
    }
    for (size_t i = 0; i < size; ++i) {
        if (buf[i] == '\n' && std::fputc('\r', t->disk) == EOF) return i ? ssize_t(i) : -1;
        if (std::fputc(buf[i], t->disk) == EOF) return i ? ssize_t(i) : -1;
    }
    return ssize_t(size);
}

// Positions are those on disk, as DOS's ftell gives them in text mode.
int text_seek(void* cookie, off64_t* pos, int whence) {
    TextFile* t = static_cast<TextFile*>(cookie);
    t->cr_pending = false;
    t->at_mark = false;
    if (fseeko(t->disk, *pos, whence) != 0) return -1;
    *pos = ftello(t->disk);
    return 0;
}

int text_close(void* cookie) {
    TextFile* t = static_cast<TextFile*>(cookie);
    int r = std::fclose(t->disk);
    std::vector<TextFile*>& files = text_files();
    files.erase(std::remove(files.begin(), files.end(), t), files.end());
    delete t;
    return r;
}

int open_flags(const std::string& host_mode) {
    const bool plus = host_mode.find('+') != std::string::npos;
    switch (host_mode[0]) {
    case 'r': return plus ? O_RDWR : O_RDONLY;
    case 'w': return (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC;
    case 'a': return (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
    default: return -1;
    }
}

// Only a regular file is opened: DOS opens no folder, and a fifo or a device
// in a file's place would stall the program in its open or its first read.
// The open itself never waits (O_NONBLOCK), so a fifo without a writer cannot
// hold it up either.
// fd, if it is open on a regular file; else it is closed: -1, errno `err`.
int regular_or_closed(int fd, int err) {
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) return fd;
    ::close(fd);
    errno = err;
    return -1;
}

int open_regular(const char* path, int flags, mode_t perms) {
    int fd = ::open(path, flags | O_NONBLOCK | O_CLOEXEC, perms);
    if (fd < 0 || regular_or_closed(fd, EACCES) < 0) return -1;
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

FILE* stream_over(int fd, const std::string& host_mode, bool binary) {
    FILE* disk = ::fdopen(fd, host_mode.c_str());
    if (!disk) {
        ::close(fd);
        return nullptr;
    }
    if (binary) return disk;
    cookie_io_functions_t io = {text_read, text_write, text_seek, text_close};
    TextFile* t = new TextFile{disk};
    FILE* f = fopencookie(t, host_mode.c_str(), io);
    if (!f) {
        std::fclose(disk);
        delete t;
        return nullptr;
    }
    t->stream = f;
    text_files().push_back(t);
    return f;
}

// Mode letters as DOS's C run time takes them: 't' text (the default), 'b' binary.
std::string host_mode_of(const char* mode, bool* binary) {
    std::string host_mode;
    *binary = false;
    for (const char* m = mode; *m; ++m) {
        if (*m == 'b') *binary = true;
        if (*m != 't' && *m != 'b') host_mode += *m;
    }
    return host_mode + 'b';
}

bool no_write_bits(mode_t m) { return (m & 0222) == 0; }

}  // namespace

FILE* fopen(const char* path, const char* mode) {
    bool binary = false;
    std::string host_mode = host_mode_of(mode, &binary);
    int flags = open_flags(host_mode);
    if (flags < 0) {
        errno = EINVAL;
        return nullptr;
    }
    int fd = open_regular(path, flags, 0666);
    return fd < 0 ? nullptr : stream_over(fd, host_mode, binary);
}

int setmode(FILE* f, bool binary) {
    TextFile* t = text_file_of(f);
    if (!t || std::fflush(f) != 0) return -1;
    t->binary = binary;
    return 0;
}

long disk_offset(FILE* f) {
    TextFile* t = text_file_of(f);
    return long(t ? ftello(t->disk) : ftello(f));
}

std::string folder_of(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string beside(const std::string& file, const std::string& name) {
    std::size_t slash = file.find_last_of('/');
    return slash == std::string::npos ? name : file.substr(0, slash + 1) + name;
}

int file_exists(const char* path) {
    // A link is followed: one to a file not made yet names no file.
    struct stat st;
    if (::stat(path, &st) == 0) return 1;
    return errno == ENOENT ? 0 : -1;
}

std::string truename(const char* path) {
    std::string p = path;
    std::string folder = folder_of(p);
    std::string name = p.substr(p.find_last_of('/') + 1);
    if (char* real = ::realpath(folder.c_str(), nullptr)) {
        std::string full = real;
        std::free(real);
        return full == "/" ? "/" + name : full + "/" + name;
    }
    if (!p.empty() && p[0] == '/') return p;
    char cwd[4096];
    return ::getcwd(cwd, sizeof cwd) ? std::string(cwd) + "/" + p : p;
}

std::string kept_at(const char* path) {
    const std::string full = truename(path);
    return host() ? host()->kept_at(full) : full;
}

namespace {

// The file a replace of `path` writes: a link is followed, so what it points
// at is replaced and the link stays. False when the host cannot tell.
bool target_of(const char* path, std::string* target) {
    // Another program's save may make the file a link points at between the
    // looks below; the link is then followed again, to the file now there.
    for (int look = 0; look < 4; ++look) {
        struct stat st;
        *target = path;
        if (::lstat(path, &st) != 0) return errno == ENOENT;
        if (!S_ISLNK(st.st_mode)) return true;
        if (char* real = ::realpath(path, nullptr)) {
            *target = real;
            std::free(real);
            return true;
        }
        if (errno != ENOENT) return false;
        // A link to a file not made yet: the save makes it where the link points.
        std::string to(std::size_t(st.st_size) + 1, '\0');
        const ssize_t n = ::readlink(path, to.data(), to.size());
        if (n <= 0 || std::size_t(n) >= to.size()) continue;  // the link itself changed
        to.resize(std::size_t(n));
        *target = to[0] == '/' ? to : beside(path, to);
        struct stat tst;
        if (::lstat(target->c_str(), &tst) != 0 && errno == ENOENT) return true;
    }
    return false;
}

// A file's folder, opened, and its name there. Every file beside it (the new
// file, the lock, the copy kept during a save) is reached through the folder,
// so that a path only just short enough for the host saves as it opens.
struct Place {
    int dir = -1;
    std::string name;
    Place() = default;
    Place(const Place&) = delete;
    Place& operator=(const Place&) = delete;
    ~Place() {
        if (dir >= 0) ::close(dir);
    }
    bool open(const std::string& target) {
        name = target.substr(target.find_last_of('/') + 1);  // npos + 1 is 0
        dir = ::open(folder_of(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        return dir >= 0;
    }
};

// The lock every writer of NAME takes: "NAME.lock" beside it.
std::string lock_file(const std::string& name) { return name + ".lock"; }

// The new file of a replace: "NAME.newPID-N" beside NAME.
std::string temp_prefix(const std::string& name) { return name + ".new"; }

// The old bytes of a file written through in place (one with other hard
// links), kept beside it until the new bytes are on the disk. One left there
// means a save was cut short: the next writer puts it back first.
std::string kept_name(const std::string& name) { return name + ".saving"; }

// New files left by replaces whose process died before its rename (a
// SIGKILL, a power cut) are removed: only names of that pattern, and only
// when no process of that id runs any more.
void remove_dead_temps(const Place& at) {
    const std::string prefix = temp_prefix(at.name);
    const int fd = ::dup(at.dir);
    DIR* dir = fd < 0 ? nullptr : ::fdopendir(fd);
    if (!dir) {
        if (fd >= 0) ::close(fd);
        return;
    }
    while (struct dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        const std::string rest = name.substr(prefix.size());
        const std::size_t dash = rest.find('-');
        if (dash == 0 || dash == std::string::npos || dash > 9 || dash + 1 == rest.size() ||
            rest.find_first_not_of("0123456789-") != std::string::npos ||
            rest.find('-', dash + 1) != std::string::npos)
            continue;
        const long pid = std::strtol(rest.substr(0, dash).c_str(), nullptr, 10);
        if (pid <= 0 || pid == ::getpid()) continue;
        if (::kill(pid_t(pid), 0) == 0 || errno != ESRCH) continue;
        ::unlinkat(at.dir, name.c_str(), 0);
    }
    ::closedir(dir);
}

// The disk has the bytes of fd. In a web page the page stores the folder
// after the program's step (an fsync there would wait for the browser in the
// middle of the program's run).
bool sync_fd(int fd) {
#ifdef __EMSCRIPTEN__
    return fd >= 0;
#else
    return fd >= 0 && ::fsync(fd) == 0;
#endif
}

// The folder a replace could not sync after changing its names, or empty.
std::string& unsynced() {
    static std::string folder;
    return folder;
}

void sync_folder(const Place& at, const std::string& target) {
    if (!sync_fd(at.dir)) unsynced() = folder_of(target);
}

// Every byte of `from` (from its start) over `to`, which is cut to that size
// and synced. False on any failure.
bool copy_over(int from, int to) {
    char buf[1 << 16];
    off_t at = 0;
    for (;;) {
        const ssize_t n = ::pread(from, buf, sizeof buf, at);
        if (n < 0) return false;
        if (n == 0) break;
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::pwrite(to, buf + done, std::size_t(n - done), at + done);
            if (w <= 0) return false;
            done += w;
        }
        at += n;
    }
    return ::ftruncate(to, at) == 0 && sync_fd(to);
}

// A fresh file beside the target, "NAME.newPID-N", opened for writing.
int open_temp(const Place& at, std::string* temp) {
    static unsigned serial = 0;
    for (int tries = 0; tries < 100; ++tries) {
        *temp = temp_prefix(at.name) + std::to_string(::getpid()) + "-" + std::to_string(serial++);
        const int fd = ::openat(at.dir, temp->c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

// The old bytes of a cut save put back: the copy kept beside the file goes
// over it, and only once that is on the disk is the copy removed. Nothing
// there, or no regular file there, is left alone. False when a copy is there
// and could not be put back.
bool put_back(const Place& at, const std::string& target) {
    const std::string kept = kept_name(at.name);
    const int from = ::openat(at.dir, kept.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (from < 0) return errno == ENOENT || errno == ELOOP;  // a link there is none of ours
    struct stat st;
    if (::fstat(from, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(from);
        return true;
    }
    const int to = ::openat(at.dir, at.name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0666);
    struct stat tst;
    bool ok = to >= 0 && ::fstat(to, &tst) == 0 && S_ISREG(tst.st_mode) && copy_over(from, to);
    if (to >= 0) ::close(to);
    ::close(from);
    if (ok) ok = ::unlinkat(at.dir, kept.c_str(), 0) == 0;
    if (ok) sync_folder(at, target);
    return ok;
}

// The new bytes written through into the file itself, for a file with other
// hard links (a rename would leave them the old file): its old bytes go to
// a copy beside it first, synced and named, then the new bytes over it, then
// the copy goes. A cut at any point leaves either the old file, or the new
// file, or the copy of the old, which the next writer or reader puts back.
bool write_through(const Place& at, const std::string& target, int fresh) {
    const int old = ::openat(at.dir, at.name.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (old < 0) return false;
    std::string copy;
    const int c = open_temp(at, &copy);
    // The copy is as private as the file.
    struct stat st;
    bool ok = c >= 0 && ::fstat(old, &st) == 0 && ::fchmod(c, st.st_mode & 07777) == 0 && copy_over(old, c);
    if (c >= 0) ::close(c);
    const std::string kept = kept_name(at.name);
    if (ok) ok = ::renameat(at.dir, copy.c_str(), at.dir, kept.c_str()) == 0 && sync_fd(at.dir);
    if (!ok) {
        if (c >= 0) ::unlinkat(at.dir, copy.c_str(), 0);
        ::close(old);
        return false;
    }
    if (!copy_over(fresh, old)) {
        const int err = errno;
        ::close(old);
        put_back(at, target);  // what it cannot put back now, the next save does
        errno = err;
        return false;
    }
    ::close(old);
    if (::unlinkat(at.dir, kept.c_str(), 0) != 0) return true;  // a copy of the old file only
    sync_folder(at, target);
    return true;
}

#ifndef __EMSCRIPTEN__
// The lock's wait is counted on this clock (a web page never waits).
long now_ms() {
    struct timespec t;
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return long(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// The locks this program holds: the descriptor, and the file it replaces.
struct Held {
    int fd;
    std::string target;
};
std::vector<Held>& held() {
    static std::vector<Held> h;
    return h;
}

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// The lock file at its name is still the one locked: one removed or put in
// its place meanwhile would let the next writer lock another file and save
// at the same time.
bool lock_is_at_path(int fd, const Place& at) {
    struct stat mine, there;
    return ::fstat(fd, &mine) == 0 &&
           ::fstatat(at.dir, lock_file(at.name).c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 && same_file(mine, there);
}

// The lock file opened as the data file is: a regular file or nothing (made
// then), never waiting in the open.
int open_lock(const Place& at) {
    const std::string name = lock_file(at.name);
    const int flags = O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
    int fd = ::openat(at.dir, name.c_str(), flags);
    if (fd < 0 && errno == ENOENT) {
        // Nothing is made in a read-only folder, where no save can be made either.
        struct stat fst;
        if (::fstat(at.dir, &fst) != 0) return -1;
        if (no_write_bits(fst.st_mode)) {
            errno = EACCES;
            return -1;
        }
        fd = ::openat(at.dir, name.c_str(), flags | O_CREAT, 0666);
    }
    return fd < 0 ? -1 : regular_or_closed(fd, EINVAL);
}
#endif

}  // namespace

std::string lock_name(const char* path) {
    std::string target;
    if (!target_of(path, &target)) target = path;
    return lock_file(target);
}

int lock_replace(const char* path) {
    std::string target;
    if (!target_of(path, &target)) return -1;
    Place at;
    if (!at.open(target)) return -1;
#ifdef __EMSCRIPTEN__
    // The other tabs of the page save to the same stored file.
    if (host() && !host()->lock_shared(target.c_str())) {
        errno = ETIMEDOUT;
        return -1;
    }
    put_back(at, target);
    return 0;
#else
    const long until = now_ms() + long(LOCK_WAIT_MS);
    bool told = false;
    for (;;) {
        const int fd = open_lock(at);
        if (fd < 0) return -1;
        while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            if ((errno != EWOULDBLOCK && errno != EINTR) || now_ms() >= until) {
                ::close(fd);
                errno = ETIMEDOUT;
                return -1;
            }
            if (!told) log("data file locked by another program: waiting");
            told = true;
            ::usleep(10000);
        }
        if (lock_is_at_path(fd, at)) {
            // A save cut short before this one is put right before anyone
            // reads the file under the lock; one that cannot be leaves no
            // save to start from the torn file.
            if (!put_back(at, target)) {
                const int err = errno;
                ::close(fd);
                errno = err;
                return -1;
            }
            held().push_back({fd, target});
            return fd;
        }
        ::close(fd);  // a lock file removed or replaced: the one there now is taken
        log("data file's lock file removed or replaced: taking the one there now");
        if (now_ms() >= until) {
            errno = ETIMEDOUT;
            return -1;
        }
    }
#endif
}

void unlock_replace(int lock) {
#ifndef __EMSCRIPTEN__
    std::vector<Held>& h = held();
    h.erase(std::remove_if(h.begin(), h.end(), [&](const Held& e) { return e.fd == lock; }), h.end());
    if (lock >= 0) ::close(lock);  // closing the last descriptor lets go of the lock
#else
    if (lock >= 0 && host()) host()->unlock_shared();
#endif
}

namespace {

// The lock this program took for `target` is still the one at the lock
// file's name (true where it took none: a caller that takes no lock).
bool still_locked(const Place& at, const std::string& target) {
#ifndef __EMSCRIPTEN__
    for (const Held& h : held())
        if (h.target == target) return lock_is_at_path(h.fd, at);
#endif
    (void)at;
    (void)target;
    return true;
}

bool holds_lock(const std::string& target) {
#ifndef __EMSCRIPTEN__
    for (const Held& h : held())
        if (h.target == target) return true;
#endif
    (void)target;
    return false;
}

}  // namespace

bool cut_save_put_back(const char* path) {
    std::string target;
    if (!target_of(path, &target)) return true;
    Place at;
    if (!at.open(target)) return true;
    struct stat st;
    if (::fstatat(at.dir, kept_name(at.name).c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return true;
    if (holds_lock(target)) return put_back(at, target);
    const int lock = lock_replace(path);  // which puts it back
    if (lock < 0) return false;
    unlock_replace(lock);
    return true;
}

namespace {

// A file being written beside the one it will replace.
struct Replacement {
    FILE* stream;
    std::string target;  // the file it replaces
    std::string temp;    // the new file's name in the target's folder
};

std::vector<Replacement>& replacements() {
    static std::vector<Replacement> r;
    return r;
}

}  // namespace

FILE* freplace_open(const char* path, const char* mode) {
    bool binary = false;
    std::string host_mode = host_mode_of(mode, &binary);
    if (host_mode[0] != 'w') {
        errno = EINVAL;
        return nullptr;
    }
    unsynced().clear();
    std::string target;
    if (!target_of(path, &target)) return nullptr;
    struct stat st;
    bool existed = ::stat(target.c_str(), &st) == 0;
    // A file the host cannot look at is not taken for a missing one.
    if (!existed && errno != ENOENT) return nullptr;
    // A read-only file or folder stays as it is, for every user: DOS's
    // read-only attribute holds for everyone.
    if (existed && (!S_ISREG(st.st_mode) || no_write_bits(st.st_mode) || ::access(target.c_str(), W_OK) != 0)) {
        errno = EACCES;
        return nullptr;
    }
    Place at;
    if (!at.open(target)) return nullptr;
    struct stat fst;
    if (::fstat(at.dir, &fst) != 0) return nullptr;
    if (no_write_bits(fst.st_mode)) {
        errno = EACCES;
        return nullptr;
    }
    remove_dead_temps(at);
    std::string temp;
    const int fd = open_temp(at, &temp);
    if (fd < 0) return nullptr;
    // The new file keeps the permissions of the one it replaces; one that
    // cannot is no replacement (a private file would become readable).
    if (existed && ::fchmod(fd, st.st_mode & 07777) != 0) {
        const int err = errno;
        ::close(fd);
        ::unlinkat(at.dir, temp.c_str(), 0);
        errno = err;
        return nullptr;
    }
    FILE* f = stream_over(fd, host_mode, binary);
    if (!f) {
        ::unlinkat(at.dir, temp.c_str(), 0);
        return nullptr;
    }
    replacements().push_back({f, target, temp});
    return f;
}

namespace {

// The bytes reach the disk before the name is changed, so that after a crash
// or a power cut the file is either the old one or the whole new one.
bool finish(FILE* f) {
    if (std::fflush(f) != 0 || std::ferror(f)) return false;
    int fd = -1;
    if (TextFile* t = text_file_of(f)) {
        if (std::fflush(t->disk) != 0) return false;
        fd = ::fileno(t->disk);
    } else {
        fd = ::fileno(f);
    }
    return sync_fd(fd);
}

bool take_replacement(FILE* f, Replacement* out) {
    std::vector<Replacement>& r = replacements();
    for (std::size_t i = 0; i < r.size(); ++i)
        if (r[i].stream == f) {
            *out = r[i];
            r.erase(r.begin() + long(i));
            return true;
        }
    return false;
}

}  // namespace

int freplace_close(FILE* f) {
    Replacement r;
    if (!take_replacement(f, &r)) return -1;
    Place at;
    const bool placed = at.open(r.target);
    int err = placed ? 0 : errno;
    bool ok = placed;
    if (!finish(f) && ok) {
        ok = false;
        err = errno;
    }
    if (std::fclose(f) != 0 && ok) {
        ok = false;
        err = errno;
    }
    // The file it replaces may have become read-only meanwhile.
    struct stat st;
    bool there = false;
    if (ok) {
        there = ::fstatat(at.dir, at.name.c_str(), &st, 0) == 0;
        if (there ? !S_ISREG(st.st_mode) || no_write_bits(st.st_mode) : errno != ENOENT) {
            ok = false;
            err = there ? EACCES : errno;
        }
    }
    // A lock file removed or replaced meanwhile may have let another writer
    // in: the caller reads the file again under the lock there now.
    if (ok && !still_locked(at, r.target)) {
        ok = false;
        err = ESTALE;
    }
    const bool through = ok && there && st.st_nlink > 1;
    if (through) {
        const int fresh = ::openat(at.dir, r.temp.c_str(), O_RDONLY | O_CLOEXEC);
        ok = fresh >= 0 && write_through(at, r.target, fresh);
        if (!ok) err = errno;
        if (fresh >= 0) ::close(fresh);
    } else if (ok && ::renameat(at.dir, r.temp.c_str(), at.dir, at.name.c_str()) != 0) {
        ok = false;
        err = errno;
    }
    if (placed && (!ok || through)) ::unlinkat(at.dir, r.temp.c_str(), 0);
    if (!ok) {
        errno = err;
        return -1;
    }
    if (!through) sync_folder(at, r.target);
    return 0;
}

void freplace_abort(FILE* f) {
    Replacement r;
    if (!take_replacement(f, &r)) return;
    std::fclose(f);
    Place at;
    if (at.open(r.target)) ::unlinkat(at.dir, r.temp.c_str(), 0);
}

std::string replace_unsynced() { return unsynced(); }

}  // namespace dos
