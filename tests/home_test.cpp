// Where an installed program's data go: the user's data folder as the XDG
// rules name it, and the path a program is handed, which changes only when
// the program's folder cannot be written.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "machine/dos/home.h"

namespace {

// Sets or unsets a variable for one test, and puts it back.
struct Env {
    std::string name;
    bool had;
    std::string old;
    Env(const char* n, const char* value) : name(n) {
        const char* v = std::getenv(n);
        had = v != nullptr;
        if (had) old = v;
        if (value) ::setenv(n, value, 1); else ::unsetenv(n);
    }
    ~Env() {
        if (had) ::setenv(name.c_str(), old.c_str(), 1); else ::unsetenv(name.c_str());
    }
};

TEST(Home, UserDataFolder) {
    const struct passwd* pw = ::getpwuid(::getuid());
    const std::string account = pw && pw->pw_dir ? pw->pw_dir : "";
    struct Case {
        const char* xdg;
        const char* home;
        std::string want;
    } cases[] = {
        {"/data/me", "/home/me", "/data/me/talm"},
        {"/data/me//", "/home/me", "/data/me/talm"},
        {"/", "/home/me", "/talm"},
        {nullptr, "/home/me", "/home/me/.local/share/talm"},
        {"", "/home/me", "/home/me/.local/share/talm"},               // empty: unset
        {"relative/dir", "/home/me", "/home/me/.local/share/talm"},   // only an absolute path counts
        {nullptr, nullptr, account.empty() ? "" : account + "/.local/share/talm"},  // the account's home
    };
    for (const Case& c : cases) {
        Env xdg("XDG_DATA_HOME", c.xdg), home("HOME", c.home);
        EXPECT_EQ(c.want, dos::user_data_folder()) << (c.xdg ? c.xdg : "(unset)") << " " << (c.home ? c.home : "(unset)");
    }
}

// A program whose folder can be written, or whose folder is not there at all
// (a DOS-form path), keeps its path as it stands, the very same string.
TEST(Home, WritableOrUnknownFolderKeepsThePath) {
    char dir[] = "/tmp/talm-home-XXXXXX";
    ASSERT_NE(nullptr, ::mkdtemp(dir));
    Env xdg("XDG_DATA_HOME", (std::string(dir) + "/xdg").c_str());
    const std::string in_dir = std::string(dir) + "/ocrat";
    for (std::string path : {in_dir, std::string("ocrat"), std::string("C:\\TOOLS\\OCRAT.EXE"), std::string("/no/such/folder/ocrat")}) {
        char* p = path.data();
        EXPECT_EQ(p, dos::path_for_user(p)) << path;
    }
    struct stat st;
    EXPECT_NE(0, ::stat((std::string(dir) + "/xdg").c_str(), &st)) << "the data folder was made for a program that keeps its own";
    ::rmdir(dir);
}

}  // namespace
