// The machine's start as a program sees it, on both machines: the settings
// read, the machine reset, the log begun, the host made before the program's
// main and taken down only after the program's own atexit handlers.
#include <gtest/gtest.h>

#include <string>

#include "support/e2e.h"

namespace {

TEST(Start, ProgramMeetsAStartedMachine) {
    struct Case {
        const char* program;
        const char* mouse;  // TALM_MOUSE
        const char* out;
    } cases[] = {
        {START_PROBE_AT, "", "mouse installed\nmain: host there\natexit: host there\nend: host gone\n"},
        {START_PROBE_AT, "none", "mouse none\nmain: host there\natexit: host there\nend: host gone\n"},
        {START_PROBE_98, "", "mouse installed\nmain: host there\natexit: host there\nend: host gone\n"},
        {START_PROBE_98, "none", "mouse none\nmain: host there\natexit: host there\nend: host gone\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.program) + " TALM_MOUSE=" + c.mouse);
        const std::string dir = e2e::fresh_dir("start");
        e2e::write_file(dir + "/run.talm", "wait 10\n");
        // Each run begins the log afresh, though this one writes no line.
        e2e::write_file(dir + "/log", "a line of an earlier run\n");
        e2e::Result r = e2e::run(c.program, dir,
                                 {"TALM_SCRIPT=" + dir + "/run.talm", "TALM_LOG=" + dir + "/log",
                                  std::string("TALM_MOUSE=") + c.mouse});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.out, c.out);
        EXPECT_TRUE(e2e::exists(dir + "/log"));
        EXPECT_EQ(e2e::read_file(dir + "/log"), "");
    }
}

// A bad setting stops the start before the program runs.
TEST(Start, BadSettingStopsBeforeTheProgram) {
    struct Case {
        const char* program;
        const char* env;
        const char* err;
    } cases[] = {
        {START_PROBE_AT, "TALM_MOUSE=serial", "TALM_MOUSE=serial: expected ms, nec or none\n"},
        {START_PROBE_98, "TALM_MOUSE=serial", "TALM_MOUSE=serial: expected nec, ms or none\n"},
        {START_PROBE_98, "TALM_SCALE=17", "TALM_SCALE=17: expected a whole number from 1 to 16\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.program) + " " + c.env);
        e2e::Result r = e2e::run(c.program, e2e::fresh_dir("start"), {"TALM_SCRIPT=", c.env});
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, c.err);
        // Only the objects made before main are destroyed: the program never ran.
        EXPECT_EQ(r.out, "end: host gone\n");
    }
}

}  // namespace
