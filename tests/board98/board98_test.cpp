// The PC-9801 as a program meets it: powered on before main, replaying a
// script headless, its snapshots and keys; without a display or a script, no
// graphics.
#include <gtest/gtest.h>

#include "png_read.h"
#include "support/e2e.h"

TEST(Board98, ReplayMovesTheCursorAndTypesDefinitions) {
    std::string dir = e2e::fresh_dir("board98");
    e2e::write_file(dir + "/s.talm",
                    "move 1024 100\nsnap edge.png\nmove 100 200\nkey F1\nkey PgDn\nwait 10\nsnap a.png\n");
    e2e::Result r = e2e::run(BOARD98, dir, {"TALM_SCRIPT=" + dir + "/s.talm", "TALM_MOUSE="});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "key 27\nkey 83\nkey 18\nbye\n");  // ESC S, ^R: the machine's own definitions
    IndexedPng png;
    ASSERT_TRUE(read_indexed_png(dir + "/a.png", &png));
    ASSERT_EQ(png.width, 1024);
    ASSERT_EQ(png.height, 768);
    EXPECT_EQ(png.at(100, 200), 3 ^ 0xFF);  // the cursor's hot spot, inverted over the picture
    EXPECT_EQ(png.at(101, 200), 3);
    EXPECT_EQ(png.at(512, 384), 3);
    EXPECT_EQ(png.palette[3].green, 191);
    ASSERT_TRUE(read_indexed_png(dir + "/edge.png", &png));
    EXPECT_EQ(png.at(1023, 100), 3);  // at x = 1024 the cursor lies beyond the picture
}

TEST(Board98, WithNoDisplayAndNoScriptGraphicsCannotStart) {
    std::string dir = e2e::fresh_dir("board98none");
    e2e::Result r = e2e::run(BOARD98, dir, {"DISPLAY=", "WAYLAND_DISPLAY=", "TALM_SCRIPT="});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.out, "Graphics Error\a\n");
}

TEST(Board98, UnknownMouseDriverIsRefused) {
    std::string dir = e2e::fresh_dir("board98bad");
    e2e::Result r = e2e::run(BOARD98, dir, {"TALM_MOUSE=serial"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "TALM_MOUSE=serial: expected nec, ms or none\n");
}
