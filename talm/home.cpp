// Which data file talm reads when none is named: the one the boards beside
// it use, so that an installed talm lists what the installed boards taught.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "machine/dos/dos.h"
#include "machine/dos/home.h"
#include "talm/talm.h"

namespace talm {

namespace {

// The file of the running program itself, however it was started (argv[0]
// may be a bare name found through PATH).
std::string OwnFile() {
    char buf[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return "";
    return std::string(buf, std::size_t(n));
}

}  // namespace

bool DefaultData(std::string* data, std::string* error) {
    const std::string here = "chrdata.tal";
    *data = here;
    struct stat st;
    if (::lstat(here.c_str(), &st) == 0) return true;
    const std::string self = OwnFile();
    if (self.empty() || dos::folder_writable(self.c_str())) return true;
    // The boards' own rule, the folder made if missing: teach and add may
    // make the file there before any board has run. Where it cannot be made
    // the boards cannot save, and talm writes nowhere else either.
    std::string folder;
    if (!dos::make_user_folder(&folder, error)) return false;
    *data = folder + "/" + here;
    return true;
}

}  // namespace talm
