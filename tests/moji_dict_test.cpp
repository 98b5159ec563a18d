// The dictionary of taught characters and its data file "chrdata.tal", read
// and written on disk in a directory of the test's own.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "moji.h"
#include "mojidetail.h"

namespace {

namespace fs = std::filesystem;
using Vec = std::array<int16_t, CHR_FEATURE_SIZE>;

// The values T_LINE spells out in the file's own form. The save and load tests teach or read one
// and compare with the other, so a change to either needs the same change in both.
const Vec T_VEC = {1, 1, 1, 1, 1, 1, 2, 2, 1, 0, 1, 0, 1, 0, 1, 0, 2, 1, 2, 1, 4, 2, 3, 0, 0, 0};
// An entry as it is stored: the character, a tab, 26 decimal values with commas between them and
// none after the last, then CR LF.
const std::string T_LINE = "T\t1,1,1,1,1,1,2,2,1,0,1,0,1,0,1,0,2,1,2,1,4,2,3,0,0,0\r\n";

Vec Filled(int16_t v) {
    Vec f;
    f.fill(v);
    return f;
}

// Copies the values out of the entry, so that a whole entry can be compared with == and printed by
// the test when it differs.
Vec Features(const CharData* e) {
    Vec f;
    std::copy(e->features(), e->features() + CHR_FEATURE_SIZE, f.begin());
    return f;
}

// Each test works on a folder of its own, but the table, its counts and DataFile are global. They
// are therefore reset both before and after a test, and a test that plays a second program start
// resets them again in its middle.
class Dict : public ::testing::Test {
protected:
    fs::path dir;

    void SetUp() override {
        MOJI_Reset();
        // A writable array, not a pointer to a literal: mkdtemp puts the folder's real name over
        // the six X's.
        char tmpl[] = "/tmp/moji_test_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        SetCHRDataDir(dir.c_str());
    }
    void TearDown() override {
        MOJI_Reset();
        fs::remove_all(dir);
    }

    fs::path file() const { return dir / "chrdata.tal"; }
    // The temporary stream closes at the end of the statement, so the bytes are on disk before the
    // next call loads them. Whatever the file held before is gone.
    void Write(const std::string& bytes) const { std::ofstream(file(), std::ios::binary) << bytes; }
    std::string Bytes() const {
        std::ifstream in(file(), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // A failed ASSERT here leaves only this helper, not the test that called it. Callers pass
    // temporaries such as Filled(3), so the tests count on the table holding its own copy of the
    // values.
    static void Teach(char ch, const Vec& v) { ASSERT_EQ(CharRegister(ch, v.data()), 0); }
};

// ---- matching and teaching -----------------------------------------------------

TEST_F(Dict, EmptyTableMatchesNothing) { EXPECT_EQ(matching(T_VEC.data()), -1); }

TEST_F(Dict, NearestEntryWinsTiesGoToTheFirstAdded) {
    Vec a = Filled(0), b = Filled(0), c = Filled(0);
    a[0] = 4;
    b[0] = -4;  // as far from the query as a
    c[5] = 3;
    Teach('a', a);
    Teach('b', b);
    Teach('c', c);
    // From all zeros, 'a' and 'b' are 4 away and 'c' is 3, so 'c' wins. From a itself the
    // distances are 0, 8 and 7, and from b they are 8, 0 and 7.
    struct Case {
        Vec query;
        int ch;
    } cases[] = {{Filled(0), 'c'}, {a, 'a'}, {b, 'b'}};
    for (const Case& q : cases) EXPECT_EQ(matching(q.query.data()), q.ch);

    // The same two entries in the other order. A tie settled by the lower character code or by the
    // later entry would now give 'a'.
    MOJI_Reset();
    Teach('b', b);
    Teach('a', a);
    EXPECT_EQ(matching(Filled(0).data()), 'b') << "a tie goes to the entry added first";
}

TEST_F(Dict, FarEntriesStillMatchWithoutWrapping) {
    // Every distance here is far beyond 16 bits: 26 * 60000 and 26 * 50000.
    Teach('f', Filled(30000));
    // Summed in 16 bits, 1,560,000 would wrap to 52,672 and 1,300,000 to 54,816, and the farther
    // 'f' would win.
    Teach('n', Filled(20000));
    EXPECT_EQ(matching(Filled(-30000).data()), 'n');
    MOJI_Reset();
    // The greatest distance two entries can have, 26 * 65535 = 1,703,910. A search that began with
    // a smaller "best so far" would find nothing and return -1.
    Teach('o', Filled(32767));
    EXPECT_EQ(matching(Filled(-32768).data()), 'o') << "the only entry is the nearest";
}

// The values are chosen so that both 'A' entries are needed. With only the first one, the query of
// 8s would be nearer to 'B' (3 a value against 8); with only the second, the query of 1s would be
// (4 against 8). An average of 4.5 would lose the 8s to 'B' as well.
TEST_F(Dict, ACharacterTaughtTwiceKeepsBothEntries) {
    Vec far = Filled(9);
    Teach('A', Filled(0));
    Teach('B', Filled(5));
    Teach('A', far);
    EXPECT_EQ(CharCount, 3);
    EXPECT_EQ(matching(Filled(8).data()), 'A');
    EXPECT_EQ(matching(Filled(1).data()), 'A');
    EXPECT_EQ(matching(Filled(5).data()), 'B');
}

TEST_F(Dict, TableHoldsAtMost1024) {
    for (int i = 0; i < CHR_MAX; ++i) Teach('x', Filled(int16_t(i)));
    // 2 is the answer for a full table. Had 'y' been stored all the same, the query below would
    // match it at distance 0; as it is, the nearest is the 'x' of zeros, 130 away.
    EXPECT_EQ(CharRegister('y', Filled(-5).data()), 2);
    EXPECT_EQ(CharCount, CHR_MAX);
    EXPECT_EQ(matching(Filled(-5).data()), 'x');
}

// ---- the data file's path ------------------------------------------------------

TEST(DataFilePath, JoinsWithTheDirectorysOwnSeparator) {
    // Longer than the 255 bytes that file systems commonly allow for one name. That does no harm
    // here, since the path is only put together and never opened.
    const std::string longDir = "/tmp/" + std::string(300, 'd');
    // A backslash joins only where the folder has backslashes and no slash; a folder with both, or
    // with neither, gets a slash. A separator already at the end is not doubled, and an empty
    // folder gives the bare file name.
    struct Case {
        std::string dir, path;
    } cases[] = {
        {"D:\\OCR", "D:\\OCR\\chrdata.tal"},
        {"D:\\", "D:\\chrdata.tal"},
        {"", "chrdata.tal"},
        {"/opt/talm", "/opt/talm/chrdata.tal"},
        {"/opt/talm/", "/opt/talm/chrdata.tal"},
        {"bin", "bin/chrdata.tal"},
        {"/opt/a\\b", "/opt/a\\b/chrdata.tal"},
        {longDir, longDir + "/chrdata.tal"},
    };
    for (const Case& c : cases) {
        MOJI_Reset();
        SetCHRDataDir(c.dir.c_str());
        EXPECT_EQ(DataFile, c.path) << "dir \"" << c.dir << '"';
    }
    // A second call starts afresh and is not cut by the first one's length.
    SetCHRDataDir(longDir.c_str());
    EXPECT_EQ(DataFile, longDir + "/chrdata.tal");
    // This test has no fixture to clean up after it, so it leaves the globals reset itself.
    MOJI_Reset();
}

// ---- saving --------------------------------------------------------------------

TEST_F(Dict, SaveWritesTheLinesByteForByte) {
    Vec blank{};
    blank[21] = -3;  // taught from an area without ink
    Teach('T', T_VEC);
    Teach('7', blank);
    ASSERT_EQ(SaveCHR(), 0);
    EXPECT_EQ(Bytes(), T_LINE + "7\t0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,-3,0,0,0,0\r\n");
}

TEST_F(Dict, SaveWithNothingToWriteCreatesNoFile) {
    // Having nothing to save counts as success, not as a failure to write.
    EXPECT_EQ(SaveCHR(), 0);
    EXPECT_FALSE(fs::exists(file()));
}

TEST_F(Dict, SaveLeavesAFileUntouchedWhenNothingWasTaught) {
    // LF line ends: a rewrite would turn them into CR LF.
    const std::string before = "a\t1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26\n";
    Write(before);
    ASSERT_EQ(LoadCHR(), 0);
    ASSERT_EQ(CharCount, 1);
    EXPECT_EQ(SaveCHR(), 0);
    EXPECT_EQ(Bytes(), before);
}

TEST_F(Dict, SaveAppendsOnlyWhatWasTaughtInThisRun) {
    // The same line twice: loading does not merge equal entries, and both must count as loaded, or
    // the save would write one of them again.
    const std::string before = T_LINE + T_LINE;
    Write(before);
    ASSERT_EQ(LoadCHR(), 0);
    Teach('x', Filled(1));
    Teach('y', Filled(-2));
    ASSERT_EQ(SaveCHR(), 0);
    EXPECT_EQ(Bytes(), before + "x\t1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1\r\n" +
                           "y\t-2,-2,-2,-2,-2,-2,-2,-2,-2,-2,-2,-2,-2,-2,-2,-2,-2,-2,-2,-2,-2,-2,-2,-2,-2,-2\r\n");
    // Still the number that came from the file: the two entries taught and saved since do not
    // raise it.
    EXPECT_EQ(LoadCount, 2);
}

TEST_F(Dict, SaveIntoADirectoryThatCannotExistFails) {
    Write("not a directory");
    // The data file itself is named as the folder, so the path runs through a regular file. No
    // user can open or create anything there, whatever their rights.
    SetCHRDataDir(file().c_str());
    Teach('T', T_VEC);
    EXPECT_EQ(SaveCHR(), 1);
    EXPECT_EQ(LoadCHR(), 1);
}

TEST_F(Dict, SaveThatCannotWriteFailsAndKeepsTheFile) {
    const std::string before = T_LINE;
    Write(before);
    ASSERT_EQ(LoadCHR(), 0);
    Teach('x', Filled(1));
    // No file may grow past its present size: the append fails at the disk.
    std::signal(SIGXFSZ, SIG_IGN);
    // By default SIGXFSZ ends the process; ignored, it lets the write come back with an error that
    // SaveCHR can report.
    rlimit old;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit lim = old;
    // Only the soft limit is lowered. The hard limit stays, so the old value can be put back
    // without special rights.
    lim.rlim_cur = before.size();
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &lim), 0);
    // The limit holds for the whole process, the test's own output included if that goes to a
    // file, so it is lifted before anything is checked.
    const int result = SaveCHR();
    setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(Bytes(), before);
}

TEST_F(Dict, SaveOntoAFullDeviceReportsTheFailure) {
    // Set directly, because SetCHRDataDir would add the file's name to it. The device can be
    // opened, but writes to it fail for want of space.
    DataFile = "/dev/full";
    Teach('x', Filled(1));
    EXPECT_EQ(SaveCHR(), 1);
}

TEST_F(Dict, SavedEntriesLoadBackAsTaught) {
    Vec odd = T_VEC;
    odd[3] = -3;
    odd[20] = 400;
    Teach('T', T_VEC);
    Teach('7', odd);
    // A space is a character like any other: the loader must take the first byte of the line as it
    // stands and not skip blanks.
    Teach(' ', Filled(2));
    ASSERT_EQ(SaveCHR(), 0);
    // Empties the table, so that what is checked below can only have come from the file.
    MOJI_Reset();
    SetCHRDataDir(dir.c_str());
    ASSERT_EQ(LoadCHR(), 0);
    ASSERT_EQ(CharCount, 3);
    EXPECT_EQ(LoadCount, 3);
    EXPECT_EQ(CHR[0]->Char(), 'T');
    EXPECT_EQ(Features(CHR[0]), T_VEC);
    EXPECT_EQ(CHR[1]->Char(), '7');
    EXPECT_EQ(Features(CHR[1]), odd);
    EXPECT_EQ(CHR[2]->Char(), ' ');
    EXPECT_EQ(matching(odd.data()), '7');
}

// ---- loading -------------------------------------------------------------------

TEST_F(Dict, LoadWithoutAFileFails) {
    // A missing file is a failure, unlike an empty one, which loads as 0 entries with result 0.
    // The table stays usable and simply matches nothing.
    EXPECT_EQ(LoadCHR(), 1);
    EXPECT_EQ(CharCount, 0);
    EXPECT_EQ(matching(T_VEC.data()), -1);
}

TEST_F(Dict, LoadOfAFileThatCannotBeReadFails) {
    // A directory in the file's place opens on this host but yields no byte.
    fs::create_directory(file());
    EXPECT_EQ(LoadCHR(), 1);
    EXPECT_EQ(CharCount, 0);
    EXPECT_EQ(LoadCount, 0);
}

TEST_F(Dict, LoadTakesCrLfAndLfAlike) {
    for (const std::string& end : {std::string("\r\n"), std::string("\n")}) {
        MOJI_Reset();
        SetCHRDataDir(dir.c_str());
        Write("T\t1,1,1,1,1,1,2,2,1,0,1,0,1,0,1,0,2,1,2,1,4,2,3,0,0,0" + end +
              "7\t0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,-3,0,0,0,9" + end);
        ASSERT_EQ(LoadCHR(), 0);
        ASSERT_EQ(CharCount, 2);
        EXPECT_EQ(CHR[0]->Char(), 'T');
        EXPECT_EQ(Features(CHR[0]), T_VEC);
        EXPECT_EQ(CHR[1]->Char(), '7') << "a digit is the character, not a value";
        EXPECT_EQ(Features(CHR[1])[21], -3);
        EXPECT_EQ(Features(CHR[1])[25], 9) << "the last value is read before the line end";
    }
}

TEST_F(Dict, LoadOfAnEmptyFileLoadsNothing) {
    Write("");
    EXPECT_EQ(LoadCHR(), 0);
    EXPECT_EQ(CharCount, 0);
    EXPECT_EQ(LoadCount, 0);
}

TEST_F(Dict, LoadStopsAt1024Entries) {
    std::string bytes;
    for (int i = 0; i < 1030; ++i) {
        // The first value is the line's number, which shows below that the first 1024 lines were
        // kept and the last six dropped.
        std::string line = "x\t" + std::to_string(i);
        for (int k = 1; k < CHR_FEATURE_SIZE; ++k) line += ",0";
        bytes += line + "\r\n";
    }
    Write(bytes);
    // Lines beyond the table's size are no error; the result is still 0.
    EXPECT_EQ(LoadCHR(), 0);
    EXPECT_EQ(CharCount, CHR_MAX);
    EXPECT_EQ(LoadCount, CHR_MAX);
    EXPECT_EQ(Features(CHR[CHR_MAX - 1])[0], CHR_MAX - 1);
    EXPECT_EQ(CharRegister('y', T_VEC.data()), 2);
}

TEST_F(Dict, DamagedLinesAreSkipped) {
    const std::string good = "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26";
    // 270 characters: 2 for 'L' and its tab, 68 for the values and 200 spaces. All the values of
    // 'L' lie within the buffer, while the 'R' added in the table below starts beyond it.
    const std::string longGood = "L\t" + good + std::string(200, ' ');
    // An entry needs a character other than NUL and all 26 values; one that is short is dropped,
    // not filled up with zeros. The tab is not needed: in "n1,2,..." the values start right after
    // the character.
    struct Case {
        const char* what;
        std::string line;  // without its end
        int ch;            // -1: not an entry
    } cases[] = {
        {"good", "g\t" + good, 'g'},
        {"blank", "", -1},
        {"cut after 25 values", "c\t1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25", -1},
        {"the character alone", "q", -1},
        {"a NUL as its character", std::string(1, '\0') + "\t" + good, -1},
        // Its rest, past the 256-byte buffer, looks like an entry of its own.
        {"longer than the buffer", longGood + "R\t" + good, 'L'},
        {"no separator", "n" + good, 'n'},
    };
    std::string bytes;
    std::string want;
    for (const Case& c : cases) {
        bytes += c.line + "\r\n";
        if (c.ch >= 0) want += char(c.ch);
    }
    Write(bytes);
    ASSERT_EQ(LoadCHR(), 0);
    std::string got;
    for (int i = 0; i < CharCount; ++i) got += char(CHR[i]->Char());
    // One comparison covers which lines were taken, how many and in what order.
    EXPECT_EQ(got, want);
    // Each line that counts ends in 26, so a value lost or shifted at the front would show here.
    for (int i = 0; i < CharCount; ++i) EXPECT_EQ(Features(CHR[i])[25], 26) << "entry " << i;
    EXPECT_EQ(LoadCount, CharCount);
}

TEST_F(Dict, ValuesBeyondSixteenBitsSaturate) {
    // Cut to 16 bits, 99999 would become -31073, a quite different shape. The last number is too
    // large even for 64 bits, so the limit must hold while the digits are being read, not only
    // afterwards.
    std::string line = "s\t99999,-99999,32767,-32768,123456789012345678901234567890";
    for (int k = 5; k < CHR_FEATURE_SIZE; ++k) line += ",0";
    Write(line + "\r\n");
    ASSERT_EQ(LoadCHR(), 0);
    ASSERT_EQ(CharCount, 1);
    const Vec f = Features(CHR[0]);
    EXPECT_EQ(f[0], 32767);
    EXPECT_EQ(f[1], -32768);
    EXPECT_EQ(f[2], 32767);
    EXPECT_EQ(f[3], -32768);
    EXPECT_EQ(f[4], 32767);
}

TEST_F(Dict, RandomBytesLoadWhatTheyCan) {
    // A fixed seed gives the same bytes in every run, so a failure can be repeated. What loads is
    // not foretold; only the rules that hold for any file are checked.
    std::mt19937 rng(1234);
    for (int round = 0; round < 8; ++round) {
        MOJI_Reset();
        SetCHRDataDir(dir.c_str());
        std::string bytes(20000 + round * 5000, '\0');
        for (char& b : bytes) b = char(rng());
        // Make some lines short and some digits likely, as a damaged file has.
        for (size_t i = 0; i < bytes.size(); i += 1 + rng() % 300) bytes[i] = (rng() % 2) ? '\n' : '5';
        Write(bytes);
        ASSERT_EQ(LoadCHR(), 0);
        ASSERT_LE(CharCount, CHR_MAX);
        ASSERT_EQ(LoadCount, CharCount);
        for (int i = 0; i < CharCount; ++i) ASSERT_NE(CHR[i]->Char(), 0);
    }
}

}  // namespace

// ---- the data file as other programs and faults leave it -------------------------

namespace {

// What 'N' taught as Filled(1) looks like once saved.
const std::string N_LINE = "N\t1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1\r\n";

std::string Loaded() {
    std::string got;
    for (int i = 0; i < CharCount; ++i) got += char(CHR[i]->Char());
    return got;
}

// Files in the test's folder other than the data file and its lock file: a
// save leaves none.
std::vector<std::string> Strays(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename() != "chrdata.tal" && e.path().filename() != "chrdata.tal.lock")
            names.push_back(e.path().filename().string());
    return names;
}

}  // namespace

// Each file loads what the engine can read, takes one more taught character
// and saves: the old bytes stay as they were, the new line lands where the
// next load reads it, and that load gives back the old entries and the new.
TEST_F(Dict, SaveKeepsWhatOtherProgramsLeftAndTheNextLoadReadsTheNewLine) {
    const std::string a = "a\t1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26";
    const std::string b = "b\t1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,2";
    const std::string bom = "\xEF\xBB\xBF";
    // The new line must start on a line of its own and before any Ctrl-Z, since loading stops
    // there. An unfinished last line is first given CR LF, or only the LF if its CR is there
    // already; otherwise "b\t1,2" and the new line would run together and both be lost. Old line
    // ends are not converted.
    struct Case {
        const char* what;
        std::string before;
        std::string loads;
        std::string after;  // the file once 'N' is saved
    } cases[] = {
        {"CR LF lines", a + "\r\n" + b + "\r\n", "ab", a + "\r\n" + b + "\r\n" + N_LINE},
        {"LF lines", a + "\n" + b + "\n", "ab", a + "\n" + b + "\n" + N_LINE},
        {"a cut last line", a + "\r\n" + b, "ab", a + "\r\n" + b + "\r\n" + N_LINE},
        {"a line cut in its middle", a + "\r\nb\t1,2", "a", a + "\r\nb\t1,2\r\n" + N_LINE},
        {"cut between CR and LF", a + "\r", "a", a + "\r\n" + N_LINE},
        {"CR alone as the line end", a + "\r" + b + "\r", "ab", a + "\r" + b + "\r\n" + N_LINE},
        {"Ctrl-Z at the end", a + "\r\n\x1A", "a", a + "\r\n" + N_LINE + "\x1A"},
        {"Ctrl-Z and junk after it", a + "\r\n\x1A" + b + "\r\n", "a", a + "\r\n" + N_LINE + "\x1A" + b + "\r\n"},
        {"Ctrl-Z right after a cut line", a + "\x1A", "a", a + "\r\n" + N_LINE + "\x1A"},
        {"Ctrl-Z alone", "\x1A", "", N_LINE + "\x1A"},
        {"a byte-order mark", bom + a + "\r\n", "a", bom + a + "\r\n" + N_LINE},
        {"NUL bytes", a + "\r\n" + std::string(3, '\0') + "\r\n" + b + "\r\n", "ab",
         a + "\r\n" + std::string(3, '\0') + "\r\n" + b + "\r\n" + N_LINE},
        {"an empty file", "", "", N_LINE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MOJI_Reset();
        SetCHRDataDir(dir.c_str());
        Write(c.before);
        ASSERT_EQ(LoadCHR(), 0);
        EXPECT_EQ(Loaded(), c.loads);
        Teach('N', Filled(1));
        ASSERT_EQ(SaveCHR(), 0);
        EXPECT_EQ(Bytes(), c.after);
        EXPECT_EQ(Strays(dir), std::vector<std::string>{});
        // A fresh start, as the next program run would have it: the table is rebuilt from the
        // saved file alone.
        MOJI_Reset();
        SetCHRDataDir(dir.c_str());
        ASSERT_EQ(LoadCHR(), 0);
        EXPECT_EQ(Loaded(), c.loads + "N");
    }
}

// What is in the file's place and cannot be replaced stays as it is; the
// save says so, and no half-made file is left beside it.
TEST_F(Dict, SaveThatCannotReplaceTheFileLeavesEverythingAsItWas) {
    // Each case spoils the place after the load and puts it right again after the save. A
    // read-only file needs a check of its own, because putting a new file in its place asks only
    // for rights on the folder.
    struct Case {
        const char* what;
        void (*make)(const fs::path& dir, const fs::path& file);
        void (*undo)(const fs::path& dir, const fs::path& file);
    } cases[] = {
        {"a read-only file", [](const fs::path&, const fs::path& f) { fs::permissions(f, fs::perms::owner_read); },
         [](const fs::path&, const fs::path& f) { fs::permissions(f, fs::perms::owner_all); }},
        {"a read-only folder",
         [](const fs::path& d, const fs::path&) {
             // Reading and searching stay allowed, so the test can still read the file and list
             // the folder; only making, renaming or removing files in it is barred.
             fs::permissions(d, fs::perms::owner_read | fs::perms::owner_exec);
         },
         [](const fs::path& d, const fs::path&) { fs::permissions(d, fs::perms::owner_all); }},
        {"a folder in its place",
         [](const fs::path&, const fs::path& f) {
             fs::remove(f);
             fs::create_directory(f);
         },
         [](const fs::path&, const fs::path& f) { fs::remove(f); }},
        {"a fifo in its place",
         [](const fs::path&, const fs::path& f) {
             fs::remove(f);
             // Opening a fifo for writing normally waits until someone reads it, so the save must
             // see what it is and return 1 rather than hang.
             ASSERT_EQ(mkfifo(f.c_str(), 0644), 0);
         },
         [](const fs::path&, const fs::path& f) { fs::remove(f); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MOJI_Reset();
        SetCHRDataDir(dir.c_str());
        Write(T_LINE);
        ASSERT_EQ(LoadCHR(), 0);
        Teach('N', Filled(1));
        // Only now, because the load before it needs an ordinary file.
        c.make(dir, file());
        // A folder has no bytes to compare, and reading the fifo would wait for a writer, so the
        // contents are checked only for a regular file.
        const bool was_file = fs::is_regular_file(file());
        EXPECT_EQ(SaveCHR(), 1);
        EXPECT_EQ(SaveCHRResult(), 1);
        EXPECT_EQ(fs::is_regular_file(file()), was_file);
        if (was_file) {
            EXPECT_EQ(Bytes(), T_LINE);
        }
        EXPECT_EQ(Strays(dir), std::vector<std::string>{});
        // Must come before the next case writes its file and before TearDown empties the folder;
        // both need the rights back.
        c.undo(dir, file());
    }
}

TEST_F(Dict, SaveThroughALinkReplacesWhatItPointsAt) {
    const fs::path real = dir / "real.tal";
    std::ofstream(real, std::ios::binary) << T_LINE;
    fs::create_symlink(real, file());
    ASSERT_EQ(LoadCHR(), 0);
    Teach('N', Filled(1));
    ASSERT_EQ(SaveCHR(), 0);
    // Renaming a new file onto the link's own name would turn the link into a file and leave
    // real.tal with the old contents.
    EXPECT_TRUE(fs::is_symlink(file()));
    EXPECT_EQ(Bytes(), T_LINE + N_LINE);
}

// A link to a file not made yet (a second program's folder linked to the
// first's data file before anything was taught): the save makes the file
// where the link points.
TEST_F(Dict, SaveThroughALinkToNoFileYetMakesItWhereItPoints) {
    const fs::path real = dir / "real.tal";
    fs::create_symlink(real, file());
    // A link that points at nothing loads like a missing file.
    EXPECT_EQ(LoadCHR(), 1);
    Teach('N', Filled(1));
    ASSERT_EQ(SaveCHR(), 0);
    EXPECT_TRUE(fs::is_symlink(file()));
    EXPECT_EQ(Bytes(), N_LINE);
}

TEST_F(Dict, SaveKeepsTheFilesPermissions) {
    Write(T_LINE);
    // Mode 0640, which is neither the 0644 a new file gets under the usual umask nor the 0600 of a
    // temporary one, so it shows that the old mode was carried over.
    fs::permissions(file(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_EQ(LoadCHR(), 0);
    Teach('N', Filled(1));
    ASSERT_EQ(SaveCHR(), 0);
    EXPECT_EQ(fs::status(file()).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

// Another program saved between this one's load and its save: the room is
// what the file has left then, what fits is written, the rest counted.
TEST_F(Dict, SaveJudgesTheRoomAgainstTheFileAsItIsThen) {
    const struct {
        // kept is the smaller of taught and 1024 - loaded - others. For {1022, 1, 2, 1} the room
        // is 1, so one of two is written; for {1000, 5, 3, 3} it is 19 and all fit. Loaded and
        // taught together never pass 1024, so teaching succeeds and only the save can run short.
        int loaded, others, taught, kept;
    } cases[] = {{1023, 1, 1, 0}, {1022, 1, 2, 1}, {1020, 3, 3, 1}, {1000, 5, 3, 3}, {1024, 0, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.loaded);
        MOJI_Reset();
        SetCHRDataDir(dir.c_str());
        std::string lines;
        for (int i = 0; i < c.loaded; ++i) lines += T_LINE;
        Write(lines);
        ASSERT_EQ(LoadCHR(), 0);
        for (int i = 0; i < c.others; ++i) lines += N_LINE;
        // Plays the other program: the file grows behind the back of the table already loaded.
        Write(lines);
        for (int i = 0; i < c.taught; ++i) Teach('x', Filled(int16_t(i)));
        // The result is 0 even when entries are left out; only the report tells how many.
        EXPECT_EQ(SaveCHR(), 0);
        EXPECT_EQ(SaveCHRReport().kept, c.kept);
        EXPECT_EQ(SaveCHRReport().left_out, c.taught - c.kept);
        const std::string after = Bytes();
        EXPECT_EQ(after.compare(0, lines.size(), lines), 0);
        EXPECT_EQ(long(std::count(after.begin(), after.end(), '\n')), long(c.loaded + c.others + c.kept));
    }
}

// A path only just short enough for the host (4,084 to 4,095 characters)
// saves as it opens: the new file, the lock and the copy beside it are named
// in its folder, not by paths longer than the host takes.
TEST_F(Dict, APathThatOpensAlsoSavesWhateverItsLength) {
    // The host's limit of 4,096 bytes includes the closing NUL, so 4,095 is the longest path that
    // opens. With ".lock" added it would be 4,100 and fail.
    for (std::size_t length : {4084u, 4090u, 4095u}) {
        SCOPED_TRACE(length);
        const std::size_t folder = length - std::strlen("/chrdata.tal");
        std::string deep = dir.string() + "/" + std::to_string(length);
        ASSERT_EQ(mkdir(deep.c_str(), 0755), 0);
        while (deep.size() < folder) {
            const std::size_t left = folder - deep.size();
            // Each step adds a slash and a name of at most 200 letters, and must leave either
            // nothing or room for a slash and one letter. With 202 left, a name of 200 would leave
            // 1, a slash without a name, so 150 is taken and 51 remain.
            const std::size_t part = left > 201 ? (left - 201 >= 2 ? 200 : 150) : left - 1;
            const char letter = char('a' + deep.size() % 26);
            deep += '/';
            deep.append(part, letter);
            ASSERT_EQ(mkdir(deep.c_str(), 0755), 0) << std::strerror(errno);
        }
        ASSERT_EQ(deep.size() + std::strlen("/chrdata.tal"), length);
        // The first run finds no file and makes it; the second loads that one entry and replaces
        // the file with a longer one. Both ways of saving are thus tried at each length.
        for (int run = 0; run < 2; ++run) {
            MOJI_Reset();
            SetCHRDataDir(deep.c_str());
            EXPECT_EQ(LoadCHR(), run == 0 ? 1 : 0);
            EXPECT_EQ(CharCount, run);
            Teach('N', Filled(int16_t(run)));
            EXPECT_EQ(SaveCHR(), 0);
        }
        MOJI_Reset();
        SetCHRDataDir(deep.c_str());
        EXPECT_EQ(LoadCHR(), 0);
        EXPECT_EQ(CharCount, 2);
    }
}

TEST_F(Dict, LoadOfAFifoOrDeviceNeverWaits) {
    // With no writer at the other end, an ordinary open for reading would wait for ever.
    ASSERT_EQ(mkfifo(file().c_str(), 0644), 0);
    EXPECT_EQ(LoadCHR(), 1);
    // The kind of file decides, not what it yields: /dev/null reads as empty, yet it fails where
    // an empty regular file loads with 0.
    for (const char* device : {"/dev/zero", "/dev/null", "/dev/urandom"}) {
        MOJI_Reset();
        DataFile = device;
        EXPECT_EQ(LoadCHR(), 1) << device;
        EXPECT_EQ(CharCount, 0);
    }
}

TEST_F(Dict, LoadOfManyLinesAndOfAHugeFileStopsInTime) {
    std::string line = "x\t1";
    for (int k = 1; k < CHR_FEATURE_SIZE; ++k) line += ",0";
    std::string many;
    for (int i = 0; i < 100000; ++i) many += line + "\r\n";
    Write(many);
    ASSERT_EQ(LoadCHR(), 0);
    EXPECT_EQ(CharCount, CHR_MAX);

    // 20 MiB of lines that hold no entry, then one that does: reading stops
    // at 16 MiB, before it.
    MOJI_Reset();
    SetCHRDataDir(dir.c_str());
    // A character followed by no values, so these lines can never become entries, and the table
    // being full cannot be what stops the reading.
    std::string junk(255, 'j');
    junk += "\r\n";
    {
        std::ofstream out(file(), std::ios::binary);
        for (long n = 0; n < (20L << 20); n += long(junk.size())) out << junk;
        out << line << "\r\n";
    }
    ASSERT_EQ(LoadCHR(), 0);
    EXPECT_EQ(CharCount, 0);
    Teach('N', Filled(1));
    // Taken before the save, to show that not a byte is added although SaveCHR returns 0.
    const uintmax_t size = fs::file_size(file());
    ASSERT_EQ(SaveCHR(), 0);  // the unread lines stay in the file
    // A line after them would never be read: it is not written, and it is
    // counted as having no room rather than called kept.
    EXPECT_EQ(fs::file_size(file()), size);
    EXPECT_EQ(SaveCHRReport().kept, 0);
    EXPECT_EQ(SaveCHRReport().left_out, 1);
}
