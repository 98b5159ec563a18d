// ocrat and ocr98 end to end at the edges of a run: started by a bare name through
// PATH, ended by a signal or by a script that stops at any moment, saving
// onto a file it may not change or cannot grow, and scripts that are refused.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "support/e2e.h"

namespace {

// "TAL1" uncovered, a T drawn and taught: the data file gets one line.
const char* const TEACH_T =
    "drag 320 58 320 278\nclick 430 210\n"
    "drag 240 100 300 100\ndrag 270 100 270 160\nclick 385 118\ntype T\nclick 385 98\n";
const char* const EXIT1 = "click 385 158\n";  // "TAL1"'s "Exit"

int Lines(const std::string& s) {
    int n = 0;
    for (size_t i = 0; i + 1 < s.size(); ++i)
        if (s[i] == '\r' && s[i + 1] == '\n') ++n;
    return n;
}

struct Ocrat {
    std::string dir = e2e::fresh_dir("ends");
    e2e::Launch l;
    // Started through a link of its own, so its data file is in its folder.
    explicit Ocrat(const char* program) {
        EXPECT_EQ(0, symlink(program, (dir + "/ocrat").c_str()));
        l.program = dir + "/ocrat";
        l.dir = dir;
        l.env = {"TALM_SCRIPT=" + dir + "/run.talm", "TALM_LOG=" + dir + "/log"};
    }
    e2e::Result go(const std::string& script) {
        e2e::write_file(dir + "/run.talm", script);
        return l.run();
    }
    std::string data() const { return e2e::read_file(dir + "/chrdata.tal"); }
    bool has_data() const { return e2e::exists(dir + "/chrdata.tal"); }
};

// Both deliverables: the boards stand in the same places on both screens.
struct Ends : testing::TestWithParam<const char*> {
    static std::string screen_width() { return std::string(GetParam()).find("ocr98") != std::string::npos ? "1024" : "640"; }
};

TEST_P(Ends, Path_ABareNameKeepsItsDataBesideTheFilePathFound) {
    Ocrat r(GetParam());
    const std::string bin = r.dir + "/bin", elsewhere = r.dir + "/elsewhere";
    ASSERT_EQ(0, mkdir(bin.c_str(), 0755));
    ASSERT_EQ(0, mkdir(elsewhere.c_str(), 0755));
    ASSERT_EQ(0, symlink(GetParam(), (bin + "/ocrat").c_str()));
    r.l.argv0 = "ocrat";
    r.l.dir = elsewhere;
    r.l.env.push_back("PATH=" + r.dir + "/nothing-here:" + bin + ":/usr/bin:/bin");
    e2e::Result res = r.go(std::string(TEACH_T) + EXIT1);
    EXPECT_EQ(0, res.status) << res.err;
    EXPECT_EQ(1, Lines(e2e::read_file(bin + "/chrdata.tal")));
    EXPECT_FALSE(e2e::exists(elsewhere + "/chrdata.tal"));
    // Started again from yet another folder, it finds what it taught.
    r.l.dir = r.dir;
    res = r.go(EXIT1);
    EXPECT_EQ(0, res.status) << res.err;
    EXPECT_EQ(std::string::npos, res.out.find("Data Load Error")) << res.out;
}

// The closing lines after the exit banner name the file the run's
// characters went to, by its full path, and say nothing of keeping when the
// run taught nothing.
TEST_P(Ends, Banner_NamesTheFileWrittenOnlyWhenSomethingWasTaught) {
    const std::string banner = "Character recognition workbench closed.\n";
    const std::string old = "a\t1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26\r\n";
    struct Case {
        const char* what;
        const char* file;  // the data file before the run, null: none
        std::string script;
        bool taught;
    } cases[] = {
        {"taught into a new file", nullptr, std::string(TEACH_T) + EXIT1, true},
        {"taught after a file's lines", "old", std::string(TEACH_T) + EXIT1, true},
        {"nothing taught, no file", nullptr, EXIT1, false},
        {"nothing taught, a file", "old", EXIT1, false},
        {"drawn but not taught", "old", "drag 320 58 320 278\nclick 430 210\ndrag 240 100 300 100\n" + std::string(EXIT1),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Ocrat r(GetParam());
        if (c.file) e2e::write_file(r.dir + "/chrdata.tal", old);
        const e2e::Result res = r.go(c.script);
        EXPECT_EQ(0, res.status) << res.err;
        const std::size_t at = res.out.rfind(banner);
        ASSERT_NE(std::string::npos, at) << res.out;
        EXPECT_EQ(banner + (c.taught ? e2e::kept_line(r.dir) : ""), res.out.substr(at));
        // What the line says of the file holds.
        EXPECT_EQ(c.taught || c.file, r.has_data());
        if (c.file) {
            EXPECT_EQ(0u, r.data().find(old));
        }
        EXPECT_EQ((c.file ? 1 : 0) + (c.taught ? 1 : 0), Lines(r.data()));
    }
}

// The script holds the program in a long wait once it has taught a T; the
// signal comes during the wait. Had it no effect, the key after the wait
// would decide the status.
TEST_P(Ends, Signals_TermAndHangUpEndAsExitDoesAndSave) {
    for (int sig : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(sig);
        Ocrat r(GetParam());
        r.l.signal = sig;
        r.l.signal_after = r.dir + "/taught.png";
        const e2e::Result res = r.go(std::string(TEACH_T) + "snap taught.png\nwait 1000000\nkey Ctrl-C\n");
        EXPECT_EQ(0, res.status) << res.err;
        EXPECT_EQ(1, Lines(r.data()));
        EXPECT_NE(std::string::npos, res.out.find(e2e::kept_line(r.dir))) << res.out;
        EXPECT_EQ(std::string::npos, res.out.find("User Break")) << res.out;
    }
}

TEST_P(Ends, Signals_InterruptIsTheBreakAndSavesNothing) {
    Ocrat r(GetParam());
    r.l.signal = SIGINT;
    r.l.signal_after = r.dir + "/taught.png";
    const e2e::Result res = r.go(std::string(TEACH_T) + "snap taught.png\nwait 1000000\n" + EXIT1);
    EXPECT_EQ(1, res.status) << res.err;
    const std::string tail = "User Break.\a\ncompel stop ... Environment System \"KORVALIS\"";
    ASSERT_GE(res.out.size(), tail.size()) << res.out;
    EXPECT_EQ(tail, res.out.substr(res.out.size() - tail.size()));
    EXPECT_FALSE(r.has_data());
    EXPECT_NE(std::string::npos, e2e::read_file(r.dir + "/log").find("break"));
}

// Wherever the script stops, buttons held are let go, the close is taken
// and what was taught is saved.
TEST_P(Ends, ScriptEnd_EndsAndSavesInAnyState) {
    struct Case {
        const char* what;
        const char* tail;
    } cases[] = {
        {"dragging the wide board by its title bar", "move 320 280\ndown left\nmove 330 300\nmove 340 320\n"},
        {"dragging TAL1 off the screen's edge", "move 300 55\ndown left\nmove 0 55\n"},
        {"drawing with the left button", "move 250 120\ndown left\nmove 260 130\n"},
        {"rubbing with the right button", "move 250 120\ndown right\nmove 260 130\n"},
        {"both buttons down", "move 250 120\ndown left\ndown right\n"},
        {"the registration board open", "click 385 118\n"},
        {"pressing a button", "move 385 98\ndown left\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Ocrat r(GetParam());
        const e2e::Result res = r.go(std::string(TEACH_T) + c.tail);
        EXPECT_EQ(0, res.status) << res.err;
        EXPECT_EQ(1, Lines(r.data()));
        EXPECT_NE(std::string::npos, res.out.find(e2e::kept_line(r.dir))) << res.out;
    }
}

TEST_P(Ends, Save_AFailedSaveSaysSoAndWhereAndKeepsTheFile) {
    // Larger than all the program writes to standard output, which is a
    // file here under the same limit.
    std::string before;
    for (int i = 0; i < 20; ++i) before += "a\t1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26\r\n";
    struct Case {
        const char* what;
        bool read_only;
        long fsize;
    } cases[] = {
        {"a read-only file", true, -1},
        {"a file size limit", false, long(before.size())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Ocrat r(GetParam());
        e2e::write_file(r.dir + "/chrdata.tal", before);
        if (c.read_only) chmod((r.dir + "/chrdata.tal").c_str(), 0444);
        r.l.fsize = c.fsize;
        const e2e::Result res = r.go(std::string(TEACH_T) + EXIT1);
        EXPECT_EQ(0, res.status) << res.err;
        EXPECT_EQ(before, r.data());
        EXPECT_EQ(std::string::npos, res.out.find("Taught characters are kept")) << res.out;
        EXPECT_NE(std::string::npos, res.out.find("could not be saved")) << res.out;
        char* real = realpath(r.dir.c_str(), nullptr);
        EXPECT_NE(std::string::npos, res.out.find("Writing " + std::string(real) + "/chrdata.tal failed.\n")) << res.out;
        std::free(real);
        // The message box's two bells, each a sound from the speaker: "Data
        // Save Error" was shown.
        const std::string log = e2e::read_file(r.dir + "/log");
        int beeps = 0;
        for (size_t at = 0; (at = log.find("beep ", at)) != std::string::npos; ++at) ++beeps;
        EXPECT_EQ(2, beeps) << log;
    }
}

TEST_P(Ends, Load_WhatStandsInTheDataFilesPlaceNeverHoldsTheStartUp) {
    struct Case {
        const char* what;
        void (*make)(const std::string& path);
    } cases[] = {
        {"a fifo", [](const std::string& p) { ASSERT_EQ(0, mkfifo(p.c_str(), 0644)); }},
        {"a link to /dev/zero", [](const std::string& p) { ASSERT_EQ(0, symlink("/dev/zero", p.c_str())); }},
        {"a folder", [](const std::string& p) { ASSERT_EQ(0, mkdir(p.c_str(), 0755)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Ocrat r(GetParam());
        c.make(r.dir + "/chrdata.tal");
        const e2e::Result res = r.go(std::string(TEACH_T) + EXIT1);
        EXPECT_EQ(0, res.status) << res.err;
        EXPECT_EQ(0u, res.out.find("Data Load Error\a\n")) << res.out;
        EXPECT_NE(std::string::npos, res.out.find("could not be saved")) << res.out;
    }
}

TEST_P(Ends, Load_AFileEndingInCtrlZKeepsItAndTheNextRunReadsTheNewLine) {
    Ocrat r(GetParam());
    const std::string old = "a\t1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26\r\n";
    e2e::write_file(r.dir + "/chrdata.tal", old + "\x1A");
    e2e::Result res = r.go(std::string(TEACH_T) + EXIT1);
    EXPECT_EQ(0, res.status) << res.err;
    const std::string data = r.data();
    EXPECT_EQ(0u, data.find(old + "T\t"));
    EXPECT_EQ(data.size() - 3, data.find("\r\n\x1A"));
    // "Match" on the next run: the T is read back, not taken for character 26.
    res = r.go("drag 320 58 320 278\nclick 430 210\ndrag 242 102 302 102\ndrag 272 102 272 158\nclick 385 98\n"
               "snap match.png\n" + std::string(EXIT1));
    EXPECT_EQ(0, res.status) << res.err;
    EXPECT_EQ(data, r.data());
}

TEST_P(Ends, Script_BadScriptsAreRefusedWithStatus2) {
    struct Case {
        const char* what;
        std::string script;
        std::string error;
    } cases[] = {
        {"a drag far off the screen", "drag 0 0 100000 0\n", "run.talm:1: x 100000 is off the screen (0.." + screen_width() + ")"},
        {"a huge drag", "move 1 1\ndrag -1000000 -1000000 1000000 1000000\n", "run.talm:2: x -1000000 is off the screen"},
        {"a NUL in a key name", std::string("key a\0b\n", 8), "run.talm:1: control byte 0 in the line"},
        {"an escape in a line", "type a\x1b[2J\n", "run.talm:1: control byte 27 in the line"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Ocrat r(GetParam());
        const e2e::Result res = r.go(c.script);
        EXPECT_EQ(2, res.status);
        EXPECT_NE(std::string::npos, res.err.find(c.error)) << res.err;
        EXPECT_FALSE(r.has_data());
    }
    Ocrat r(GetParam());
    ASSERT_EQ(0, mkdir((r.dir + "/folder.talm").c_str(), 0755));
    r.l.env[0] = "TALM_SCRIPT=" + r.dir + "/folder.talm";
    const e2e::Result res = r.l.run();
    EXPECT_EQ(2, res.status);
    EXPECT_NE(std::string::npos, res.err.find("not a regular file")) << res.err;
}

// The script's bounds: a byte-order mark is passed over, a file past 256 MiB,
// a line past 64 KiB and a bad last line are refused with a message before
// anything runs,
// and every machine setting is checked as it is without a script.
TEST_P(Ends, Script_BoundsAndSettingsAreTheSameForEveryScript) {
    {
        Ocrat r(GetParam());
        const e2e::Result res = r.go("\xEF\xBB\xBFwait 10\nsnap start.png\n" + std::string(TEACH_T) + EXIT1);
        EXPECT_EQ(0, res.status) << res.err;
        EXPECT_TRUE(e2e::exists(r.dir + "/start.png"));
        EXPECT_EQ(1, Lines(r.data()));
    }
    {
        Ocrat r(GetParam());
        e2e::write_file(r.dir + "/run.talm", "wait 10\n");
        ASSERT_EQ(0, truncate((r.dir + "/run.talm").c_str(), (256L << 20) + 1));  // no disk taken: a hole
        const e2e::Result res = r.l.run();
        EXPECT_EQ(2, res.status);
        EXPECT_EQ(r.dir + "/run.talm: the script is larger than 256 MiB\n", res.err);
    }
    {
        // A bad last line stops the run before its first step: no snapshot,
        // nothing taught.
        Ocrat r(GetParam());
        const e2e::Result res = r.go("snap start.png\n" + std::string(TEACH_T) + EXIT1 + "snap end.png extra\n");
        EXPECT_EQ(2, res.status);
        EXPECT_EQ(r.dir + "/run.talm:10: extra argument 'extra' (snap FILE)\n", res.err);
        EXPECT_FALSE(e2e::exists(r.dir + "/start.png"));
        EXPECT_FALSE(r.has_data());
    }
    {
        Ocrat r(GetParam());
        const e2e::Result res = r.go("wait 10\n# " + std::string(65536, 'x') + "\n");
        EXPECT_EQ(2, res.status);
        EXPECT_EQ(r.dir + "/run.talm:2: the line is longer than 65536 bytes\n", res.err);
    }
    struct Setting {
        const char* env;
        const char* says;
    } settings[] = {
        {"TALM_SCALE=0", "TALM_SCALE=0: expected a whole number from 1 to 16\n"},
        {"TALM_SCALE=x", "TALM_SCALE=x: expected a whole number from 1 to 16\n"},
        {"TALM_MOUSE_CAPTURE=grab", "TALM_MOUSE_CAPTURE=grab: expected onclick or seamless\n"},
        {"TALM_MOUSE=serial", "TALM_MOUSE=serial: expected "},
    };
    for (const Setting& c : settings) {
        SCOPED_TRACE(c.env);
        Ocrat r(GetParam());
        r.l.env.push_back(c.env);
        const e2e::Result res = r.go(std::string(TEACH_T) + EXIT1);
        EXPECT_EQ(2, res.status);
        EXPECT_EQ(0u, res.err.find(c.says)) << res.err;
        EXPECT_FALSE(r.has_data());
    }
}

#ifdef TALM_OCR98
// A run with standard output and error on one terminal, as a person starts
// it: everything the terminal received, and the status. `signal` is sent once
// `signal_after` exists.
e2e::Result OnTerminal(const Ocrat& r, int signal = 0, const std::string& signal_after = "") {
    e2e::Result res;
    int master = -1;
    const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
    if (pid < 0) return res;
    if (pid == 0) {
        if (chdir(r.dir.c_str()) != 0) _exit(126);
        for (const std::string& e : r.l.env) putenv(const_cast<char*>(e.c_str()));
        char* argv[] = {const_cast<char*>(r.l.program.c_str()), nullptr};
        execv(r.l.program.c_str(), argv);
        _exit(127);
    }
    if (signal) {
        for (int i = 0; i < 3000 && !e2e::exists(signal_after); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        kill(pid, signal);
    }
    char buf[4096];
    ssize_t n;
    while ((n = ::read(master, buf, sizeof buf)) > 0) res.out.append(buf, std::size_t(n));
    close(master);
    int st = 0;
    waitpid(pid, &st, 0);
    res.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    return res;
}

bool EndsWith(const std::string& s, const std::string& end) {
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// Whatever way the run ends, a terminal that was given a colour is given its
// own colours back last; redirected, standard error has no byte more.
TEST_P(Ends, Terminal_ColoursArePutBackOnEveryWayOut) {
    const std::string SGR0 = "\033[0m", WHITE = "\033[37m";
    struct Case {
        const char* way;
        std::string script;
        int status;
        int signal;
    } cases[] = {
        {"Exit", EXIT1, 0, 0},
        {"the script's end (the close button)", "click 430 210\n", 0, 0},
        {"Ctrl-C", "key Ctrl-C\nwait 100\n", 1, 0},
        {"SIGTERM", std::string(TEACH_T) + "snap taught.png\nwait 1000000\n" + EXIT1, 0, SIGTERM},
    };
    for (const Case& c : cases) {
        Ocrat r(GetParam());
        e2e::write_file(r.dir + "/run.talm", c.script);
        const e2e::Result tty = OnTerminal(r, c.signal, r.dir + "/taught.png");
        EXPECT_EQ(tty.status, c.status) << c.way << ": " << tty.out;
        if (tty.out.find("\033[3") != std::string::npos) {
            EXPECT_TRUE(EndsWith(tty.out, SGR0)) << c.way << ": the terminal was left with " << tty.out;
        }
        if (c.status == 0) {
            EXPECT_NE(tty.out.find(WHITE), std::string::npos) << c.way << ": no exit banner colours";
        }

        Ocrat redirected(GetParam());
        if (c.signal) continue;  // a redirected run with a signal is the Signals test's
        const e2e::Result file = redirected.go(c.script);
        EXPECT_EQ(file.status, c.status) << c.way;
        EXPECT_EQ(file.err.find(SGR0), std::string::npos) << c.way << ": " << file.err;
        EXPECT_EQ(file.out.find(SGR0), std::string::npos) << c.way << ": " << file.out;
    }
}

INSTANTIATE_TEST_SUITE_P(Deliverables, Ends, testing::Values(TALM_OCRAT, TALM_OCR98),
                         [](const auto& info) { return std::string(info.index ? "ocr98" : "ocrat"); });
#else
INSTANTIATE_TEST_SUITE_P(Deliverables, Ends, testing::Values(TALM_OCRAT),
                         [](const auto&) { return std::string("ocrat"); });
#endif

}  // namespace
