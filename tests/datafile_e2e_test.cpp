// Two writers at once on one data file, end to end: the boards of ocrat and
// ocr98 and talm remove, saving while another holds the lock, while the test
// holds it, or past its limit; a full table; a disk that cannot tell about the
// file.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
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
    // Its end, if it comes within `seconds`; else it is killed and false.
    bool ends_within(int seconds, e2e::Result* r) const {
        int st = 0;
        for (int i = 0; i < seconds * 100; ++i) {
            if (waitpid(pid, &st, WNOHANG) == pid) {
                r->status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
                r->out = e2e::read_file(l.out_file());
                r->err = e2e::read_file(l.err_file());
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        kill(pid, SIGKILL);
        waitpid(pid, &st, 0);
        return false;
    }
};

// talm run in `dir` with `args`, its output in TAG.out and TAG.err.
Proc StartTalm(const std::string& dir, const std::string& tag, std::vector<std::string> args,
               std::vector<std::string> env = {}) {
    e2e::Launch l;
    l.program = TALM_TALM;
    l.args = std::move(args);
    l.dir = dir;
    l.tag = tag;
    l.env = std::move(env);
    return Proc(l);
}

// Waits until `path` is there (30 s at most).
bool Appears(const std::string& path) {
    for (int i = 0; i < 3000; ++i) {
        if (e2e::exists(path)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// The failing disk of support/stat_eio.cpp, with its faults.
std::vector<std::string> Faulty(std::vector<std::string> faults) {
    faults.push_back("LD_PRELOAD=" TALM_STAT_EIO);
    faults.push_back("ASAN_OPTIONS=verify_asan_link_order=0");
    return faults;
}

int Lines(const std::string& data) { return int(std::count(data.begin(), data.end(), '\n')); }

// The closing line that says the run's characters were kept (somewhere).
const std::string KEPT = "Taught characters are kept in ";

// "N characters could not be taught" in the closing lines: N, or 0.
int Untaught(const std::string& out) {
    const std::size_t at = out.find(" could not be taught");
    if (at == std::string::npos) return 0;
    const std::size_t from = out.rfind('\n', at);
    return std::atoi(out.c_str() + (from == std::string::npos ? 0 : from + 1));
}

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

// Something else than a regular file where the lock file goes (a fifo, which
// an open without O_NONBLOCK waits on for ever): every save fails at once,
// says so and changes nothing.
TEST(Lock, AFifoInTheLockFilesPlaceIsAFailedSaveThatNeverWaits) {
    Pair p;
    const std::string before = EntryLine('A') + EntryLine('B');
    e2e::write_file(p.file(), before);
    e2e::write_file(p.dir + "/other.tal", EntryLine('y'));
    ASSERT_EQ(0, mkfifo((p.file() + ".lock").c_str(), 0644));
    for (const char* machine : {"ocrat", "ocr98"}) {
        SCOPED_TRACE(machine);
        e2e::Result r;
        ASSERT_TRUE(p.start(machine, "m", Teach("x")).ends_within(60, &r)) << "the save waits on the fifo";
        EXPECT_EQ(0, r.status) << r.err;
        EXPECT_NE(std::string::npos, r.out.find("could not be saved")) << r.out;
        EXPECT_EQ(std::string::npos, r.out.find(KEPT)) << r.out;
        EXPECT_EQ(2, Beeps(p.log("m"))) << p.log("m");  // "Data Save Error"
    }
    const struct {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"add", "other.tal"}, "talm: chrdata.tal.lock: cannot take the data file's lock (the lock file is not a regular file); the data file is unchanged\n"},
        {{"remove", "1"}, "talm: chrdata.tal.lock: cannot take the data file's lock (the lock file is not a regular file); nothing removed\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0]);
        e2e::Result r;
        ASSERT_TRUE(StartTalm(p.dir, "talm", c.args).ends_within(60, &r)) << "talm waits on the fifo";
        EXPECT_EQ(1, r.status);
        EXPECT_EQ(c.err, r.err);
        EXPECT_EQ("", r.out);
    }
    EXPECT_EQ(before, p.data());
    struct stat st;
    ASSERT_EQ(0, lstat((p.file() + ".lock").c_str(), &st));
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// The lock file removed while a save holds it (held in the middle of its
// save by the failing disk): the next writer makes a new lock file and saves
// at once, and the first save, finding its lock no longer the one there,
// takes the new one and starts over on the file as it now is.
TEST(Lock, ALockFileRemovedDuringASaveLetsNoSaveOverwriteAnother) {
    Pair p;
    e2e::write_file(p.file(), EntryLine('A'));
    const std::string go = p.dir + "/go";
    Proc first = p.start("ocrat", "first", Teach("x"), Faulty({"STAT_EIO_SYNC_HOLD=" + go}));
    ASSERT_TRUE(Appears(go + ".held")) << p.log("first");
    ASSERT_EQ(0, unlink((p.file() + ".lock").c_str()));
    e2e::Result second;
    ASSERT_TRUE(p.start("ocr98", "second", Teach("y")).ends_within(60, &second));
    EXPECT_EQ(0, second.status) << second.err;
    EXPECT_EQ("Ay", Chars(p.data()));
    e2e::write_file(go, "");
    const e2e::Result r = first.wait();
    EXPECT_EQ(0, r.status) << r.err;
    EXPECT_NE(std::string::npos, r.out.find(KEPT)) << r.out;
    EXPECT_EQ("Ayx", Chars(p.data())) << p.data();
}

// A data file that is a link to a file not made yet, made by another
// program's save just as this one looks where the link leads (the failing
// disk lands it between the two looks, past the load's look): the save
// follows the link to the file now there, keeps what the other saved, and
// the link stays a link.
TEST(Lock, ALinkToAFileMadeDuringTheSaveSavesOntoIt) {
    Pair p;
    const std::string away = e2e::fresh_dir("datafile-away") + "/chrdata.tal";
    ASSERT_EQ(0, symlink(away.c_str(), p.file().c_str()));
    e2e::write_file(away + ".landing", EntryLine('A'));
    const e2e::Result r = p.start("ocrat", "link", Teach("x"), Faulty({"STAT_EIO_LANDS=" + away, "STAT_EIO_LANDS_SKIP=1"})).wait();
    EXPECT_EQ(0, r.status) << r.err;
    EXPECT_NE(std::string::npos, r.out.find(KEPT)) << r.out;
    EXPECT_EQ("Ax", Chars(e2e::read_file(away))) << r.out;
    struct stat st;
    ASSERT_EQ(0, lstat(p.file().c_str(), &st));
    EXPECT_TRUE(S_ISLNK(st.st_mode));
}

// A save waiting at the lock while the lock file is replaced (removed, and
// a new one made and locked by the test): once the old lock is let go, the
// save sees that what it locked is no longer the lock file and waits for the
// new one, saving only when that is let go.
TEST(Lock, ALockFileReplacedWhileASaveWaitsIsTakenAgain) {
    Pair p;
    e2e::write_file(p.file(), EntryLine('A'));
    HeldLock old(p.file());
    Proc r = p.start("ocrat", "at", Teach("x"));
    ASSERT_TRUE(p.waits("at")) << p.log("at");
    ASSERT_EQ(0, unlink((p.file() + ".lock").c_str()));
    HeldLock fresh(p.file());
    old.release();
    bool again = false;
    for (int i = 0; i < 3000 && !again; ++i) {
        again = p.log("at").find("lock file removed or replaced: taking the one there now") != std::string::npos;
        if (!again) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(again) << p.log("at");
    EXPECT_TRUE(r.running());
    EXPECT_EQ(EntryLine('A'), p.data());  // nothing written while the new lock is held
    fresh.release();
    const e2e::Result res = r.wait();
    EXPECT_EQ(0, res.status) << res.err;
    EXPECT_EQ("Ax", Chars(p.data()));
}

// Two boards started beside a table one short of full, each teaching: the
// room is judged under the lock against the file as the later save finds
// it, so the file never holds more than 1024 entries, and what found no room
// is counted in that board's closing lines and called kept nowhere.
TEST(TableFull, TwoBoardsNearAFullTableSaveOnlyWhatFitsAndCountTheRest) {
    Pair p;
    std::string almost;
    for (int i = 0; i < 1023; ++i) almost += EntryLine('A');
    e2e::write_file(p.file(), almost);
    HeldLock lock(p.file());
    Proc one = p.start("ocrat", "one", Teach("x"));
    Proc two = p.start("ocr98", "two", Teach("yz"));
    ASSERT_TRUE(p.waits("one"));
    ASSERT_TRUE(p.waits("two"));
    lock.release();
    const e2e::Result a = one.wait(), b = two.wait();
    EXPECT_EQ(0, a.status) << a.err;
    EXPECT_EQ(0, b.status) << b.err;
    EXPECT_EQ(1024, Lines(p.data()));
    EXPECT_EQ(0, p.data().compare(0, almost.size(), almost));
    EXPECT_EQ(2, Untaught(a.out) + Untaught(b.out)) << a.out << b.out;
    // A board none of whose characters found room says nothing is kept.
    if (Untaught(a.out) == 1) {
        EXPECT_EQ(std::string::npos, a.out.find(KEPT)) << a.out;
    }
    if (Untaught(b.out) == 2) {
        EXPECT_EQ(std::string::npos, b.out.find(KEPT)) << b.out;
    }
}

// A data file with a second name (a hard link): every save, by a board or by
// talm under either name, is seen under both, which stay one file, and no
// copy is left beside it.
TEST(HardLinks, EveryNameSeesEverySave) {
    Pair p;
    e2e::write_file(p.file(), EntryLine('A'));
    chmod(p.file().c_str(), 0640);
    const std::string other = p.dir + "/other.tal";
    ASSERT_EQ(0, link(p.file().c_str(), other.c_str()));
    e2e::write_file(p.dir + "/more.tal", EntryLine('y'));
    EXPECT_EQ(0, p.start("ocrat", "at", Teach("x")).wait().status);
    e2e::Result r;
    ASSERT_TRUE(StartTalm(p.dir, "add", {"add", "--data", "other.tal", "more.tal"}).ends_within(60, &r));
    EXPECT_EQ(0, r.status) << r.err;
    EXPECT_EQ(0, p.start("ocr98", "98", Teach("z")).wait().status);
    EXPECT_EQ("Axyz", Chars(p.data()));
    ASSERT_TRUE(StartTalm(p.dir, "remove", {"remove", "--data", "other.tal", "1"}).ends_within(60, &r));
    EXPECT_EQ(0, r.status) << r.err;
    EXPECT_EQ("xyz", Chars(p.data()));
    EXPECT_EQ(p.data(), e2e::read_file(other));
    struct stat a, b;
    ASSERT_EQ(0, stat(p.file().c_str(), &a));
    ASSERT_EQ(0, stat(other.c_str(), &b));
    EXPECT_EQ(a.st_ino, b.st_ino);
    EXPECT_EQ(2u, a.st_nlink);
    EXPECT_EQ(0640u, a.st_mode & 07777);
    EXPECT_FALSE(e2e::exists(p.file() + ".saving"));
}

// A save whose new file cannot be given the old one's mode fails, told, with
// the old file in place and its mode kept; a folder that cannot be synced
// after the rename is named in the closing lines (and by talm).
TEST(Faults, AModeThatCannotBeKeptFailsTheSaveAndAnUnsyncedFolderIsNamed) {
    Pair p;
    const std::string before = EntryLine('A');
    e2e::write_file(p.file(), before);
    chmod(p.file().c_str(), 0600);
    e2e::Result r = p.start("ocrat", "mode", Teach("x"), Faulty({"STAT_EIO_FCHMOD=1"})).wait();
    EXPECT_EQ(0, r.status) << r.err;
    EXPECT_NE(std::string::npos, r.out.find("could not be saved")) << r.out;
    EXPECT_EQ(before, p.data());
    struct stat st;
    ASSERT_EQ(0, stat(p.file().c_str(), &st));
    EXPECT_EQ(0600u, st.st_mode & 07777);

    char* real = realpath(p.dir.c_str(), nullptr);
    const std::string folder = real;
    std::free(real);
    r = p.start("ocr98", "sync", Teach("x"), Faulty({"STAT_EIO_DIRSYNC=1"})).wait();
    EXPECT_EQ(0, r.status) << r.err;
    EXPECT_NE(std::string::npos, r.out.find(KEPT)) << r.out;
    EXPECT_NE(std::string::npos, r.out.find("The folder " + folder + " could not be synced")) << r.out;
    EXPECT_EQ("Ax", Chars(p.data()));
    e2e::write_file(p.dir + "/more.tal", EntryLine('y'));
    ASSERT_TRUE(StartTalm(p.dir, "add", {"add", "more.tal"}, Faulty({"STAT_EIO_DIRSYNC=1"})).ends_within(60, &r));
    EXPECT_EQ(0, r.status) << r.err;
    EXPECT_NE(std::string::npos, r.err.find(": cannot sync the folder after writing chrdata.tal")) << r.err;
    EXPECT_EQ("Axy", Chars(p.data()));
}

// talm waiting at a lock another program holds past the limit: its message
// names the lock file and the wait.
TEST(Lock, TalmsMessageAfterTheWaitNamesTheLockFileAndTheWait) {
    Pair p;
    const std::string before = EntryLine('A');
    e2e::write_file(p.file(), before);
    e2e::write_file(p.dir + "/more.tal", EntryLine('y'));
    HeldLock lock(p.file());
    Proc add = StartTalm(p.dir, "add", {"add", "more.tal"});
    Proc remove = StartTalm(p.dir, "remove", {"remove", "1"});
    e2e::Result a, r;
    ASSERT_TRUE(add.ends_within(60, &a));
    ASSERT_TRUE(remove.ends_within(60, &r));
    EXPECT_EQ(1, a.status);
    EXPECT_EQ("talm: chrdata.tal.lock: another program held the data file's lock for 10 seconds; the data file is unchanged\n", a.err);
    EXPECT_EQ(1, r.status);
    EXPECT_EQ("talm: chrdata.tal.lock: another program held the data file's lock for 10 seconds; nothing removed\n", r.err);
    EXPECT_EQ(before, p.data());
}

}  // namespace
