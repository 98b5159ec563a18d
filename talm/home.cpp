// Which data file talm reads when none is named: the one the boards beside
// it use, so that an installed talm lists what the installed boards taught.
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "machine/dos/home.h"
#include "talm/talm.h"

namespace talm {

namespace {

// The file of the running program itself: argv[0] may already be the name
// the machine handed it in the user's data folder.
std::string OwnFile() {
    char buf[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return "";
    return std::string(buf, std::size_t(n));
}

}  // namespace

std::string DefaultData() {
    const std::string here = "chrdata.tal";
    struct stat st;
    if (::lstat(here.c_str(), &st) == 0) return here;
    const std::string self = OwnFile();
    if (self.empty() || dos::folder_writable(self.c_str())) return here;
    const std::string folder = dos::user_data_folder();
    return folder.empty() ? here : folder + "/chrdata.tal";
}

}  // namespace talm
