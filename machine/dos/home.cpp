// The user's own data folder, for a program installed where the user cannot
// write (/usr/bin): its data file would otherwise fail to save on every Exit.
#include "machine/dos/home.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace dos {

namespace {

// Where the program's folder ends: the last separator, as Argv0ToExecdir
// cuts; npos when the path has none.
std::size_t last_separator(const std::string& path) { return path.find_last_of("/\\"); }

std::string home_folder() {
    const char* home = std::getenv("HOME");
    if (home && *home) return home;
    const struct passwd* pw = ::getpwuid(::getuid());
    return pw && pw->pw_dir ? pw->pw_dir : "";
}

// Every missing folder of `folder` is made, for the user alone, as the XDG
// rules ask of data folders; false with errno set when one cannot be.
bool make_folders(const std::string& folder) {
    for (std::size_t at = 1; at <= folder.size(); ++at) {
        if (at < folder.size() && folder[at] != '/') continue;
        const std::string part = folder.substr(0, at);
        if (::mkdir(part.c_str(), 0700) == 0) continue;
        if (errno != EEXIST) return false;
        struct stat st;
        if (::stat(part.c_str(), &st) != 0) return false;
        if (!S_ISDIR(st.st_mode)) {
            errno = ENOTDIR;
            return false;
        }
    }
    return true;
}

char* volatile given_path = nullptr;  // kept for the program's whole life

}  // namespace

std::string user_data_folder() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') {
        std::string folder = xdg;
        while (folder.size() > 1 && folder.back() == '/') folder.pop_back();  // the path shown on a failed save
        return (folder == "/" ? "" : folder) + "/talm";
    }
    const std::string home = home_folder();
    if (home.empty()) return "";
    return home + "/.local/share/talm";
}

bool folder_writable(const char* path) {
    const std::string p = path;
    const std::size_t cut = last_separator(p);
    const std::string folder = cut == std::string::npos ? std::string(".") : p.substr(0, cut == 0 ? 1 : cut);
    // A folder that is not there (a DOS-form path) is no installed program's:
    // it keeps the path as it stands.
    return ::access(folder.c_str(), W_OK | X_OK) == 0 || (errno != EACCES && errno != EROFS && errno != EPERM);
}

bool make_user_folder(std::string* folder, std::string* why) {
    *folder = user_data_folder();
    if (folder->empty()) {
        *why = "cannot find the data folder: no home folder (HOME unset) and XDG_DATA_HOME not set";
        return false;
    }
    if (!make_folders(*folder)) {
        *why = "cannot make the data folder " + *folder + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

char* path_for_user(char* path) {
    if (!path || !*path || folder_writable(path)) return path;
    const std::string p = path;
    const std::string name = p.substr(last_separator(p) + 1);  // npos + 1 is 0
    if (name.empty()) return path;
    std::string folder, why;
    if (!make_user_folder(&folder, &why)) {
        if (!folder.empty()) std::fprintf(stderr, "%s: %s\n", name.c_str(), why.c_str());
        return path;
    }
    given_path = ::strdup((folder + "/" + name).c_str());
    return given_path ? given_path : path;
}

}  // namespace dos
