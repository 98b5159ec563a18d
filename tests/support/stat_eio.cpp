// A disk that fails in chosen ways, loaded with LD_PRELOAD:
//  - STAT_EIO_NAME=SUFFIX: every stat of a path ending in SUFFIX fails with
//    EIO, as a failing disk answers; opening and reading the file still work;
//  - STAT_EIO_FCHMOD=1: every fchmod fails with EPERM (a file system that
//    keeps no modes);
//  - STAT_EIO_DIRSYNC=1: every fsync of a folder fails with EIO;
//  - STAT_EIO_SYNC_HOLD=FILE: the first fsync of a regular file makes
//    FILE.held, then waits until FILE exists (30 s at most), so that a test
//    can act in the middle of a save;
//  - STAT_EIO_LANDS=FILE: the first realpath that finds nothing (after
//    STAT_EIO_LANDS_SKIP=N others that found nothing) renames FILE.landing
//    to FILE just after, as another program's save landing between that
//    look and the next one.
#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool failing(const char* path) {
    const char* name = std::getenv("STAT_EIO_NAME");
    if (!name || !*name || !path) return false;
    const std::size_t n = std::strlen(path), m = std::strlen(name);
    return n >= m && std::strcmp(path + n - m, name) == 0;
}

bool set(const char* var) {
    const char* v = std::getenv(var);
    return v && *v;
}

template <typename F>
F next(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

bool held = false;
int misses = 0;
int skipped() {
    const char* n = std::getenv("STAT_EIO_LANDS_SKIP");
    return n ? std::atoi(n) : 0;
}

}  // namespace

extern "C" {

int stat(const char* path, struct stat* st) {
    if (failing(path)) return errno = EIO, -1;
    return next<int (*)(const char*, struct stat*)>("stat")(path, st);
}

int lstat(const char* path, struct stat* st) {
    if (failing(path)) return errno = EIO, -1;
    return next<int (*)(const char*, struct stat*)>("lstat")(path, st);
}

int stat64(const char* path, struct stat64* st) {
    if (failing(path)) return errno = EIO, -1;
    return next<int (*)(const char*, struct stat64*)>("stat64")(path, st);
}

int lstat64(const char* path, struct stat64* st) {
    if (failing(path)) return errno = EIO, -1;
    return next<int (*)(const char*, struct stat64*)>("lstat64")(path, st);
}

int fstatat(int dir, const char* path, struct stat* st, int flags) {
    if (failing(path)) return errno = EIO, -1;
    return next<int (*)(int, const char*, struct stat*, int)>("fstatat")(dir, path, st, flags);
}

int fstatat64(int dir, const char* path, struct stat64* st, int flags) {
    if (failing(path)) return errno = EIO, -1;
    return next<int (*)(int, const char*, struct stat64*, int)>("fstatat64")(dir, path, st, flags);
}

int fchmod(int fd, mode_t mode) {
    if (set("STAT_EIO_FCHMOD")) return errno = EPERM, -1;
    return next<int (*)(int, mode_t)>("fchmod")(fd, mode);
}

char* realpath(const char* path, char* resolved) {
    char* r = next<char* (*)(const char*, char*)>("realpath")(path, resolved);
    if (!r && errno == ENOENT && set("STAT_EIO_LANDS") && misses++ == skipped()) {
        const std::string to = std::getenv("STAT_EIO_LANDS");
        std::rename((to + ".landing").c_str(), to.c_str());
        errno = ENOENT;
    }
    return r;
}

int fsync(int fd) {
    struct stat st;
    const bool known = fstat(fd, &st) == 0;
    if (known && S_ISDIR(st.st_mode) && set("STAT_EIO_DIRSYNC")) return errno = EIO, -1;
    if (known && S_ISREG(st.st_mode) && set("STAT_EIO_SYNC_HOLD") && !held) {
        held = true;
        const std::string go = std::getenv("STAT_EIO_SYNC_HOLD");
        const int mark = open((go + ".held").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (mark >= 0) close(mark);
        for (int i = 0; i < 3000 && access(go.c_str(), F_OK) != 0; ++i) usleep(10000);
    }
    return next<int (*)(int)>("fsync")(fd);
}

}  // extern "C"
