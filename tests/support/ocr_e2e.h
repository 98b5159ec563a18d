// End-to-end runs of the real recognisers, ocrat and ocr98: a fresh
// directory with a link to the program, input scripts, and what the run
// leaves on the screen, on standard output and in the data file. The two
// deliverables put their boards at the same places, so one script serves
// both.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <ostream>
#include <string>

#include "gtext/gtext.h"
#include "png_read.h"
#include "support/e2e.h"

namespace ocr_e2e {

// One deliverable: its name (also the link's), its path, its screen.
struct Deliverable {
    const char* name;
    const char* path;
    int width, height;
};

inline void PrintTo(const Deliverable& d, std::ostream* os) { *os << d.name; }

// Where things stand once the wide board has been dragged down to the bottom
// of ocrat's screen (drag 320 58 320 277 leaves its corner at (0, 269) on
// both screens) and "TAL1" is uncovered at (200, 50).
inline const char* const UNCOVER = "drag 320 58 320 277\nclick 430 210\n";
inline const int STR1_X = 220, STR1_Y = 200;  // "TAL1"'s text display
inline const int STR_X = 40, STR_Y = 419;     // the wide board's text display, after the drag

struct Session {
    Deliverable d;
    std::string dir;
    Session(const Deliverable& del, const std::string& tag) : d(del), dir(e2e::fresh_dir(std::string(del.name) + "-" + tag))
    {
        EXPECT_EQ(0, symlink(d.path, (dir + "/" + d.name).c_str()));
    }
    std::string program() const { return dir + "/" + d.name; }
    std::vector<std::string> env(const std::string& name) const
    {
        return {"TALM_SCRIPT=" + dir + "/" + name, "TALM_LOG=" + dir + "/log"};
    }
    e2e::Result run(const std::string& script, const std::string& name = "run.talm")
    {
        e2e::write_file(dir + "/" + name, script);
        return e2e::run(program(), dir, env(name));
    }
    e2e::Result run_tty(const std::string& script, const std::string& name = "run.talm")
    {
        e2e::write_file(dir + "/" + name, script);
        return e2e::run_tty(program(), dir, env(name));
    }
    std::string data() const { return e2e::read_file(dir + "/chrdata.tal"); }
    std::string log() const { return e2e::read_file(dir + "/log"); }
    IndexedPng snap(const std::string& name) const
    {
        IndexedPng img;
        EXPECT_TRUE(read_indexed_png(dir + "/" + name, &img)) << name;
        return img;
    }
};

// The black ink of a StrMessage's text: it is drawn at (Bx + 9, By + 1)
// from the top-left of its cells.
inline std::string TextInk(const IndexedPng& img, int bx, int by, int cells)
{
    std::string rows;
    for (int y = by + 1; y < by + 17; ++y) {
        for (int x = bx + 9; x < bx + 9 + 8 * cells; ++x) rows += img.at(x, y) == 0 ? '#' : '.';
        rows += '\n';
    }
    return rows;
}

inline std::string GlyphInk(const std::string& text, int cells)
{
    std::string rows;
    for (int k = 0; k < 16; ++k) {
        for (int c = 0; c < cells; ++c) {
            const int ch = c < static_cast<int>(text.size()) ? text[c] : ' ';
            for (int i = 0; i < 8; ++i) {
                const bool ink = ch >= 33 && ch <= 126 && i < 7 && (gfont[(ch - 33) * 7 + i] >> k & 1);
                rows += ink ? '#' : '.';
            }
        }
        rows += '\n';
    }
    return rows;
}

inline int Lines(const std::string& s)
{
    int n = 0;
    for (size_t i = 0; i + 1 < s.size(); ++i)
        if (s[i] == '\r' && s[i + 1] == '\n') ++n;
    return n;
}

// Draw a T on "TAL1", open the registration board, type its letter, "Ok".
inline std::string TeachT()
{
    return "drag 240 100 300 100\n"
           "drag 270 100 270 160\n"
           "click 385 118\n"
           "type T\n"
           "click 385 98\n";
}

// Teach "l" and "-" on "TAL1", then write them on the wide board with a gap
// of 50 blank pixels and read the line back (snapshot wide.png).
inline std::string TeachTwoAndReadThem()
{
    return std::string(UNCOVER) +
           "drag 270 95 270 165\nclick 385 118\ntype l\nclick 385 98\n"
           "click 385 138\n"
           "drag 240 130 300 130\nclick 385 118\ntype -\nclick 385 98\n"
           "click 630 300\n"
           "drag 60 310 60 390\ndrag 113 350 160 350\n"
           "click 535 417\nsnap wide.png\n";
}

}  // namespace ocr_e2e
