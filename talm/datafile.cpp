// The data file as the engine reads it: opened as the engine opens it and
// read with the engine's own line reader (CharData::fIn), as the loader reads
// it, while the bytes on disk are kept for whoever rewrites the file.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "plio.h"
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

// The line's text as a DOS program reads it in text mode: CR LF ends it.
std::string TextOf(const std::string& bytes) {
    std::string t = bytes;
    if (!t.empty() && t.back() == '\n') t.pop_back();
    if (!t.empty() && t.back() == '\r') t.pop_back();
    return t + '\n';
}

// What the engine's writer makes of the entry, as text.
std::string Written(const CharData& d) {
    char* buf = nullptr;
    std::size_t size = 0;
    FILE* mem = open_memstream(&buf, &size);
    if (!mem) return {};
    d.fOut(mem);
    std::fclose(mem);
    std::string s(buf, size);
    std::free(buf);
    return s;
}

}  // namespace

bool ReadDataFile(const std::string& path, DataFile* out, std::string* error) {
    File f(std::fopen(path.c_str(), "rb"));
    if (!f) {
        *error = Reason(path, "cannot open the data file");
        return false;
    }
    DataFile d;
    d.path = path;
    std::string bytes;
    for (int c; (c = std::fgetc(f.get())) != EOF;) {
        bytes += char(c);
        if (c != '\n') continue;
        d.lines.emplace_back().bytes = std::move(bytes);
        bytes.clear();
    }
    if (std::ferror(f.get())) {
        *error = Reason(path, "cannot read the data file");
        return false;
    }
    if (!bytes.empty()) d.lines.emplace_back().bytes = std::move(bytes);  // the last line without its end
    // The same file again as the engine opens and reads it, line by line:
    // each call of the engine's line reader takes the next line.
    File text(PLIO_fopen(path.c_str(), "r"));
    if (!text) {
        *error = Reason(path, "cannot read the data file");
        return false;
    }
    for (std::size_t i = 0; i < d.lines.size(); ++i) {
        Line& l = d.lines[i];
        const int r = l.data.fIn(text.get());
        if (r == 1) break;  // the engine reads no further (an end-of-file mark)
        l.read = true;
        l.entry = r == 0;
        if (!l.entry) continue;
        l.canonical = Written(l.data) == TextOf(l.bytes) && l.bytes.back() == '\n';
        l.loaded = int(d.entries.size()) < CHR_MAX;
        d.entries.push_back(int(i));
    }
    *out = std::move(d);
    return true;
}

bool LoadTable(const std::string& path, std::string* error) {
    // Tell a missing file from an unreadable one before the engine, which
    // only says that it could not load.
    if (File f{std::fopen(path.c_str(), "rb")}; !f) {
        *error = Reason(path, "cannot open the data file");
        return false;
    }
    ::DataFile = path;
    switch (LoadCHR()) {
    case 0: return true;
    case 2: *error = path + ": out of memory while loading the data file"; return false;
    default: *error = path + ": cannot read the data file"; return false;
    }
}

void Complain(const std::string& message) { std::fprintf(stderr, "talm: %s\n", message.c_str()); }

}  // namespace talm
