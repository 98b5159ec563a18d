// The dictionary of taught characters and its data file "chrdata.tal", read
// and written on disk in a directory of the test's own.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <array>
#include <csignal>
#include <cstdlib>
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

const Vec T_VEC = {1, 1, 1, 1, 1, 1, 2, 2, 1, 0, 1, 0, 1, 0, 1, 0, 2, 1, 2, 1, 4, 2, 3, 0, 0, 0};
const std::string T_LINE = "T\t1,1,1,1,1,1,2,2,1,0,1,0,1,0,1,0,2,1,2,1,4,2,3,0,0,0\r\n";

Vec Filled(int16_t v) {
    Vec f;
    f.fill(v);
    return f;
}

Vec Features(const CharData* e) {
    Vec f;
    std::copy(e->features(), e->features() + CHR_FEATURE_SIZE, f.begin());
    return f;
}

class Dict : public ::testing::Test {
protected:
    fs::path dir;

    void SetUp() override {
        MOJI_Reset();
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
    void Write(const std::string& bytes) const { std::ofstream(file(), std::ios::binary) << bytes; }
    std::string Bytes() const {
        std::ifstream in(file(), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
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
    struct Case {
        Vec query;
        int ch;
    } cases[] = {{Filled(0), 'c'}, {a, 'a'}, {b, 'b'}};
    for (const Case& q : cases) EXPECT_EQ(matching(q.query.data()), q.ch);

    MOJI_Reset();
    Teach('b', b);
    Teach('a', a);
    EXPECT_EQ(matching(Filled(0).data()), 'b') << "a tie goes to the entry added first";
}

TEST_F(Dict, FarEntriesStillMatchWithoutWrapping) {
    // Every distance here is far beyond 16 bits: 26 * 60000 and 26 * 50000.
    Teach('f', Filled(30000));
    Teach('n', Filled(20000));
    EXPECT_EQ(matching(Filled(-30000).data()), 'n');
    MOJI_Reset();
    Teach('o', Filled(32767));
    EXPECT_EQ(matching(Filled(-32768).data()), 'o') << "the only entry is the nearest";
}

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
    EXPECT_EQ(CharRegister('y', Filled(-5).data()), 2);
    EXPECT_EQ(CharCount, CHR_MAX);
    EXPECT_EQ(matching(Filled(-5).data()), 'x');
}

// ---- the data file's path ------------------------------------------------------

TEST(DataFilePath, JoinsWithTheDirectorysOwnSeparator) {
    const std::string longDir = "/tmp/" + std::string(300, 'd');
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
    const std::string before = T_LINE + T_LINE;
    Write(before);
    ASSERT_EQ(LoadCHR(), 0);
    Teach('x', Filled(1));
    Teach('y', Filled(-2));
    ASSERT_EQ(SaveCHR(), 0);
    EXPECT_EQ(Bytes(), before + "x\t1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1\r\n" +
                           "y\t-2,-2,-2,-2,-2,-2,-2,-2,-2,-2,-2,-2,-2,-2,-2,-2,-2,-2,-2,-2,-2,-2,-2,-2,-2,-2\r\n");
    EXPECT_EQ(LoadCount, 2);
}

TEST_F(Dict, SaveIntoADirectoryThatCannotExistFails) {
    Write("not a directory");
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
    rlimit old;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit lim = old;
    lim.rlim_cur = before.size();
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &lim), 0);
    const int result = SaveCHR();
    setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(Bytes(), before);
}

TEST_F(Dict, SaveOntoAFullDeviceReportsTheFailure) {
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
    Teach(' ', Filled(2));
    ASSERT_EQ(SaveCHR(), 0);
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
        std::string line = "x\t" + std::to_string(i);
        for (int k = 1; k < CHR_FEATURE_SIZE; ++k) line += ",0";
        bytes += line + "\r\n";
    }
    Write(bytes);
    EXPECT_EQ(LoadCHR(), 0);
    EXPECT_EQ(CharCount, CHR_MAX);
    EXPECT_EQ(LoadCount, CHR_MAX);
    EXPECT_EQ(Features(CHR[CHR_MAX - 1])[0], CHR_MAX - 1);
    EXPECT_EQ(CharRegister('y', T_VEC.data()), 2);
}

TEST_F(Dict, DamagedLinesAreSkipped) {
    const std::string good = "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26";
    const std::string longGood = "L\t" + good + std::string(200, ' ');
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
    EXPECT_EQ(got, want);
    for (int i = 0; i < CharCount; ++i) EXPECT_EQ(Features(CHR[i])[25], 26) << "entry " << i;
    EXPECT_EQ(LoadCount, CharCount);
}

TEST_F(Dict, ValuesBeyondSixteenBitsSaturate) {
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
