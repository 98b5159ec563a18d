// A save cut short at every byte: a file size limit of every size from 0 to
// the new file's whole size, each in a child of its own. The data file is
// either exactly as it was or exactly the whole new file, and nothing is left
// beside it.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "moji.h"
#include "mojidetail.h"

namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Files beside the data file (its lock file stays there for the next save,
// and its second name when it has one).
int Strays(const fs::path& dir) {
    int n = 0;
    for (const auto& e : fs::directory_iterator(dir))
        n += e.path().filename() != "chrdata.tal" && e.path().filename() != "chrdata.tal.lock" &&
             e.path().filename() != "second.tal";
    return n;
}

// Runs one save in a child whose files may not grow past `limit` bytes (the
// limit's signal ignored, so the write fails as it would on a full disk).
int SaveCutAt(const fs::path& dir, long limit) {
    const pid_t pid = fork();
    if (pid == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit lim = {rlim_t(limit), rlim_t(limit)};
        if (setrlimit(RLIMIT_FSIZE, &lim) != 0) _exit(99);
        MOJI_Reset();
        SetCHRDataDir(dir.c_str());
        LoadCHR();
        const int16_t v[CHR_FEATURE_SIZE] = {3, -3, 12, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22};
        for (char ch : std::string("xyz")) CharRegister(ch, v);
        _exit(SaveCHR());
    }
    int st = 0;
    waitpid(pid, &st, 0);
    return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
}

struct Tally {
    long tried = 0, changed = 0, saved = 0;
};

// `before` is the file's content, or null for no file at all; `linked`: the
// file has a second name (a hard link), which must see the same bytes.
void CutEverywhere(const char* before, Tally* t, bool linked = false) {
    char tmpl[] = "/tmp/moji_cut_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const fs::path dir = tmpl, file = dir / "chrdata.tal";
    auto reset = [&] {
        fs::remove(file);
        fs::remove(dir / "second.tal");
        if (before) std::ofstream(file, std::ios::binary) << before;
        if (before && linked) fs::create_hard_link(file, dir / "second.tal");
    };
    reset();
    ASSERT_EQ(SaveCutAt(dir, 1L << 30), 0);
    const std::string whole = Read(file);
    for (long limit = 0; limit <= long(whole.size()); ++limit) {
        reset();
        const int r = SaveCutAt(dir, limit);
        ++t->tried;
        ASSERT_TRUE(r == 0 || r == 1) << "limit " << limit << ": status " << r;
        const bool kept = before ? fs::exists(file) && Read(file) == before : !fs::exists(file);
        if (r == 0) {
            ++t->saved;
            EXPECT_EQ(Read(file), whole) << "limit " << limit;
        } else if (!kept) {
            ++t->changed;
            ADD_FAILURE() << "limit " << limit << ": a failed save changed the file";
        }
        EXPECT_EQ(Strays(dir), 0) << "limit " << limit << ": a new file was left beside";
        if (linked && fs::exists(file)) {
            EXPECT_EQ(Read(dir / "second.tal"), Read(file)) << "limit " << limit << ": the names differ";
        }
    }
    EXPECT_EQ(t->saved, 1) << "only the whole size saves";
    fs::remove_all(dir);
}

TEST(SaveCut, NoCutEverChangesTheFile) {
    const std::string a = "a\t1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26";
    const std::string cases[] = {
        a + "\r\n" + a + "\r\n",
        a + "\r\n" + a,                   // a cut last line
        a + "\r\n\x1A" + "after\r\n",     // an end-of-file mark with bytes after it
    };
    Tally total;
    for (bool linked : {false, true})
        for (const std::string& c : cases) {
            Tally t;
            CutEverywhere(c.c_str(), &t, linked);
            total.tried += t.tried;
            total.changed += t.changed;
        }
    Tally fresh;
    CutEverywhere(nullptr, &fresh);  // no file before: never a half-made one
    total.tried += fresh.tried;
    total.changed += fresh.changed;
    std::printf("save cut at %ld positions, %ld files changed\n", total.tried, total.changed);
    RecordProperty("cut_positions", int(total.tried));
    EXPECT_EQ(total.changed, 0);
}

// A file with a second name is written through in place, its old bytes kept
// beside it (chrdata.tal.saving) until the new ones are on the disk. A cut at
// any byte of that writing leaves the new bytes over the old up to there: the
// next load puts the old file back, under both names, and drops the copy.
TEST(SaveCut, ACutWhileWritingThroughIsPutBackAtTheNextLoad) {
    const std::string a = "a\t1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26\r\n";
    const std::string old = a + a + "\x1A" + "after\r\n";
    const std::string fresh = a + a + "x\t1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1\r\n\x1A" + "after\r\n";
    char tmpl[] = "/tmp/moji_through_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const fs::path dir = tmpl, file = dir / "chrdata.tal", second = dir / "second.tal";
    for (std::size_t cut = 0; cut <= fresh.size(); ++cut) {
        fs::remove(file);
        fs::remove(second);
        const std::string torn = fresh.substr(0, cut) + (cut < old.size() ? old.substr(cut) : "");
        std::ofstream(file, std::ios::binary) << torn;
        fs::create_hard_link(file, second);
        std::ofstream(dir / "chrdata.tal.saving", std::ios::binary) << old;
        MOJI_Reset();
        SetCHRDataDir(dir.c_str());
        ASSERT_EQ(LoadCHR(), 0);
        EXPECT_EQ(CharCount, 2) << "cut at " << cut;
        EXPECT_EQ(Read(file), old) << "cut at " << cut;
        EXPECT_EQ(Read(second), old) << "cut at " << cut;
        EXPECT_EQ(Strays(dir), 0) << "cut at " << cut;
    }
    fs::remove_all(dir);
}

}  // namespace
