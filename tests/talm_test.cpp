// talm end to end: the real command on data files made by the real ocrat,
// and on images cut from ocrat's own snapshots.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <random>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "graphics.h"
#include "gtext/gtext.h"
#include "moji/moji.h"
#include "moji/mojidetail.h"
#include "png_read.h"
#include "support/e2e.h"
#include "support/ocr_e2e.h"
#include "support/talm_run.h"

namespace {

using Output = e2e::Result;
using e2e::Talm;

// Splits as getline does: a separator at the very end adds no part, so output of six lines gives 6
// and not 7. Two separators in a row give an empty part between them, and an empty string gives no
// part at all.
std::vector<std::string> Split(const std::string& s, char sep) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(s);
    while (std::getline(in, part, sep)) parts.push_back(part);
    return parts;
}

// The inside of "TAL1"'s drawing area (the board at (200, 50)) and of the
// wide board's once it has been dragged down to (0, 269).
const int TAL1_SX = 220, TAL1_SY = 80, TAL1_EX = 320, TAL1_EY = 180;
// Both corners belong to the area, which makes it 601 pixels wide and 101 high.
const int WIDE_SX = 20, WIDE_SY = 299, WIDE_EX = 620, WIDE_EY = 399;

// Teaches "l", "-" and "L" on "TAL1", a snapshot of each drawing taken with
// the pointer out of the way; then writes "l - L" on the wide board, reads it
// with "Match" and takes a snapshot.
const char* const TEACH_AND_READ =
    "drag 320 58 320 278\nclick 430 210\n"
    "drag 270 95 270 165\nmove 5 470\nsnap t1.png\nclick 385 118\ntype l\nclick 385 98\n"
    "click 385 138\n"
    "drag 240 130 300 130\nmove 5 470\nsnap t2.png\nclick 385 118\ntype -\nclick 385 98\n"
    "click 385 138\n"
    "drag 250 95 250 165\ndrag 250 165 295 165\nmove 5 470\nsnap t3.png\nclick 385 118\ntype L\nclick 385 98\n"
    "click 630 300\n"
    "drag 60 310 60 390\ndrag 110 350 160 350\ndrag 210 310 210 390\ndrag 210 390 250 390\n"
    "click 535 417\nmove 5 470\nsnap wide.png\n"
    "click 535 457\n";

// One ocrat run for the whole file: teaching takes a replay of its own.
struct Taught {
    // This folder outlives the single test: it holds the program's link, the snapshots and the
    // chrdata.tal that ocrat wrote. The read tests put their images here so that talm finds that
    // data file beside them.
    std::string dir = e2e::fresh_dir("talm");
    e2e::Result r;
    // A constructor cannot use the fatal assertions, which return from the function. The result is
    // kept in r instead, and each test that needs the run asserts on its status first.
    Taught() {
        EXPECT_EQ(0, symlink(TALM_OCRAT, (dir + "/ocrat").c_str()));
        e2e::write_file(dir + "/teach.talm", TEACH_AND_READ);
        r = e2e::run(dir + "/ocrat", dir, {"TALM_SCRIPT=" + dir + "/teach.talm"});
    }
    // When the picture cannot be read, the test is marked as failed and an empty image is
    // returned.
    IndexedPng snap(const std::string& name) const {
        IndexedPng img;
        EXPECT_TRUE(read_indexed_png(dir + "/" + name, &img)) << name;
        return img;
    }
};

// The static is built at the first call, so the replay runs once however many tests ask for it,
// and not at all when only tests that do without it are chosen.
const Taught& Ocrat() {
    static const Taught t;
    return t;
}

// The vector the engine computes for the drawing in the area of a snapshot.
std::vector<int> EngineVector(const IndexedPng& img, int sx, int sy, int ex, int ey) {
    // GetFeature takes coordinates and no image, so the whole snapshot is first painted on the
    // screen of the graphics library linked into this test. Screen and snapshot coordinates are
    // then the same.
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) putpixel(x, y, img.at(x, y));
    // Colour 0 is the black of the strokes; it has to be set before GetFeature runs, so that the
    // engine looks for the ink of these snapshots.
    SetCHR_COLOR(0);
    CHR_FEATURE f;
    GetFeature(sx, sy, ex, ey, f);
    return std::vector<int>(f, f + CHR_FEATURE_SIZE);
}

// Makes an entry of 26 values from 0 to 4 that step by k: k = 1 gives 0,1,2,3,4,0 and so on, k = 2
// gives 0,2,4,1,3,0. The values repeat for k and k + 5, so tests that need different vectors must
// choose k with that in mind.
std::string Line(const std::string& ch, int k) {
    std::string s = ch + "\t";
    for (int i = 0; i < 26; ++i) s += std::to_string((i * k) % 5) + (i < 25 ? "," : "\r\n");
    return s;
}

TEST(TalmList, ReplayedTeachingIsListedWithTheVectorsTheEngineComputes) {
    const Taught& t = Ocrat();
    ASSERT_EQ(0, t.r.status) << t.r.err;
    const Output r = Talm(t.dir, "list");
    ASSERT_EQ(0, r.status) << r.err;
    const std::vector<std::string> lines = Split(r.out, '\n');
    ASSERT_EQ(7u, lines.size()) << r.out;
    const char* const chars[] = {"l", "-", "L"};
    for (int i = 0; i < 3; ++i) {
        const std::vector<std::string> f = Split(lines[std::size_t(i)], '\t');
        ASSERT_EQ(3u, f.size()) << lines[std::size_t(i)];
        EXPECT_EQ(std::to_string(i + 1), f[0]);
        EXPECT_EQ(chars[i], f[1]);
        std::vector<int> listed;
        for (const std::string& v : Split(f[2], ',')) listed.push_back(std::stoi(v));
        const IndexedPng drawing = t.snap(std::string("t").append(std::to_string(i + 1)).append(".png"));
        EXPECT_EQ(EngineVector(drawing, TAL1_SX, TAL1_SY, TAL1_EX, TAL1_EY), listed) << chars[i];
    }
    // The counts under a heading of their own, no count taken for an entry.
    EXPECT_EQ("Entries of each character:", lines[3]);
    EXPECT_EQ("-\t1", lines[4]);
    EXPECT_EQ("L\t1", lines[5]);
    EXPECT_EQ("l\t1", lines[6]);
}

TEST(TalmList, DamagedLinesAreReadAsTheEngineReadsThemAndMarked) {
    const std::string dir = e2e::fresh_dir("talm-damaged");
    const std::string v = "1,1,1,1,1,1,2,2,1,0,1,0,1,0,1,0,2,1,2,1,4,2,3,0,0,0";
    e2e::write_file(dir + "/chrdata.tal", "T\t" + v + "\r\n" +     // as written
                                              "\r\n" +              // blank: no entry
                                              "x\t1,2,3\r\n" +      // cut: no entry
                                              "7 " + v + "\n" +     // a digit, a blank, LF only
                                              "T\t" + v + ",99");  // a value too many, no line end
    const Output r = Talm(dir, "list --data chrdata.tal");
    ASSERT_EQ(0, r.status) << r.err;
    EXPECT_EQ("1\tT\t" + v + "\n" +
                  "-\t\t# damaged line 2: no entry, the engine skips it\n"
                  "-\t\t# damaged line 3: no entry, the engine skips it\n"
                  "2\t7\t" + v + "\t# damaged line, read as shown\n" +
                  "3\tT\t" + v + "\t# damaged line, read as shown\n" +
                  "Entries of each character:\n7\t1\nT\t2\n",
              r.out);
}


TEST(TalmList, EntriesBeyondTheTableAreMarkedAsNotLoaded) {
    const std::string dir = e2e::fresh_dir("talm-full");
    std::string text;
    for (int i = 0; i < CHR_MAX + 2; ++i) text += Line(i < CHR_MAX ? "a" : "b", 1);
    e2e::write_file(dir + "/chrdata.tal", text);
    const Output r = Talm(dir, "list");
    ASSERT_EQ(0, r.status) << r.err;
    // The entries the boards load, then the lines they never load, counted.
    const std::vector<std::string> lines = Split(r.out, '\n');
    ASSERT_EQ(std::size_t(CHR_MAX + 3), lines.size());
    EXPECT_EQ("1024\ta\t", lines[CHR_MAX - 1].substr(0, 7)) << lines[CHR_MAX - 1];
    EXPECT_EQ(std::string::npos, lines[CHR_MAX - 1].find('#')) << lines[CHR_MAX - 1];
    EXPECT_EQ("-\t\t# 2 more lines after entry 1024: not loaded, the engine reads only the first 1024 entries",
              lines[CHR_MAX]);
    EXPECT_EQ("Entries of each character:", lines[CHR_MAX + 1]);
    EXPECT_EQ("a\t1024", lines[CHR_MAX + 2]);
}

TEST(TalmRemove, SecondOfThreeLeavesTheFirstAndThirdByteForByte) {
    const std::string dir = e2e::fresh_dir("talm-remove");
    // Three different steps give three different vectors, so a mix-up of two lines would show in
    // the values as well as in the letter.
    const std::string a = Line("a", 1), b = Line("b", 2), c = Line("c", 3);
    e2e::write_file(dir + "/chrdata.tal", a + b + c);
    const Output r = Talm(dir, "remove 2");
    EXPECT_EQ(0, r.status) << r.err;
    EXPECT_EQ("removed 2\tb\n", r.out);
    EXPECT_EQ(a + c, e2e::read_file(dir + "/chrdata.tal"));
}

TEST(TalmRemove, KeepsEveryOtherLineAsItIsDamagedOnesIncluded) {
    const std::string dir = e2e::fresh_dir("talm-remove-mixed");
    const std::string lf = "z\t0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0\n";
    // The entries are a (1), z (2), b (3) and c (4); the blank line, the junk and the unfinished
    // end have no number.
    const std::string text = Line("a", 1) + "\r\n" + lf + Line("b", 2) + "junk\r\n" + Line("c", 3) + "no end";
    e2e::write_file(dir + "/chrdata.tal", text);
    // The numbers are those of the file before the run, in whatever order they are given. If 1
    // were taken out first and the rest counted again, 3 would hit c instead of b.
    const Output r = Talm(dir, "remove --data chrdata.tal 3 1");
    EXPECT_EQ(0, r.status) << r.err;
    EXPECT_EQ("\r\n" + lf + "junk\r\n" + Line("c", 3) + "no end", e2e::read_file(dir + "/chrdata.tal"));
}

TEST(TalmRemove, ANumberOutOfRangeChangesNothingAndSaysWhich) {
    const std::string dir = e2e::fresh_dir("talm-remove-range");
    const std::string text = Line("a", 1) + Line("b", 2) + Line("c", 3);
    e2e::write_file(dir + "/chrdata.tal", text);
    // 0 and 4 lie just outside the three entries, and x is no number. The "--" ends the options,
    // so that -1 arrives as an entry number. The valid 1 before it must not be removed either,
    // since one bad number stops the whole command.
    for (const char* n : {"0", "4", "x", "-1"}) {
        const Output r = Talm(dir, std::string("remove 1 -- ") + n);
        EXPECT_EQ(1, r.status) << n;
        EXPECT_NE(std::string::npos, r.err.find(std::string("no entry ") + n)) << r.err;
        EXPECT_EQ(1, std::count(r.err.begin(), r.err.end(), '\n')) << r.err;
        EXPECT_EQ(text, e2e::read_file(dir + "/chrdata.tal")) << n;
    }
    // The last number in range still works, which shows that the refusal of 4 is not one too
    // strict.
    EXPECT_EQ(0, Talm(dir, "remove 3").status);
    EXPECT_EQ(Line("a", 1) + Line("b", 2), e2e::read_file(dir + "/chrdata.tal"));
}

// ---- the engine's lines --------------------------------------------------------

// An entry as the engine holds it: its character and its 26 values.
using Entry = std::pair<int, std::vector<int>>;

// What the boards load from the file.
std::vector<Entry> EngineLoads(const std::string& path) {
    // LoadCHR takes its path from the global DataFile and leaves its result in CharCount and CHR.
    // The state is therefore reset before and after, and the values are copied into got ahead of
    // the second reset.
    MOJI_Reset();
    ::DataFile = path;
    EXPECT_EQ(0, LoadCHR()) << path;
    std::vector<Entry> got;
    for (int i = 0; i < CharCount; ++i)
        got.emplace_back(CHR[i]->Char(), std::vector<int>(CHR[i]->features(), CHR[i]->features() + CHR_FEATURE_SIZE));
    MOJI_Reset();
    return got;
}

// The entries talm list shows, numbered 1, 2, ... in order.
std::vector<Entry> Listed(const std::string& out) {
    std::vector<Entry> got;
    for (const std::string& line : Split(out, '\n')) {
        const std::vector<std::string> f = Split(line, '\t');
        // Takes a line only when its number is the next one expected. That passes over the damaged
        // lines and the notice, which start with "-", and the counts, which have two fields.
        if (f.size() < 3 || f[0] != std::to_string(got.size() + 1)) continue;
        std::vector<int> v;
        for (const std::string& x : Split(f[2], ',')) v.push_back(std::stoi(x));
        // The cast makes a byte from 128 up negative whether or not plain char is signed: 0xE9
        // becomes -23. The comparison with the loader then does not hang on the platform.
        got.emplace_back(static_cast<signed char>(f[1].empty() ? '\t' : f[1][0]), v);
    }
    return got;
}

// Checks list and every single remove of `text` against the engine's loader:
// list shows what the boards load, and remove N takes out exactly the N-th
// of those (one run of bytes, every other byte kept).
void AgreesWithTheLoader(const std::string& dir, const std::string& text, const std::string& what, bool whole_lines) {
    // The callers run this for many files, and the trace adds the file's name to each failure from
    // here on.
    SCOPED_TRACE(what);
    const std::string path = dir + "/chrdata.tal";
    e2e::write_file(path, text);
    // The loader linked into this test is asked first; its answer is the measure for both list and
    // remove.
    const std::vector<Entry> loads = EngineLoads(path);
    const Output l = Talm(dir, "list");
    ASSERT_EQ(0, l.status) << l.err;
    EXPECT_EQ(loads, Listed(l.out)) << l.out;
    // An entry written as the engine writes it is no damaged line, whatever its end.
    if (whole_lines) {
        // Only for files of whole lines: among the random ones an entry may have no line end, so
        // the next runs into it and list rightly marks the line as damaged.
        EXPECT_EQ(std::string::npos, l.out.find("read as shown")) << l.out;
    }
    // Each number is tried on the full text written anew, so one removal does not shift the
    // numbers for the next.
    for (std::size_t n = 1; n <= loads.size(); ++n) {
        e2e::write_file(path, text);
        const Output r = Talm(dir, "remove " + std::to_string(n));
        ASSERT_EQ(0, r.status) << n << ": " << r.err;
        std::vector<Entry> rest = loads;
        rest.erase(rest.begin() + long(n - 1));
        // The shortened file goes through the engine's loader again, so the removal must not
        // change how the lines around the gap are read.
        EXPECT_EQ(rest, EngineLoads(path)) << "remove " << n;
        const std::string after = e2e::read_file(path);
        // Counts the bytes at the start that both texts share; what follows in the shorter one
        // must be the end of the longer.
        std::size_t head = 0;
        while (head < after.size() && after[head] == text[head]) ++head;
        // Has to be fatal and to come first: the position computed next assumes that the file
        // became shorter.
        ASSERT_LT(after.size(), text.size()) << "remove " << n;
        // For example, AABBCC turned into AACC shares a head of 2 bytes, and the 2 that remain
        // must be the last 2 of the old text. Equality proves that a single run of bytes was taken
        // out.
        EXPECT_EQ(after.substr(head), text.substr(text.size() - (after.size() - head))) << "remove " << n;
    }
}

TEST(TalmLines, ListAndRemoveNumberTheEntriesTheBoardsLoadWhateverTheLineEnds) {
    const std::string dir = e2e::fresh_dir("talm-lines");
    // All entries share one vector, so only the letter tells them apart, and the order of the
    // letters shows which one was removed.
    const std::string v = "1,1,1,1,1,1,2,2,1,0,1,0,1,0,1,0,2,1,2,1,4,2,3,0,0,0";
    const std::string a = "A\t" + v, b = "B\t" + v, c = "C\t" + v, d = "D\t" + v;
    const std::string cases[][2] = {
        {"CR alone", a + "\r" + b + "\r" + c + "\r"},
        {"CR LF and CR mixed", a + "\r\n" + b + "\r" + c + "\r\n" + d + "\r"},
        {"LF alone", a + "\n" + b + "\n" + c + "\n"},
        {"CR CR LF", a + "\r\r\n" + b + "\r\r\n" + c + "\r\r\n"},
        {"blank lines of every end", "\r" + a + "\n\r\n\r" + b + "\r\r" + c + "\n"},
        {"a byte-order mark", "\xEF\xBB\xBF" + a + "\r\n" + b + "\r\n"},
        {"an end-of-file mark and lines after it", a + "\r" + b + "\r\n\x1A" + c + "\r\n"},
        {"a line longer than the reader's buffer", a + "\r" + std::string(300, '9') + "\r" + b + "\r"},
        {"damaged lines between", a + "\rx\t1,2\r\n" + b + "\r\n\r\n" + c + "\n"},
    };
    // The second string is the file and the first its name. These files consist of whole entries,
    // so none may be listed as read in spite of damage.
    for (const auto& c : cases) AgreesWithTheLoader(dir, c[1], c[0], true);
    // Random files of the same lines with every kind of line end.
    std::mt19937 rng(18);
    // The empty end joins an entry to the line after it, and LF CR puts a stray CR at the start of
    // the next line. The fixed seed lets a failing file be made again.
    const char* const ends[] = {"\r\n", "\r", "\n", "\r\r\n", "\n\r", ""};
    const std::string* const lines[] = {&a, &b, &c, &d};
    for (int k = 0; k < 40; ++k) {
        std::string text;
        // Two to six entries a file, since 2 is added to a remainder from 0 to 4.
        for (int i = 0, n = 2 + int(rng() % 5); i < n; ++i) text += *lines[rng() % 4] + ends[rng() % 6];
        AgreesWithTheLoader(dir, text, "random file " + std::to_string(k), false);
    }
}

// What stands in a file's place and is no regular file is refused at once by
// every command, as the boards refuse it: never a hang on a fifo nor a read
// of /dev/zero without end. Each run has a time limit of its own.
TEST(TalmInputs, AFifoOrADeviceIsRefusedAtOnceByEveryCommand) {
    const std::string dir = e2e::fresh_dir("talm-fifo");
    // Nobody opens the other end of this fifo, so a plain open for reading would wait for ever.
    ASSERT_EQ(0, mkfifo((dir + "/fifo").c_str(), 0644));
    e2e::write_file(dir + "/chrdata.tal", Line("a", 1));
    for (const char* bad : {"fifo", "/dev/zero"}) {
        const std::string b = bad;
        const std::string commands[] = {"list --data " + b, "remove --data " + b + " 1",
                                        "read --data " + b + " x.png", "read " + b};
        for (const std::string& c : commands) {
            // Talm puts its arguments behind the command's path, so "--help" finishes that first
            // call and the semicolon starts a second one under timeout. The status and the two
            // output files belong to this last command. A hang ends with timeout's status 124,
            // which the check for 1 reports.
            const Output r = Talm(dir, "--help >/dev/null; timeout 20 '" TALM_TALM "' " + c);
            EXPECT_EQ(1, r.status) << c << ": " << r.err;
            // The text is cut off before the noun, because the same refusal is expected for a data
            // file and for an image.
            EXPECT_NE(std::string::npos, r.err.find(b + ": cannot read the")) << c << ": " << r.err;
            EXPECT_NE(std::string::npos, r.err.find("(not a regular file)")) << c << ": " << r.err;
        }
    }
    EXPECT_EQ(Line("a", 1), e2e::read_file(dir + "/chrdata.tal"));
}

// remove replaces the file as the boards save it, and fails as they do:
// a read-only file stays, a file size limit is a failed write with a message
// and no new file left beside it.
TEST(TalmRemove, AFileItMayNotReplaceStaysAsItWasAndItSaysSo) {
    std::string text;
    // An entry is 55 bytes, so 40 of them make 2200, and the 39 left after the removal 2145. That
    // is more than one block of the limit below, whether the shell counts 512 or 1024 bytes to a
    // block.
    for (int i = 0; i < 40; ++i) text += Line(i % 2 ? "a" : "b", i);
    struct Case {
        const char* what;
        const char* prefix;  // before the command
        bool read_only;
    } cases[] = {
        {"a read-only file", "", true},
        {"a file size limit", "ulimit -f 1; ", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string dir = e2e::fresh_dir("talm-remove-fail");
        const std::string path = dir + "/chrdata.tal";
        e2e::write_file(path, text);
        if (c.read_only) {
            // The mode alone would not stop a replacement: renaming a new file over a read-only
            // one needs write permission on the folder, not on the file.
            ASSERT_EQ(0, chmod(path.c_str(), 0444));
        }
        // The limit has to be set in the same shell that starts the command, so it goes between
        // the harmless "--help" call and the real one. It ends with that shell and does not touch
        // this test.
        const Output r = Talm(dir, std::string("--help >/dev/null; ") + c.prefix + "'" TALM_TALM "' remove 1");
        EXPECT_EQ(1, r.status) << r.err;
        EXPECT_EQ(1, std::count(r.err.begin(), r.err.end(), '\n')) << r.err;
        EXPECT_NE(std::string::npos, r.err.find("chrdata.tal: ")) << r.err;
        EXPECT_TRUE(r.out.empty()) << r.out;
        // The failed write must not have gone into the file itself: a cut file here would mean
        // that the entries were lost.
        EXPECT_EQ(text, e2e::read_file(path));
        // Lists what may remain: the data file, its lock and the two files Talm sends the output
        // to. A half-written new file under another name fails the test.
        for (const auto& e : std::filesystem::directory_iterator(dir)) {
            const std::string name = e.path().filename().string();
            EXPECT_TRUE(name == "chrdata.tal" || name == "chrdata.tal.lock" || name == "talm.out" || name == "talm.err")
                << name;
        }
    }
}

// ---- read ---------------------------------------------------------------------

// The wide board's drawing area cut out of a snapshot, `scale` times its size,
// written in one of libpng's forms; in grey, the paper and the ink may be
// given shades of their own (-1: the snapshot's).
enum class Form { palette, grey, grey16_alpha, rgb16 };

void WriteArea(const IndexedPng& snap, const std::string& path, int scale, Form form, int paper = -1, int ink = -1) {
    const int w = (WIDE_EX - WIDE_SX + 1) * scale, h = (WIDE_EY - WIDE_SY + 1) * scale;
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(f);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, f);
    const int type = form == Form::palette ? PNG_COLOR_TYPE_PALETTE
                     : form == Form::grey  ? PNG_COLOR_TYPE_GRAY
                     : form == Form::rgb16 ? PNG_COLOR_TYPE_RGB
                                           : PNG_COLOR_TYPE_GRAY_ALPHA;
    const int depth = form == Form::palette || form == Form::grey ? 8 : 16;
    png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), depth, type, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (form == Form::palette) png_set_PLTE(png, info, snap.palette.data(), int(snap.palette.size()));
    png_write_info(png, info);
    std::vector<png_byte> row(std::size_t(w) * 8);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int index = snap.at(WIDE_SX + x / scale, WIDE_SY + y / scale);
            const png_color c = snap.palette[std::size_t(index)];
            const int grey = (c.red + c.green + c.blue) / 3;
            png_byte* p = row.data() + std::size_t(x) * (depth / 8) * (type == PNG_COLOR_TYPE_RGB ? 3 : type == PNG_COLOR_TYPE_GRAY_ALPHA ? 2 : 1);
            switch (form) {
            case Form::palette: p[0] = png_byte(index); break;
            case Form::grey: p[0] = png_byte(paper < 0 ? grey : index == 0 ? ink : paper); break;
            case Form::rgb16:
                for (int k = 0; k < 3; ++k) p[2 * k] = p[2 * k + 1] = (&c.red)[k];
                break;
            case Form::grey16_alpha:
                // Paper is transparent; ink is opaque.
                p[0] = p[1] = png_byte(grey);
                p[2] = p[3] = index == 0 ? 255 : 0;
                break;
            }
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
}

TEST(TalmRead, TheWideBoardsDrawingAreaReadsAsItsOwnMatchInEveryForm) {
    const Taught& t = Ocrat();
    ASSERT_EQ(0, t.r.status) << t.r.err;
    const IndexedPng wide = t.snap("wide.png");
    // Ink on grey paper reads as on the board's own: the image's own light
    // tells ink from paper.
    struct Case {
        const char* name;
        int scale;
        Form form;
        int paper = -1, ink = -1;
    } cases[] = {{"palette", 1, Form::palette},
                 {"grey", 1, Form::grey},
                 {"twice", 2, Form::grey16_alpha},
                 {"thrice", 3, Form::rgb16},
                 {"black on #7f7f7f", 1, Form::grey, 0x7f, 0x00},
                 {"#202020 on #7f7f7f twice", 2, Form::grey, 0x7f, 0x20},
                 {"#101010 on #404040", 1, Form::grey, 0x40, 0x10},
                 {"#a0a0a0 on #e0e0e0", 1, Form::grey, 0xe0, 0xa0}};
    std::string board_text;
    for (const Case& c : cases) {
        const std::string file = std::string(c.name) + ".png";
        WriteArea(wide, t.dir + "/" + file, c.scale, c.form, c.paper, c.ink);
        const Output r = Talm(t.dir, "read '" + file + "'");
        ASSERT_EQ(0, r.status) << c.name << ": " << r.err;
        EXPECT_TRUE(r.err.empty()) << c.name << ": " << r.err;
        ASSERT_FALSE(r.out.empty());
        EXPECT_EQ('\n', r.out.back());
        const std::string text = r.out.substr(0, r.out.size() - 1);
        // The board shows the same text, spaces and all.
        EXPECT_EQ(ocr_e2e::TextInk(wide, ocr_e2e::STR_X, ocr_e2e::STR_Y, 20), ocr_e2e::GlyphInk(text, 20))
            << c.name << ": '" << text << "'";
        EXPECT_NE(std::string::npos, text.find("l - L")) << text;
        if (board_text.empty()) board_text = text;
        EXPECT_EQ(board_text, text) << c.name;
    }
}

TEST(TalmRead, CandidatesFollowEachCharacterNearestFirst) {
    const Taught& t = Ocrat();
    ASSERT_EQ(0, t.r.status) << t.r.err;
    WriteArea(t.snap("wide.png"), t.dir + "/area.png", 1, Form::palette);
    const Output r = Talm(t.dir, "read --candidates 2 area.png");
    ASSERT_EQ(0, r.status) << r.err;
    const std::vector<std::string> lines = Split(r.out, '\n');
    // The text that was read, then one line for each of the three characters; the blanks between
    // them get no line.
    ASSERT_EQ(4u, lines.size()) << r.out;
    const char* const chars[] = {"l", "-", "L"};
    for (int i = 0; i < 3; ++i) {
        const std::vector<std::string> f = Split(lines[std::size_t(i) + 1], '\t');
        ASSERT_EQ(3u, f.size()) << lines[std::size_t(i) + 1];
        EXPECT_EQ(chars[i], f[0]);
        // Two entries, the first the read character's, each with its distance.
        const std::vector<std::string> near = Split(f[1], ',');
        ASSERT_EQ(2u, near.size()) << f[1];
        EXPECT_EQ(std::string(chars[i]) + " ", near[0].substr(0, 2)) << f[1];
        int d0 = -1, d1 = -1, e0 = 0, e1 = 0;
        char c0 = 0, c1 = 0;
        // Three conversions mean that the letter, the distance and the entry number were all
        // found. The second format starts with a blank to skip the one after the comma, which %c
        // would otherwise take as the letter.
        ASSERT_EQ(3, std::sscanf(near[0].c_str(), "%c %d (entry %d)", &c0, &d0, &e0)) << near[0];
        ASSERT_EQ(3, std::sscanf(near[1].c_str(), " %c %d (entry %d)", &c1, &d1, &e1)) << near[1];
        EXPECT_LE(d0, d1);
        // The entries were taught in the order l, -, L, so the character at place i is entry i +
        // 1.
        EXPECT_EQ(i + 1, e0);
        // Every entry is a different character: the gap is to the second.
        EXPECT_EQ("gap " + std::to_string(d1 - d0), f[2]);
    }
}

TEST(Talm, BadInputIsOneLineAndStatus1BadUseIsUsageAndStatus2) {
    const std::string dir = e2e::fresh_dir("talm-bad");
    e2e::write_file(dir + "/chrdata.tal", Line("a", 1));
    e2e::write_file(dir + "/text.png", "not an image\n");
    e2e::write_file(dir + "/cut.png", std::string("\x89PNG\r\n\x1a\n", 8));
    // Data files that give nothing to read with, and images that give
    // nothing to read: 101 by 101, a stroke down the middle.
    e2e::write_file(dir + "/empty.tal", "");
    e2e::write_file(dir + "/junk.tal", "junk\r\n\r\n");
    const auto stroke = [](int x, int y) { return x >= 45 && x <= 55 && y >= 20 && y <= 80; };
    struct Image {
        const char* name;
        std::function<int(int, int)> shade;
    } images[] = {
        {"stroke.png", [&](int x, int y) { return stroke(x, y) ? 0 : 255; }},
        {"blank.png", [](int, int) { return 255; }},
        {"flat.png", [](int, int) { return 0x7f; }},
        {"black.png", [](int, int) { return 0; }},
        {"faint.png", [&](int x, int y) { return stroke(x, y) ? 0x6a : 0x7f; }},
        {"inked.png", [](int x, int y) { return x < 20 && y < 20 ? 255 : 0; }},
        {"white-on-black.png", [&](int x, int y) { return stroke(x, y) ? 255 : 0; }},
    };
    for (const Image& i : images) ASSERT_TRUE(e2e::WriteGreyPng(dir + "/" + i.name, 101, 101, i.shade)) << i.name;
    struct Case {
        const char* args;
        int status;
        const char* says;  // in standard error
    } cases[] = {
        {"list --data missing.tal", 1, "missing.tal: cannot open the data file"},
        {"list --data .", 1, ".: cannot read the data file"},
        {"remove --data missing.tal 1", 1, "missing.tal"},
        {"read --data missing.tal text.png", 1, "missing.tal"},
        {"read missing.png", 1, "missing.png: cannot open the image"},
        {"read text.png", 1, "text.png: not a PNG image libpng can read"},
        {"read cut.png", 1, "cut.png: not a PNG image libpng can read"},
        {"read --data empty.tal stroke.png", 1, "empty.tal: no entry to read with"},
        {"read --data junk.tal stroke.png", 1, "junk.tal: no entry to read with"},
        {"read blank.png", 1, "blank.png: no ink, nothing read"},
        {"read flat.png", 1, "flat.png: no contrast, so no ink can be told from the paper; not read"},
        {"read black.png", 1, "black.png: no contrast"},
        {"read faint.png", 1, "faint.png: no contrast"},
        {"read inked.png", 1, "inked.png: nearly all ink (96 % of the image is its darker part)"},
        {"read white-on-black.png", 1, "white-on-black.png: nearly all ink"},
        {"", 2, "usage: talm list"},
        {"frobnicate", 2, "unknown command 'frobnicate'"},
        {"--verbose", 2, "unknown option '--verbose'"},
        {"list --candidates 3", 2, "unknown option '--candidates'"},
        {"list extra", 2, "unexpected argument 'extra'"},
        {"remove", 2, "missing argument"},
        {"read", 2, "missing argument"},
        {"read --candidates 0 a.png", 2, "--candidates takes"},
        {"read --data", 2, "--data needs a value"},
    };
    for (const Case& c : cases) {
        const Output r = Talm(dir, c.args);
        EXPECT_EQ(c.status, r.status) << c.args;
        EXPECT_NE(std::string::npos, r.err.find(c.says)) << c.args << ": " << r.err;
        EXPECT_TRUE(r.out.empty()) << c.args;
        if (c.status == 1) {
            EXPECT_EQ(1, std::count(r.err.begin(), r.err.end(), '\n')) << c.args << ": " << r.err;
        } else {
            EXPECT_NE(std::string::npos, r.err.find("talm read [--data FILE]")) << c.args;
        }
    }
    EXPECT_EQ(Line("a", 1), e2e::read_file(dir + "/chrdata.tal"));
    for (const char* help : {"--help", "list --help", "remove --help", "read --help"}) {
        const Output r = Talm(dir, help);
        EXPECT_EQ(0, r.status) << help;
        EXPECT_EQ(0u, r.out.find("usage: talm")) << help;
        EXPECT_TRUE(r.err.empty()) << help;
    }
}

}  // namespace
