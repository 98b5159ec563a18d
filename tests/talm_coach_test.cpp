// The teaching coach end to end: talm check on small data files whose
// leave-one-out reading is worked out by hand, talm teach against the real
// ocrat and ocr98 taught the same drawings on "TAL1", and talm add.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "png_read.h"
#include "support/ocr_e2e.h"
#include "support/talm_run.h"

namespace {

using Output = e2e::Result;
using e2e::Talm;

// An entry as the engine writes it: `v` in the first feature, the others 0,
// so the distance between two entries is the difference of their `v`.
std::string Entry(char ch, int v) {
    // One given value and 25 zeros make the 26 values of an entry, so Entry('a', 4) is the letter,
    // a tab, 4, then 25 times ",0" and CR LF. The end is two bytes long, which the add test relies
    // on when it takes out the CR alone.
    std::string s = std::string(1, ch) + "\t" + std::to_string(v);
    for (int i = 1; i < 26; ++i) s += ",0";
    return s + "\r\n";
}

// ---- check ----------------------------------------------------------------

TEST(TalmCheck, LeaveOneOutAsWorkedOutByHand) {
    // An entry is estimable when its character has a second entry: in the first file b stands
    // once, so 2 of 3. There entry 2 (a at 4) lies 2 from the other a and 4 from b, and reads
    // right. An entry with a neighbour of its own is a suspect only when another character lies
    // strictly nearer, so entry 3, at 2 against 2, reads wrong but is no suspect. Conflicts pair a
    // later entry with the first one holding its vector: 1 with 2 and 1 with 3, not 2 with 3.
    struct Case {
        const char* name;
        std::string file;
        const char* json;
    } cases[] = {
        // Entry 3 lies as near the b as the other a; the entry taught first
        // wins, so it reads as b. Entry 1 is alone under b, as near entry 3
        // as entry 3's own nearest lies: a suspect without an own.
        {"tie, the earlier entry another character's",
         Entry('b', 0) + Entry('a', 4) + Entry('a', 2),
         R"({"entries":3,"estimable":2,"correct":1,"characters":{"a":{"entries":2,"correct":1},"b":{"entries":1,"correct":0}},)"
         R"("confusions":[{"taught":"a","read":"b","count":1}],)"
         R"("suspects":[{"entry":1,"char":"b","nearest":3,"nearest_char":"a","distance":2,"own":null,"own_distance":null}],"conflicts":[]})"},
        // The same tie with the a taught first reads right.
        {"tie, the earlier entry its own character's",
         Entry('a', 4) + Entry('b', 0) + Entry('a', 2),
         R"({"entries":3,"estimable":2,"correct":2,"characters":{"a":{"entries":2,"correct":2},"b":{"entries":1,"correct":0}},)"
         R"("confusions":[],)"
         R"("suspects":[{"entry":2,"char":"b","nearest":3,"nearest_char":"a","distance":2,"own":null,"own_distance":null}],"conflicts":[]})"},
        // An a taught as b (entry 5): its nearest b lies 8 away, the a 1.
        // Lines the engine skips take no number.
        {"a wrong label among lines that are no entries",
         Entry('a', 0) + "\r\n" + Entry('a', 1) + "junk\r\n" + Entry('b', 10) + Entry('b', 11) + Entry('b', 2),
         R"({"entries":5,"estimable":5,"correct":4,"characters":{"a":{"entries":2,"correct":2},"b":{"entries":3,"correct":2}},)"
         R"("confusions":[{"taught":"b","read":"a","count":1}],)"
         R"("suspects":[{"entry":5,"char":"b","nearest":2,"nearest_char":"a","distance":1,"own":3,"own_distance":8}],"conflicts":[]})"},
        // Entry 2 copies entry 1; entry 3 has entry 1's vector under d and is
        // never read; entry 4 ties between entries 1 and 3 and reads as c.
        {"a copy and a conflict",
         Entry('c', 5) + Entry('c', 5) + Entry('d', 5) + Entry('d', 9),
         R"({"entries":4,"estimable":4,"correct":2,"characters":{"c":{"entries":2,"correct":2},"d":{"entries":2,"correct":0}},)"
         R"("confusions":[{"taught":"d","read":"c","count":2}],)"
         R"("suspects":[{"entry":3,"char":"d","nearest":1,"nearest_char":"c","distance":0,"own":4,"own_distance":4}],)"
         R"("conflicts":[{"entries":[1,2],"chars":["c","c"]},{"entries":[1,3],"chars":["c","d"]}]})"},
        // Two characters alone: nothing to estimate; JSON's own quotes.
        {"single entries, quoted characters",
         Entry('"', 0) + Entry('\\', 0),
         R"({"entries":2,"estimable":0,"correct":0,"characters":{"\"":{"entries":1,"correct":0},"\\":{"entries":1,"correct":0}},)"
         R"("confusions":[],"suspects":[],"conflicts":[{"entries":[1,2],"chars":["\"","\\"]}]})"},
    };
    for (const Case& c : cases) {
        const std::string dir = e2e::fresh_dir("talm-check");
        e2e::write_file(dir + "/mine.tal", c.file);
        // The folder holds no chrdata.tal, so the expected counts can come only from the file that
        // --data names.
        const Output r = Talm(dir, "check --json --data mine.tal");
        EXPECT_EQ(0, r.status) << c.name << ": " << r.err;
        // The whole output is compared as a string, so the order of the keys, the null of a
        // missing own neighbour and the single newline at the end are part of the format.
        EXPECT_EQ(std::string(c.json) + "\n", r.out) << c.name;
        // check is a reader: the file must come out byte for byte as it went in, with its blank
        // and junk lines.
        EXPECT_EQ(c.file, e2e::read_file(dir + "/mine.tal")) << c.name;
    }
}

TEST(TalmCheck, TheTextSaysTheSameWithAdvice) {
    const std::string dir = e2e::fresh_dir("talm-check-text");
    // Entry 5 is b at 2: a at 1 (entry 2) lies 1 away, the nearest b at 10 (entry 3) lies 8 away,
    // so it reads as a. The other six read right, and 6 of 7 is 85.7 %. Entries 6 and 7 are the
    // same c twice.
    e2e::write_file(dir + "/chrdata.tal", Entry('a', 0) + Entry('a', 1) + Entry('b', 10) + Entry('b', 11) + Entry('b', 2) +
                                              Entry('c', 40) + Entry('c', 40));
    // Without --data the command takes chrdata.tal from the folder it runs in, and without --json
    // it prints the text form.
    const Output r = Talm(dir, "check");
    ASSERT_EQ(0, r.status) << r.err;
    // Of two copies the advice names the later one, 7 and not 6, so following it leaves the entry
    // taught first in place.
    EXPECT_EQ("Estimate: 6 of 7 entries read as their own character (85.7 %)\n"
              "Characters with one entry, not estimated: 0\n"
              "Characters (entries, read right):\n"
              "  a\t2\t2\n"
              "  b\t3\t2\n"
              "  c\t2\t2\n"
              "Confused (taught, read as, times):\n"
              "  b\ta\t1\n"
              "Suspects (entry, character, nearest of another character, nearest of its own):\n"
              "  5\tb\ta (entry 2) 1\tb (entry 3) 8\n"
              "Conflicts and copies:\n"
              "  entries 6 and 7: copies of c, a slot spent for nothing\n"
              "Advice:\n"
              "  Look at entry 5 (taught as 'b', reads as 'a'): one taught under the wrong character is best taken out "
              "(talm remove 5).\n"
              "  Write a and b apart on purpose, and teach them again.\n"
              "  1 entry is a copy of another under the same character, a slot spent for nothing (talm remove 7).\n",
              r.out);
}

// Entries with the same features under two characters are suspects too, for
// that reason alone: the advice names the one entry of the pair to take out,
// and no other advice names the other.
TEST(TalmCheck, TheAdviceNamesOneEntryOfAPairWithTheSameFeatures) {
    struct Case {
        const char* name;
        std::string file;
        const char* advice;
    } cases[] = {
        {"the earlier of the pair has an entry of its own",
         Entry('A', 0) + Entry('A', 6) + Entry('a', 0),
         "  Entries 1 ('A') and 3 ('a') have the same features, so entry 3 is never read: remove the one that is "
         "wrong (talm remove 3).\n"
         "  Teach more of a: with one entry a character cannot be checked, and one sample reads about 9 times in 10.\n"
         "  Teach a sample or two more of A: they read as another character most often.\n"
         "  Write A and a apart on purpose, and teach them again.\n"},
        {"a suspect beside the pair is still named",
         Entry('A', 0) + Entry('A', 6) + Entry('a', 0) + Entry('b', 20) + Entry('b', 40) + Entry('c', 21) +
             Entry('c', 22),
         "  Entries 1 ('A') and 3 ('a') have the same features, so entry 3 is never read: remove the one that is "
         "wrong (talm remove 3).\n"
         "  Look at entry 4 (taught as 'b', reads as 'c'): one taught under the wrong character is best taken out "
         "(talm remove 4).\n"
         "  Teach more of a: with one entry a character cannot be checked, and one sample reads about 9 times in 10.\n"
         "  Teach a sample or two more of A b c: they read as another character most often.\n"
         "  Write b and c, A and a apart on purpose, and teach them again.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string dir = e2e::fresh_dir("talm-check-pair");
        e2e::write_file(dir + "/chrdata.tal", c.file);
        const Output r = Talm(dir, "check");
        ASSERT_EQ(0, r.status) << r.err;
        const std::size_t at = r.out.find("Advice:\n");
        ASSERT_NE(std::string::npos, at) << r.out;
        EXPECT_EQ(c.advice, r.out.substr(at + 8)) << r.out;
    }
}

// ---- teach ----------------------------------------------------------------

const ocr_e2e::Deliverable OCRAT{"ocrat", TALM_OCRAT, 640, 480};
const ocr_e2e::Deliverable OCR98{"ocr98", TALM_OCR98, 1024, 768};

// The inside of "TAL1"'s drawing area, as GetFeature reads it.
const int TAL1_SX = 220, TAL1_SY = 80, TAL1_EX = 320, TAL1_EY = 180;

// Four drawings on "TAL1", each snapped with the pointer out of the way and
// taught with "Regist" and "Ok", then "Exit".
const char* const FOUR = "drag 270 95 270 165\nmove 5 470\nsnap t1.png\nclick 385 118\ntype l\nclick 385 98\nclick 385 138\n"
                         "drag 240 130 300 130\nmove 5 470\nsnap t2.png\nclick 385 118\ntype -\nclick 385 98\nclick 385 138\n"
                         "drag 250 95 250 165\ndrag 250 165 295 165\nmove 5 470\nsnap t3.png\n"
                         "click 385 118\ntype L\nclick 385 98\nclick 385 138\n"
                         "drag 245 100 295 100\ndrag 295 100 295 160\ndrag 295 160 245 160\ndrag 245 160 245 100\n"
                         "move 5 470\nsnap t4.png\nclick 385 118\ntype O\nclick 385 98\n"
                         "click 385 158\n";

// TAL1's drawing area cut out of a snapshot with its palette, each pixel
// made `scale` by `scale`; with `paper` given, in grey: the ink black, the
// rest that shade.
void CutArea(const IndexedPng& snap, const std::string& path, int scale, int paper = -1) {
    if (paper >= 0) {
        ASSERT_TRUE(e2e::WriteGreyPng(path, (TAL1_EX - TAL1_SX + 1) * scale, (TAL1_EY - TAL1_SY + 1) * scale,
                                      [&](int x, int y) {
                                          return snap.at(TAL1_SX + x / scale, TAL1_SY + y / scale) == 0 ? 0 : paper;
                                      }));
        return;
    }
    const int w = (TAL1_EX - TAL1_SX + 1) * scale, h = (TAL1_EY - TAL1_SY + 1) * scale;
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(f);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, f);
    png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, snap.palette.data(), int(snap.palette.size()));
    png_write_info(png, info);
    std::vector<png_byte> row(static_cast<std::size_t>(w));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) row[std::size_t(x)] = png_byte(snap.at(TAL1_SX + x / scale, TAL1_SY + y / scale));
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
}

// The fixture has no state; it carries the Deliverable, so that the test body runs once for each
// program listed in the instantiation below. The plain tests named TalmTeach form a separate
// suite, since the instances bear the prefix BothMachines.
class TalmTeach : public testing::TestWithParam<ocr_e2e::Deliverable> {};

TEST_P(TalmTeach, ADrawingCutFromTheBoardTeachesTheLineTheBoardWrote) {
    ocr_e2e::Session board(GetParam(), "teach");
    const e2e::Result b = board.run(std::string(ocr_e2e::UNCOVER) + FOUR);
    ASSERT_EQ(0, b.status) << b.err;
    const std::string written = board.data();
    ASSERT_EQ(4, ocr_e2e::Lines(written)) << written;
    const Output listed = Talm(board.dir, "list");
    // The snapshot's own colours go in pixel for pixel; so does its ink on
    // grey paper, however dark.
    const struct {
        int scale, paper;
    } cuts[] = {{1, -1}, {2, -1}, {1, 0x7f}, {1, 0x40}};
    for (const auto [scale, paper] : cuts) {
        SCOPED_TRACE("paper " + std::to_string(paper));
        const std::string dir = e2e::fresh_dir("talm-teach");
        std::string out;
        const char chars[] = "l-LO";
        for (int i = 0; i < 4; ++i) {
            const std::string image = std::string("t").append(std::to_string(i + 1)).append(".png");
            CutArea(board.snap(image), dir + "/" + image, scale, paper);
            const Output r = Talm(dir, std::string("teach ") + chars[i] + " " + image);
            EXPECT_EQ(0, r.status) << r.err;
            EXPECT_TRUE(r.err.empty()) << r.err;
            out += r.out;
        }
        // Byte for byte the file the board saved, and each entry printed as
        // talm list prints the board's.
        EXPECT_EQ(written, e2e::read_file(dir + "/chrdata.tal")) << GetParam().name << " at " << scale;
        EXPECT_EQ(0u, listed.out.find(out)) << out << "\n" << listed.out;
    }
}

// The last argument names each instance after its program, so a failure shows ocrat or ocr98
// instead of an index. Such names may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(BothMachines, TalmTeach, testing::Values(OCRAT, OCR98),
                         [](const testing::TestParamInfo<ocr_e2e::Deliverable>& p) { return std::string(p.param.name); });

// A square of the area's size, white but for an optional dark stroke.
void WriteSquare(const std::string& path, bool ink) {
    ASSERT_TRUE(e2e::WriteGreyPng(path, 101, 101, [&](int x, int y) {
        return ink && x >= 49 && x <= 51 && y >= 20 && y <= 80 ? 0 : 255;
    }));
}

// An image without ink gives nothing to teach: bad input, as any image that
// cannot be read, and nothing is taught from the others either.
TEST(TalmTeach, AnImageWithoutInkTeachesNothingAndSaysSo) {
    const std::string dir = e2e::fresh_dir("talm-teach-blank");
    WriteSquare(dir + "/blank.png", false);
    WriteSquare(dir + "/stroke.png", true);
    Output r = Talm(dir, "teach l blank.png");
    EXPECT_EQ(1, r.status) << r.err;
    EXPECT_EQ("talm: blank.png: no ink, nothing taught\n", r.err);
    EXPECT_EQ("", r.out);
    EXPECT_FALSE(e2e::exists(dir + "/chrdata.tal"));
    e2e::write_file(dir + "/chrdata.tal", Entry('a', 1));
    r = Talm(dir, "teach l stroke.png blank.png");
    EXPECT_EQ(1, r.status) << r.err;
    EXPECT_EQ("talm: blank.png: no ink, nothing taught\n", r.err);
    EXPECT_EQ("", r.out);
    EXPECT_EQ(Entry('a', 1), e2e::read_file(dir + "/chrdata.tal"));
    r = Talm(dir, "teach l stroke.png");
    EXPECT_EQ(0, r.status) << r.err;
    EXPECT_TRUE(r.err.empty()) << r.err;
    ASSERT_EQ(0u, r.out.find("2\tl\t")) << r.out;
    const std::string line = r.out.substr(r.out.find("l\t"));
    EXPECT_EQ(Entry('a', 1) + line.substr(0, line.size() - 1) + "\r\n", e2e::read_file(dir + "/chrdata.tal"));
}

// Of entries at the same distance the one taught first is read: an image
// with the features of another character's entry is taught, and said to be
// never read, naming the entry read in its place.
TEST(TalmTeach, AnEntryThatCanNeverBeReadIsTaughtAndSaidToBe) {
    const std::string dir = e2e::fresh_dir("talm-teach-never");
    WriteSquare(dir + "/X.png", true);
    struct Step {
        const char* args;
        const char* err;  // standard error, whole
    } steps[] = {
        {"teach A X.png", ""},
        {"teach a X.png", "talm: X.png: the same features as entry 1 ('A'), which is read in its place: "
                          "the new entry 2 ('a') will never be read\n"},
        // A copy of the character's own entry reads as its character.
        {"teach A X.png", ""},
        {"teach b X.png X.png", "talm: X.png: the same features as entry 1 ('A'), which is read in its place: "
                                "the new entry 4 ('b') will never be read\n"
                                "talm: X.png: the same features as entry 1 ('A'), which is read in its place: "
                                "the new entry 5 ('b') will never be read\n"},
    };
    std::string file;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.args);
        const Output r = Talm(dir, s.args);
        EXPECT_EQ(0, r.status) << r.err;
        EXPECT_EQ(s.err, r.err);
        // Taught all the same, each entry printed and saved.
        for (std::size_t at = 0; at < r.out.size();) {
            const std::size_t end = r.out.find('\n', at);
            ASSERT_NE(std::string::npos, end) << r.out;
            const std::string entry = r.out.substr(r.out.find('\t', at) + 1, end - r.out.find('\t', at) - 1);
            file += entry + "\r\n";
            at = end + 1;
        }
        EXPECT_EQ(file, e2e::read_file(dir + "/chrdata.tal"));
    }
    EXPECT_EQ(5, std::count(file.begin(), file.end(), '\n')) << file;
    const Output c = Talm(dir, "check");
    EXPECT_EQ(0, c.status) << c.err;
    EXPECT_NE(std::string::npos, c.out.find("entry 2 is never read")) << c.out;
}

// ---- add ------------------------------------------------------------------

TEST(TalmAdd, NewEntriesFollowTheOldBytesCopiesAndWhatHasNoRoomLeftOut) {
    const std::string dir = e2e::fresh_dir("talm-add");
    const std::string lf = "z\t7,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0\n";
    // The old file mixes ends and holds a line that is no entry, so that a rewrite in a uniform
    // form would show up in the comparison of bytes.
    const std::string old = Entry('a', 1) + "junk\r\n" + lf + Entry('b', 2);
    e2e::write_file(dir + "/chrdata.tal", old);
    // A friend's file, LF only, and with an 'a' just like ours and one
    // like ours under another character.
    std::string c3 = Entry('c', 3), a1 = Entry('a', 1);
    // The second byte from the end is the CR, so erasing one byte there leaves the line ending in
    // LF alone.
    c3.erase(c3.size() - 2, 1);
    a1.erase(a1.size() - 2, 1);
    // Only the same character with the same vector is a copy: the friend's a at 1 is skipped,
    // while d at 1 is added although its vector is the same.
    e2e::write_file(dir + "/friend.tal", c3 + a1 + Entry('d', 1));
    // The c at 3 is a copy of the one just taken from friend.tal, so files named later are
    // compared with what earlier ones added. That makes 3 added (c, d, e) and 2 skipped (a, c).
    e2e::write_file(dir + "/page.tal", Entry('e', 5) + Entry('c', 3));
    const Output r = Talm(dir, "add friend.tal page.tal");
    EXPECT_EQ(0, r.status) << r.err;
    EXPECT_EQ("added 3, skipped 2 as copies, left out 0 for room\n", r.out);
    // The c came with LF alone and is written with CR LF: new entries take the engine's form,
    // while the old bytes stay as they are.
    EXPECT_EQ(old + Entry('c', 3) + Entry('d', 1) + Entry('e', 5), e2e::read_file(dir + "/chrdata.tal"));

    // Room for one more of three.
    std::string full;
    // 1023 entries leave one place free in a table of 1024.
    for (int i = 0; i < 1023; ++i) full += Entry('f', i);
    e2e::write_file(dir + "/full.tal", full);
    const Output f = Talm(dir, "add --data full.tal page.tal friend.tal");
    EXPECT_EQ(0, f.status) << f.err;
    // page.tal is named first, so its e takes the last place. The c after it and the friend's c, a
    // and d make the 4 left out; the second c is no copy, since the first never got in.
    EXPECT_EQ("added 1, skipped 0 as copies, left out 4 for room\n", f.out);
    EXPECT_EQ(full + Entry('e', 5), e2e::read_file(dir + "/full.tal"));
    // Into a file not there yet.
    const Output n = Talm(dir, "add --data new.tal page.tal");
    EXPECT_EQ(0, n.status) << n.err;
    EXPECT_EQ(Entry('e', 5) + Entry('c', 3), e2e::read_file(dir + "/new.tal"));
}

// Entries under characters "Ok" cannot teach (a space, a TAB, a control
// character, a byte past ASCII), which a file from elsewhere may hold, are
// skipped and counted; the rest are added.
TEST(TalmAdd, EntriesOutsideTheGridsCharactersAreSkippedAndCounted) {
    const std::string dir = e2e::fresh_dir("talm-add-grid");
    e2e::write_file(dir + "/chrdata.tal", Entry('a', 1));
    std::string odd;
    for (char c : {' ', '\t', '\x01', '\xFF'}) odd += Entry(c, 4);
    e2e::write_file(dir + "/odd.tal", odd + Entry('g', 6) + Entry('~', 7) + Entry('!', 8));
    const Output r = Talm(dir, "add odd.tal");
    EXPECT_EQ(0, r.status) << r.err;
    EXPECT_EQ("added 3, skipped 0 as copies, left out 0 for room, skipped 4 outside the grid's characters\n", r.out);
    EXPECT_EQ(Entry('a', 1) + Entry('g', 6) + Entry('~', 7) + Entry('!', 8), e2e::read_file(dir + "/chrdata.tal"));
}

// ---- bad input ------------------------------------------------------------

TEST(TalmCoach, BadInputIsOneLineAndStatus1BadUseIsUsageAndStatus2NothingWritten) {
    const std::string dir = e2e::fresh_dir("talm-coach-bad");
    const std::string mine = Entry('a', 1) + Entry('a', 2);
    e2e::write_file(dir + "/chrdata.tal", mine);
    e2e::write_file(dir + "/empty.tal", "");
    e2e::write_file(dir + "/text.png", "not an image\n");
    WriteSquare(dir + "/stroke.png", true);
    WriteSquare(dir + "/blank.png", false);
    ASSERT_TRUE(e2e::WriteGreyPng(dir + "/flat.png", 50, 50, [](int, int) { return 0x40; }));
    ASSERT_TRUE(e2e::WriteGreyPng(dir + "/inked.png", 50, 50, [](int x, int) { return x < 5 ? 255 : 0; }));
    std::string full;
    for (int i = 0; i < 1024; ++i) full += Entry('f', i);
    e2e::write_file(dir + "/full.tal", full);
    struct Case {
        const char* args;
        int status;
        const char* says;  // in standard error
    } cases[] = {
        {"check --data missing.tal", 1, "missing.tal: cannot open the data file"},
        {"check --data empty.tal", 1, "empty.tal: no entry to check"},
        {"teach ab stroke.png", 1, "'ab' is not a character of the registration grid"},
        {"teach ' ' stroke.png", 1, "' ' is not a character of the registration grid"},
        {"teach \"$(printf '\\351')\" stroke.png", 1, "is not a character of the registration grid"},
        {"teach l stroke.png text.png", 1, "text.png: not a PNG image libpng can read"},
        {"teach l stroke.png missing.png", 1, "missing.png: cannot open the image"},
        {"teach l stroke.png blank.png", 1, "blank.png: no ink, nothing taught"},
        {"teach l flat.png stroke.png", 1, "flat.png: no contrast"},
        {"teach l stroke.png inked.png", 1, "inked.png: nearly all ink (90 % of the image is its darker part)"},
        {"teach --data . l stroke.png", 1, ".: cannot read the data file"},
        {"teach --data stroke.png l stroke.png", 1, "stroke.png: not a data file"},
        {"add --data text.png chrdata.tal", 1, "text.png: not a data file"},
        {"teach --data full.tal l stroke.png", 1, "full.tal: holds 1024 entries; 1 more would pass the 1024"},
        {"teach --data nofolder/chrdata.tal l stroke.png", 1, "nofolder/chrdata.tal: cannot write the data file"},
        {"add --data nofolder/chrdata.tal chrdata.tal", 1, "nofolder/chrdata.tal: cannot write the data file"},
        {"add missing.tal", 1, "missing.tal: cannot open the data file"},
        {"add chrdata.tal empty.tal", 1, "empty.tal: no entry to add"},
        {"add --data empty.tal stroke.png", 1, "stroke.png: no entry to add"},
        {"check extra", 2, "unexpected argument 'extra'"},
        {"check --candidates 2", 2, "unknown option '--candidates'"},
        {"list --json", 2, "unknown option '--json'"},
        {"teach l", 2, "missing argument"},
        {"add", 2, "missing argument"},
    };
    for (const Case& c : cases) {
        const Output r = Talm(dir, c.args);
        EXPECT_EQ(c.status, r.status) << c.args;
        EXPECT_NE(std::string::npos, r.err.find(c.says)) << c.args << ": " << r.err;
        EXPECT_TRUE(r.out.empty()) << c.args << ": " << r.out;
        if (c.status == 1)
            EXPECT_EQ(1, std::count(r.err.begin(), r.err.end(), '\n')) << c.args << ": " << r.err;
        else
            EXPECT_NE(std::string::npos, r.err.find("talm check [--data FILE] [--json]")) << c.args;
        EXPECT_EQ(mine, e2e::read_file(dir + "/chrdata.tal")) << c.args;
        EXPECT_EQ("", e2e::read_file(dir + "/empty.tal")) << c.args;
        EXPECT_EQ(full, e2e::read_file(dir + "/full.tal")) << c.args;
        EXPECT_EQ("not an image\n", e2e::read_file(dir + "/text.png")) << c.args;
    }
    for (const char* help : {"check --help", "teach --help", "add --help"}) {
        const Output r = Talm(dir, help);
        EXPECT_EQ(0, r.status) << help;
        EXPECT_EQ(0u, r.out.find("usage: talm")) << help;
    }
}

}  // namespace
