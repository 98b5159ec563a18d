// The page's loading of a data file, natively: the entries counted as the
// engine reads them, and the added file on disk.
#include <gtest/gtest.h>

#include <string>

#include "support/e2e.h"

extern "C" char* talm_path(int i);
extern "C" int talm_entries();
extern "C" int talm_add();

namespace {

std::string Entry(char c, int v) {
    std::string s(1, c);
    for (int i = 0; i < 26; ++i) {
        s += ',';
        s += std::to_string((v + i) % 7);
    }
    return s + "\r\n";
}

void Paths(const std::string& a, const std::string& b = "", const std::string& c = "") {
    const std::string* p[] = {&a, &b, &c};
    for (int i = 0; i < 3; ++i) std::snprintf(talm_path(i), 1024, "%s", p[i]->c_str());
}

TEST(PageLoad, EntriesAreCountedAsTheEngineReadsThem) {
    const std::string dir = e2e::fresh_dir("load");
    struct Case {
        const char* what;
        std::string bytes;
        int entries;
    } cases[] = {
        {"a PNG", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) + "l 1 2 3\r\n", 0},
        {"an empty file", "", 0},
        {"two entries and a damaged line", Entry('a', 1) + "b,1,2\r\n" + Entry('c', 2), 2},
        {"the last line without its end", Entry('a', 1) + Entry('z', 3).substr(0, 50), 1},
    };
    for (const Case& c : cases) {
        e2e::write_file(dir + "/f.tal", c.bytes);
        Paths(dir + "/f.tal");
        EXPECT_EQ(talm_entries(), c.entries) << c.what;
    }
    Paths(dir + "/missing.tal");
    EXPECT_EQ(talm_entries(), -1);
}

TEST(PageLoad, AddedEntriesFollowTheOldLinesUpToTheTablesSize) {
    const std::string dir = e2e::fresh_dir("load");
    std::string held, added, want;
    for (int i = 0; i < 1020; ++i) held += Entry(char('a' + i % 26), i);
    held += "a damaged line\r\n";
    held += Entry('q', 5).substr(0, Entry('q', 5).size() - 2);  // its CR LF lost
    for (int i = 0; i < 8; ++i) added += Entry(char('A' + i), i) + (i == 3 ? "junk\r\n" : "");
    e2e::write_file(dir + "/held.tal", held);
    e2e::write_file(dir + "/added.tal", added);
    Paths(dir + "/held.tal", dir + "/added.tal", dir + "/out.tal");
    // 1021 entries held: room for 3 of the 8 added; the damaged line is not one.
    EXPECT_EQ(talm_add(), 5);
    want = held + "\r\n" + Entry('A', 0) + Entry('B', 1) + Entry('C', 2);
    EXPECT_EQ(e2e::read_file(dir + "/out.tal"), want);

    // Nothing held yet: the added file's entries, its damaged line left out.
    Paths(dir + "/none.tal", dir + "/added.tal", dir + "/out.tal");
    EXPECT_EQ(talm_add(), 0);
    std::string all;
    for (int i = 0; i < 8; ++i) all += Entry(char('A' + i), i);
    EXPECT_EQ(e2e::read_file(dir + "/out.tal"), all);
}

// The new lines go where the boards' save puts them, so the engine reads them
// all: after an old last line ended in a lone CR (given only its LF), and in
// front of an end-of-file mark, which is kept with what follows it.
TEST(PageLoad, AddedEntriesAreReadAfterALoneCrAndBeforeTheEndMark) {
    const std::string dir = e2e::fresh_dir("load");
    const std::string a = Entry('a', 1), b = Entry('b', 2);
    const std::string lone_cr = a.substr(0, a.size() - 1);  // "...\r"
    struct Case {
        const char* what;
        std::string held, added, want;
    } cases[] = {
        {"a held file ending in a lone CR", lone_cr, b, lone_cr + "\n" + b},
        {"an added line ending in a lone CR", a, b.substr(0, b.size() - 1), a + b},
        {"an end-of-file mark", a + "\x1a" + "after the mark", b, a + b + "\x1a" + "after the mark"},
        {"a mark after a cut line", a + "x,1\x1a", b, a + "x,1\r\n" + b + "\x1a"},
    };
    for (const Case& c : cases) {
        e2e::write_file(dir + "/held.tal", c.held);
        e2e::write_file(dir + "/added.tal", c.added);
        Paths(dir + "/held.tal", dir + "/added.tal", dir + "/out.tal");
        EXPECT_EQ(talm_add(), 0) << c.what;
        EXPECT_EQ(e2e::read_file(dir + "/out.tal"), c.want) << c.what;
        Paths(dir + "/out.tal");
        EXPECT_EQ(talm_entries(), 2) << c.what;  // the one held and the one added
    }
}

}  // namespace
