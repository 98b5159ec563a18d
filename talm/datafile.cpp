// The data file as the engine reads it: read with the engine's own reader
// (ReadCHRFile, the loader's lines and rules), with where each line lies on
// disk kept for whoever rewrites the file.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "machine/dos/dos.h"
#include "talm/talm.h"

namespace talm {

namespace {

struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<FILE, FileCloser>;

std::string Reason(const std::string& path, const char* what) {
    return path + ": " + what + " (" + std::strerror(errno) + ")";
}

// What the engine's writer makes of the entry, without its line end.
std::string Written(const CharData& d) {
    char* buf = nullptr;
    std::size_t size = 0;
    FILE* mem = open_memstream(&buf, &size);
    if (!mem) return {};
    d.fOut(mem);
    std::fclose(mem);
    std::string s(buf, size);
    std::free(buf);
    if (!s.empty() && s.back() == '\n') s.pop_back();
    return s;
}

// A line is as the engine writes it when its text is the writer's and it has
// a line end the reader takes (CR LF as written, LF or CR as other hosts end
// lines).
bool Canonical(int fd, const Line& l) {
    const std::string w = Written(l.data);
    const long want = long(w.size()) + 3;
    if (l.end - l.begin > want) return false;
    std::string bytes(std::size_t(l.end - l.begin), '\0');
    if (::pread(fd, bytes.data(), bytes.size(), l.begin) != ssize_t(bytes.size())) return false;
    std::size_t text = bytes.size();
    while (text > 0 && (bytes[text - 1] == '\n' || bytes[text - 1] == '\r')) --text;
    return text < bytes.size() && bytes.compare(0, text, w) == 0 && text == w.size();
}

// The engine's lines up to its last entry loaded; after it, only their count.
struct Collect : CHRLines {
    DataFile& d;
    int fd;
    long number = 0;
    explicit Collect(DataFile& file, int raw) : d(file), fd(raw) {}
    bool line(const CHRLine& c) override {
        ++number;
        if (d.entries.size() >= std::size_t(CHR_MAX)) {
            ++d.unloaded;
            return true;
        }
        Line& l = d.lines.emplace_back();
        l.begin = c.begin;
        l.end = c.end;
        l.number = number;
        l.entry = c.entry;
        if (!c.entry) return true;
        l.data = c.data;
        l.canonical = Canonical(fd, l);
        d.entries.push_back(int(d.lines.size() - 1));
        return true;
    }
    void end(long at, bool bound) override {
        d.end = at;
        d.bound = bound && at < d.size;
    }
};

}  // namespace

FILE* OpenInput(const std::string& path) { return dos::fopen(path.c_str(), "rb"); }

std::string OpenError(const std::string& path, const char* what) {
    const int err = errno;
    struct stat st;
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        return path + ": cannot read the " + what + " (not a regular file)";
    return path + ": cannot open the " + what + " (" + std::strerror(err) + ")";
}

bool ReadDataFile(const std::string& path, DataFile* out, std::string* error) {
    File raw(OpenInput(path));
    if (!raw) {
        *error = OpenError(path, "data file");
        return false;
    }
    struct stat st;
    if (::fstat(::fileno(raw.get()), &st) != 0) {
        *error = Reason(path, "cannot read the data file");
        return false;
    }
    DataFile d;
    d.path = path;
    d.size = long(st.st_size);
    Collect c(d, ::fileno(raw.get()));
    if (ReadCHRFile(path.c_str(), c) != 0) {
        *error = Reason(path, "cannot read the data file");
        return false;
    }
    *out = std::move(d);
    return true;
}

bool LoadTable(const std::string& path, std::string* error) {
    // Tell a missing file from an unreadable one before the engine, which
    // only says that it could not load.
    if (File f{OpenInput(path)}; !f) {
        *error = OpenError(path, "data file");
        return false;
    }
    ::DataFile = path;
    switch (LoadCHR()) {
    case 0: return true;
    case 2: *error = path + ": out of memory while loading the data file"; return false;
    default: *error = path + ": cannot read the data file"; return false;
    }
}

bool LoadTableOrNone(const std::string& path, std::string* error) {
    if (dos::file_exists(path.c_str()) == 0) {
        // Nothing taught yet: the save makes the file, as the boards' does.
        ::DataFile = path;
        CharCount = LoadCount = 0;
        return true;
    }
    if (!LoadTable(path, error)) return false;
    // What is saved goes after the file's bytes: a file with bytes but no
    // entry is no data file, and is left alone.
    struct stat st;
    if (CharCount == 0 && ::stat(path.c_str(), &st) == 0 && st.st_size > 0) {
        *error = path + ": not a data file (no entry in it); nothing written";
        return false;
    }
    return true;
}

std::string LockError(const std::string& path, int err) {
    const std::string lock = dos::lock_name(path.c_str());
    if (err == ETIMEDOUT)
        return lock + ": another program held the data file's lock for " + std::to_string(dos::LOCK_WAIT_MS / 1000) +
               " seconds";
    if (err == EINVAL) return lock + ": cannot take the data file's lock (the lock file is not a regular file)";
    return lock + ": cannot take the data file's lock (" + std::strerror(err) + ")";
}

void ComplainUnsynced(const std::string& folder, const std::string& path) {
    Complain(folder + ": cannot sync the folder after writing " + path + "; a power cut may still lose it");
}

bool SaveTable(const std::string& path, std::string* error) {
    if (SaveCHR() == 0) {
        const SaveReport& r = SaveCHRReport();
        if (!r.unsynced.empty())
            ComplainUnsynced(r.unsynced, path);
        return true;
    }
    const SaveReport& r = SaveCHRReport();
    if (r.lock_failed && (r.error == ETIMEDOUT || r.error == EINVAL))
        *error = LockError(path, r.error) + "; the data file is unchanged";
    else
        *error = path + ": cannot write the data file" + (r.error ? std::string(" (") + std::strerror(r.error) + ")" : "") +
                 "; it is unchanged";
    return false;
}

void Complain(const std::string& message) { std::fprintf(stderr, "talm: %s\n", message.c_str()); }

}  // namespace talm
