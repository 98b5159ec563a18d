// talm's options and commands as a person types them: any words (NUL
// separates them) after "talm", run in a folder of the target's own holding
// a data file, a second one and an image. Whatever the words: the status is
// 0, 1 (bad input) or 2 (bad use), and a command that fails writes nothing:
// every file stays as it was and none is made (but the lock file beside the
// data file, which stays for the next writer). Words naming anything outside
// the folder are not tried, so nothing of the host is ever touched.
#include <dirent.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "moji/mojidetail.h"

int talm_main(int argc, char** argv);

namespace {

void Check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "broken: %s\n", what);
    std::abort();
}

std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A 4 by 4 grey PNG with a dark column: an image teach and read take.
const unsigned char PNG[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
    0x00, 0x04, 0x00, 0x00, 0x00, 0x04, 0x08, 0x00, 0x00, 0x00, 0x00, 0x8c, 0x9a, 0xc1, 0xa2, 0x00, 0x00, 0x00,
    0x0f, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0xcf, 0xf0, 0x1f, 0x88, 0x50, 0x08, 0x00, 0x75, 0x9e,
    0x0b, 0xf5, 0x52, 0xc4, 0x79, 0x6c, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

const std::map<std::string, std::string>& Fixtures() {
    static const std::map<std::string, std::string> f = {
        {"chrdata.tal", "l\t0,1,0,1,1,1,1,1,1,1,1,1,0,0,0,0,1,1,1,1,27,3,3,0,0,0\r\n"
                        "-\t1,1,1,0,1,0,1,1,1,1,1,1,0,0,0,0,1,1,1,1,0,0,2,0,2,0\r\n"},
        {"more.tal", "L\t1,1,1,1,1,1,2,1,1,2,0,1,1,2,0,1,0,2,1,1,5,3,3,0,0,0\r\n"},
        {"a.png", std::string(reinterpret_cast<const char*>(PNG), sizeof PNG)},
    };
    return f;
}

// The folder as it is: each file's name and bytes.
std::map<std::string, std::string> Folder() {
    std::map<std::string, std::string> files;
    DIR* d = opendir(".");
    Check(d != nullptr, "the folder reads");
    while (struct dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        // A lock file stays for the next writer, whether or not a save came.
        if (name == "." || name == ".." || (name.size() > 5 && name.compare(name.size() - 5, 5, ".lock") == 0)) continue;
        files[name] = Read(name);
    }
    closedir(d);
    return files;
}

void Reset() {
    for (const auto& [name, bytes] : Folder())
        if (!Fixtures().count(name)) std::remove(name.c_str());
    for (const auto& [name, bytes] : Fixtures()) std::ofstream(name, std::ios::binary | std::ios::trunc) << bytes;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char tmpl[64];
    std::snprintf(tmpl, sizeof tmpl, "%s/talm_fuzz_options_XXXXXX", access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp");
    if (!mkdtemp(tmpl) || chdir(tmpl) != 0) std::abort();
    std::freopen("/dev/null", "w", stdout);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> words(1, "talm");
    std::string w;
    for (std::size_t i = 0; i <= size; ++i) {
        if (i == size || data[i] == 0) {
            words.push_back(w);
            w.clear();
        } else {
            w += char(data[i]);
        }
    }
    if (words.size() > 12) return 0;
    for (const std::string& word : words)
        if (word.find('/') != std::string::npos || word.find("..") != std::string::npos || word.size() > 64) return 0;
    Reset();
    const std::map<std::string, std::string> before = Folder();
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    MOJI_Reset();
    const int status = talm_main(int(words.size()), argv.data());
    std::fflush(stdout);
    Check(status == 0 || status == 1 || status == 2, "status 0, 1 or 2");
    if (status != 0) Check(Folder() == before, "a command that fails writes nothing");
    return 0;
}
