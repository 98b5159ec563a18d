// Two writers at once on one data file, end to end: the boards of ocrat and
// ocr98 and talm remove, saving while another holds the lock, while the test
// holds it, or past its limit; a full table; a disk that cannot tell about the
// file.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "support/e2e.h"

namespace {

const std::string V = "1,1,1,1,1,1,2,2,1,0,1,0,1,0,1,0,2,1,2,1,4,2,3,0,0,0";
const std::string WAITING = "data file locked by another program: waiting";

std::string EntryLine(char ch) { return std::string(1, ch) + "\t" + V + "\r\n"; }

// "TAL1" uncovered, one stroke drawn, and each character of `chars` taught
// from it with "Regist" and "Ok".
std::string Teach(const std::string& chars) {
    std::string s = "drag 320 58 320 278\nclick 430 210\ndrag 240 100 300 100\n";
    for (char c : chars) s += std::string("click 385 118\ntype ") + c + "\nclick 385 98\n";
    return s;
}

// The taught characters of a data file, one a line, in the file's order.
std::string Chars(const std::string& data) {
    std::string chars;
    for (std::size_t at = 0; at < data.size(); at = data.find('\n', at) + 1) {
        chars += data[at];
        if (data.find('\n', at) == std::string::npos) break;
    }
    return chars;
}

std::string Sorted(std::string s) {
    std::sort(s.begin(), s.end());
    return s;
}

// A program of the suite started in `dir`, run until it ends.
struct Proc {
    e2e::Launch l;
    pid_t pid = -1;
    explicit Proc(e2e::Launch launch) : l(std::move(launch)), pid(l.start()) {}
    e2e::Result wait() { return l.finish(pid); }
    bool running() const { return kill(pid, 0) == 0 && waitpid(pid, nullptr, WNOHANG) == 0; }
};

// A folder with both machines in it, sharing its data file as an installed
// pair does.
struct Pair {
    std::string dir = e2e::fresh_dir("datafile");
    Pair() {
        EXPECT_EQ(0, symlink(TALM_OCRAT, (dir + "/ocrat").c_str()));
        EXPECT_EQ(0, symlink(TALM_OCR98, (dir + "/ocr98").c_str()));
    }
    std::string file() const { return dir + "/chrdata.tal"; }
    std::string data() const { return e2e::read_file(file()); }
    // `machine` (ocrat or ocr98) replaying `script`, its log in TAG.log.
    Proc start(const std::string& machine, const std::string& tag, const std::string& script,
              std::vector<std::string> env = {}) const {
        e2e::write_file(dir + "/" + tag + ".talm", script);
        env.push_back("TALM_SCRIPT=" + dir + "/" + tag + ".talm");
        env.push_back("TALM_LOG=" + dir + "/" + tag + ".log");
        e2e::Launch l;
        l.program = dir + "/" + machine;
        l.dir = dir;
        l.tag = tag;
        l.env = std::move(env);
        return Proc(l);
    }
    std::string log(const std::string& tag) const { return e2e::read_file(dir + "/" + tag + ".log"); }
    // Waits until the run's log says it waits for the lock.
    bool waits(const std::string& tag) const {
        for (int i = 0; i < 3000; ++i) {
            if (log(tag).find(WAITING) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
};

// The lock as every writer takes it, held by the test.
struct HeldLock {
    int fd;
    explicit HeldLock(const std::string& data_file) {
        fd = open((data_file + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);  // the programs started must not hold it too
        EXPECT_GE(fd, 0);
        EXPECT_EQ(0, flock(fd, LOCK_EX));
    }
    void release() {
        if (fd >= 0) close(fd);
        fd = -1;
    }
    ~HeldLock() { release(); }
};

int Beeps(const std::string& log) {
    int n = 0;
    for (std::size_t at = 0; (at = log.find("beep ", at)) != std::string::npos; ++at) ++n;
    return n;
}

TEST(Lock, ASaveWaitsForTheLockThenKeepsWhatIsThereAndItsOwn) {
    Pair p;
    e2e::write_file(p.file(), EntryLine('A') + EntryLine('B'));
    HeldLock lock(p.file());
    Proc r = p.start("ocrat", "at", Teach("xy"));
    ASSERT_TRUE(p.waits("at")) << p.log("at");
    EXPECT_TRUE(r.running());
    EXPECT_EQ(EntryLine('A') + EntryLine('B'), p.data());  // nothing written while it waits
    lock.release();
    const e2e::Result res = r.wait();
    EXPECT_EQ(0, res.status) << res.err;
    EXPECT_NE(std::string::npos, res.out.find(e2e::kept_line(p.dir))) << res.out;
    EXPECT_EQ("ABxy", Chars(p.data()));
    EXPECT_EQ(0, p.data().compare(0, 2 * EntryLine('A').size(), EntryLine('A') + EntryLine('B')));
}

TEST(Lock, ALockHeldPastTenSecondsIsAFailedSaveThatChangesNothing) {
    Pair p;
    const std::string before = EntryLine('A');
    e2e::write_file(p.file(), before);
    HeldLock lock(p.file());
    const e2e::Result res = p.start("ocr98", "98", Teach("x")).wait();
    EXPECT_EQ(0, res.status) << res.err;
    EXPECT_EQ(before, p.data());
    EXPECT_EQ(std::string::npos, res.out.find("Taught characters are kept")) << res.out;
    EXPECT_NE(std::string::npos, res.out.find("could not be saved")) << res.out;
    char* real = realpath(p.dir.c_str(), nullptr);
    EXPECT_NE(std::string::npos, res.out.find("Writing " + std::string(real) + "/chrdata.tal failed.\n")) << res.out;
    std::free(real);
    EXPECT_EQ(2, Beeps(p.log("98"))) << p.log("98");  // "Data Save Error" was shown
}

// Both machines and a second ocrat save onto one file at once (each held at
// the lock until all are at it): every line each of them taught is there.
TEST(Lock, ProgramsSavingAtOnceKeepEveryLineEachTaught) {
    struct Case {
        const char *first, *second;
    } cases[] = {{"ocrat", "ocrat"}, {"ocrat", "ocr98"}, {"ocr98", "ocr98"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.first) + " and " + c.second);
        Pair p;
        e2e::write_file(p.file(), EntryLine('A'));
        HeldLock lock(p.file());
        Proc one = p.start(c.first, "one", Teach("bc"));
        Proc two = p.start(c.second, "two", Teach("de"));
        ASSERT_TRUE(p.waits("one"));
        ASSERT_TRUE(p.waits("two"));
        lock.release();
        EXPECT_EQ(0, one.wait().status);
        EXPECT_EQ(0, two.wait().status);
        const std::string chars = Chars(p.data());
        EXPECT_EQ("Abcde", Sorted(chars)) << p.data();
        EXPECT_EQ('A', chars[0]);
    }
}

// A board's save and talm remove at once, in either order: the taught
// character is kept and the removed entry stays removed.
TEST(Lock, ABoardAndTalmRemoveAtOnceKeepBoth) {
    Pair p;
    e2e::write_file(p.file(), EntryLine('A') + EntryLine('B') + EntryLine('C'));
    HeldLock lock(p.file());
    Proc board = p.start("ocrat", "at", Teach("x"));
    ASSERT_TRUE(p.waits("at"));
    e2e::Launch talm;
    talm.program = TALM_TALM;
    talm.args = {"remove", "2"};
    talm.dir = p.dir;
    talm.tag = "talm";
    Proc remove(talm);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(remove.running());  // it waits for the lock too
    lock.release();
    const e2e::Result r = remove.wait();
    EXPECT_EQ(0, r.status) << r.err;
    EXPECT_EQ("removed 2\tB\n", r.out);
    EXPECT_EQ(0, board.wait().status);
    EXPECT_EQ("ACx", Chars(p.data())) << p.data();
}

// A logout: SIGHUP to both machines, each with characters taught, at once.
TEST(Lock, HangUpOfBothMachinesKeepsWhatEachTaught) {
    Pair p;
    Proc at = p.start("ocrat", "at", Teach("ab") + "snap at.png\nwait 1000000\nkey Ctrl-C\n");
    Proc pc98 = p.start("ocr98", "98", Teach("cd") + "snap 98.png\nwait 1000000\nkey Ctrl-C\n");
    for (int i = 0; i < 3000 && !(e2e::exists(p.dir + "/at.png") && e2e::exists(p.dir + "/98.png")); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    kill(at.pid, SIGHUP);
    kill(pc98.pid, SIGHUP);
    const e2e::Result a = at.wait(), b = pc98.wait();
    EXPECT_EQ(0, a.status) << a.err;
    EXPECT_EQ(0, b.status) << b.err;
    EXPECT_NE(std::string::npos, a.out.find(e2e::kept_line(p.dir))) << a.out;
    EXPECT_NE(std::string::npos, b.out.find(e2e::kept_line(p.dir))) << b.out;
    EXPECT_EQ("abcd", Sorted(Chars(p.data()))) << p.data();
}

// A full table: "Ok" teaches nothing and shows "Table Full" (the message
// box rings twice for each), the closing lines count what was not taught,
// and the file keeps its 1024 lines.
TEST(TableFull, OkOnAFullTableSaysSoAndTeachesNothing) {
    for (const char* machine : {"ocrat", "ocr98"}) {
        SCOPED_TRACE(machine);
        Pair p;
        std::string full;
        for (int i = 0; i < 1024; ++i) full += EntryLine('A');
        e2e::write_file(p.file(), full);
        const e2e::Result r = p.start(machine, "m", Teach("xy")).wait();
        EXPECT_EQ(0, r.status) << r.err;
        EXPECT_EQ(full, p.data());
        EXPECT_EQ(4, Beeps(p.log("m"))) << p.log("m");
        EXPECT_NE(std::string::npos, r.out.find("2 characters could not be taught: the table holds 1024 at most.\n"))
            << r.out;
    }
}

// A disk that cannot tell whether the file is there: the save fails and the
// file keeps its entries, where taking it for missing would have replaced
// them with this run's alone.
TEST(StatFailure, ASaveThatCannotLookAtTheFileChangesNothing) {
    Pair p;
    std::string before;
    for (char c : std::string("ABCDEFGHIJ")) before += EntryLine(c);
    e2e::write_file(p.file(), before);
    const e2e::Result r =
        p.start("ocrat", "at", Teach("x"),
                {"LD_PRELOAD=" TALM_STAT_EIO, "STAT_EIO_NAME=/chrdata.tal", "ASAN_OPTIONS=verify_asan_link_order=0"})
            .wait();
    EXPECT_EQ(0, r.status) << r.err;
    EXPECT_EQ(std::string::npos, r.out.find("Data Load Error")) << r.out;  // the file itself reads
    EXPECT_EQ(before, p.data());
    EXPECT_NE(std::string::npos, r.out.find("could not be saved")) << r.out;
    EXPECT_EQ(2, Beeps(p.log("at"))) << p.log("at");
}

// What a save killed before its rename left beside the file is removed by the
// next save, and only that: a new file of a process still running, and names
// that merely look alike, stay.
TEST(StaleFiles, TheNextSaveRemovesWhatDeadSavesLeft) {
    Pair p;
    e2e::write_file(p.file(), EntryLine('A'));
    const pid_t dead = fork();
    if (dead == 0) _exit(0);
    waitpid(dead, nullptr, 0);
    const std::string gone = p.file() + ".new" + std::to_string(dead) + "-0";
    const std::string alive = p.file() + ".new" + std::to_string(getpid()) + "-3";
    const std::string others[] = {p.file() + ".newer", p.file() + ".new" + std::to_string(dead), p.dir + "/other.tal.new" + std::to_string(dead) + "-0"};
    e2e::write_file(gone, "half");
    e2e::write_file(alive, "half");
    for (const std::string& o : others) e2e::write_file(o, "x");
    EXPECT_EQ(0, p.start("ocrat", "at", Teach("x")).wait().status);
    EXPECT_EQ("Ax", Chars(p.data()));
    EXPECT_FALSE(e2e::exists(gone));
    EXPECT_TRUE(e2e::exists(alive));
    for (const std::string& o : others) EXPECT_TRUE(e2e::exists(o)) << o;
}

}  // namespace
