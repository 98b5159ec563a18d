// A disk that fails to tell about one file: loaded with LD_PRELOAD, every
// stat of a path ending in $STAT_EIO_NAME fails with EIO, as a failing disk
// answers. Opening and reading the file still work.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

bool failing(const char* path) {
    const char* name = std::getenv("STAT_EIO_NAME");
    if (!name || !*name || !path) return false;
    const std::size_t n = std::strlen(path), m = std::strlen(name);
    return n >= m && std::strcmp(path + n - m, name) == 0;
}

template <typename F>
F next(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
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

}  // extern "C"
