// The page's "Load chrdata.tal": a file from the desktop is read with the
// engine's own reader, as the boards would load it, so the page can refuse a
// file in which the engine finds no entry, say how many it holds, and add its
// entries after those of the file the page holds. Built into the web pages
// only; the page calls these between the program's steps.
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#else
#define EMSCRIPTEN_KEEPALIVE  // tested natively
#endif

#include <cstdio>
#include <string>

#include "talm/talm.h"

namespace {

// The page hands paths over in these (talm_path): the program may be in the
// middle of a wait, when a call with arguments made by the page would wait
// for it.
char paths[3][1024];

std::string Bytes(const char* path) {
    std::string s;
    if (std::FILE* f = std::fopen(path, "rb")) {
        for (int c; (c = std::fgetc(f)) != EOF;) s += char(c);
        std::fclose(f);
    }
    return s;
}

// `s` with its last line ended as the engine writes lines: CR LF.
std::string Ended(std::string s) {
    if (s.empty() || s.back() == '\n') return s;
    return s + (s.back() == '\r' ? "\n" : "\r\n");
}

bool Read(const char* path, talm::DataFile* d) {
    std::string error;
    return talm::ReadDataFile(path, d, &error);
}

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE char* talm_path(int i) { return i >= 0 && i < 3 ? paths[i] : nullptr; }

// The entries the engine reads in the file at path 0; -1 when it cannot be read.
extern "C" EMSCRIPTEN_KEEPALIVE int talm_entries() {
    talm::DataFile d;
    return Read(paths[0], &d) ? int(d.entries.size()) : -1;
}

// Writes to path 2 the file at path 0 (missing: empty) with the entry lines of
// the file at path 1 after it, as many as the engine's table still has room
// for. The entries left out; -1 when a file cannot be read or written.
extern "C" EMSCRIPTEN_KEEPALIVE int talm_add() {
    const char* held = paths[0];
    const char* added = paths[1];
    const char* out = paths[2];
    talm::DataFile old, more;
    if (std::FILE* f = std::fopen(held, "rb")) {
        std::fclose(f);
        if (!Read(held, &old)) return -1;
    }
    if (!Read(added, &more)) return -1;
    // The old file stays as it is, byte for byte, and the new lines go where
    // the boards' save puts them: after a last line given its end (a lone CR
    // only its LF), in front of an end-of-file mark, so the engine reads them.
    std::string bytes = Bytes(held), from = Bytes(added);
    const std::size_t mark = bytes.find('\x1a');
    const std::string tail = mark == std::string::npos ? "" : bytes.substr(mark);
    bytes = Ended(bytes.substr(0, mark));
    int room = CHR_MAX - int(old.entries.size()), left = 0;
    for (int i : more.entries) {
        if (room <= 0) {
            ++left;
            continue;
        }
        const talm::Line& l = more.lines[std::size_t(i)];
        std::string line = from.substr(std::size_t(l.begin), std::size_t(l.end - l.begin));
        bytes += Ended(line);
        --room;
    }
    bytes += tail;
    std::FILE* f = std::fopen(out, "wb");
    if (!f) return -1;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok ? left : -1;
}
