// PNG input to talm teach and talm read. The chunks' checksums are mended
// before the file is written, so that a mutation reaches the decoder and the
// scaling rather than stopping at libpng's checksum test. Any bytes: teach
// either saves exactly one entry line after the old bytes or fails as bad
// input changing nothing (always so for an image libpng refuses); read either
// reads the image or fails as bad input.
#include <unistd.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "moji/mojidetail.h"
#include "talm/image.h"
#include "talm/talm.h"

namespace {

const std::string& Folder() {
    static const std::string dir = [] {
        char tmpl[64];
        std::snprintf(tmpl, sizeof tmpl, "%s/talm_fuzz_png_XXXXXX", access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp");
        if (!mkdtemp(tmpl)) std::abort();
        return std::string(tmpl);
    }();
    return dir;
}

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

uint32_t Be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

// Every whole chunk after the signature gets the checksum of its type and data.
void MendChecksums(std::vector<uint8_t>& png) {
    std::size_t at = 8;
    while (at + 12 <= png.size()) {
        const uint32_t length = Be32(&png[at]);
        if (length > png.size() - at - 12) break;
        const uLong crc = crc32(0, &png[at + 4], uInt(length + 4));
        uint8_t* out = &png[at + 8 + length];
        for (int i = 0; i < 4; ++i) out[i] = uint8_t(crc >> (24 - 8 * i));
        at += 12 + length;
    }
}

const std::string ENTRY = "l\t0,1,0,1,1,1,1,1,1,1,1,1,0,0,0,0,1,1,1,1,27,3,3,0,0,0\r\n";

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::freopen("/dev/null", "w", stdout);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> png(data, data + size);
    MendChecksums(png);
    const std::string image = Folder() + "/in.png", taught = Folder() + "/taught.tal", known = Folder() + "/known.tal";
    std::ofstream(image, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(png.data()), long(png.size()));
    std::string error;
    talm::Grey g;
    const bool decodes = talm::LoadGrey(image, &g, &error);

    // teach, onto a file with one entry.
    std::ofstream(taught, std::ios::binary | std::ios::trunc) << ENTRY;
    MOJI_Reset();
    talm::Args a;
    a.data = taught;
    a.words = {"x", image};
    const int status = talm::Teach(a);
    const std::string after = Read(taught);
    Check(status == 0 || status == 1, "teach succeeds or fails as bad input");
    Check(decodes || status == 1, "an image that does not decode teaches nothing");
    if (status != 0) Check(after == ENTRY, "a failed teach changes nothing");
    Check(after.compare(0, ENTRY.size(), ENTRY) == 0, "the old entry kept");
    const std::string added = after.substr(ENTRY.size());
    Check((status != 0) == added.empty(), "a teach that succeeds adds its entry");
    Check(added.empty() || (added[0] == 'x' && added[1] == '\t' && added.size() > 4 &&
                            added.compare(added.size() - 2, 2, "\r\n") == 0 && added.find('\n') == added.size() - 1),
          "one entry line or none added");

    // read, against a table of one entry.
    std::ofstream(known, std::ios::binary | std::ios::trunc) << ENTRY << "-\t1,1,1,0,1,0,1,1,1,1,1,1,0,0,0,0,1,1,1,1,0,0,2,0,2,0\r\n";
    MOJI_Reset();
    a.data = known;
    a.words = {image};
    a.candidates = size % 2 ? 3 : 0;
    const int read = talm::Read(a);
    Check(read == 0 || read == 1, "read succeeds or fails as bad input");
    Check(decodes || read == 1, "an image that does not decode is not read");
    return 0;
}
