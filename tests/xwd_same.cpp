// Compares a window's picture, dumped by xwd at scale 1, with a snapshot:
// every pixel's colour must be the palette colour of the snapshot's index.
// Usage: xwd_same WINDOW.xwd SNAPSHOT.png; status 0 when they agree.
#include <cstdio>
#include <string>
#include <vector>

#include "png_read.h"

namespace {

// Loads the whole dump into memory, takes size, layout and channel masks from its header, then
// checks the pixels row by row against the snapshot's palette. The big-endian reader serves the
// header words and also the pixels when the dump stores them that way. Status 2 means wrong usage
// or unusable input, 1 a mismatch.
uint32_t be32(const std::vector<unsigned char>& b, std::size_t at) {
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}

// Counts the zero bits below the mask's lowest set bit: 0xFF00 gives 8. A zero mask gives 0;
// without that test the loop would never end.
int shift_of(uint32_t mask) {
    int s = 0;
    while (mask && !(mask & 1)) mask >>= 1, ++s;
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    FILE* f = std::fopen(argv[1], "rb");
    if (!f) return 2;
    std::vector<unsigned char> b;
    for (int c; (c = std::fgetc(f)) != EOF;) b.push_back(uint8_t(c));
    std::fclose(f);
    IndexedPng snap;
    if (b.size() < 100 || !read_indexed_png(argv[2], &snap) || !snap.indexed) return 2;
    // The XWD header: 25 big-endian words, the window's name, the colour map.
    const uint32_t header = be32(b, 0), width = be32(b, 16), height = be32(b, 20), byte_order = be32(b, 28);
    const uint32_t bpp = be32(b, 44), stride = be32(b, 48), ncolors = be32(b, 76);
    const uint32_t rmask = be32(b, 56), gmask = be32(b, 60), bmask = be32(b, 64);
    // Pixels follow the header and 12 bytes for each colour map entry: a 107-byte header and 256
    // entries put them at 3179.
    const std::size_t data = header + std::size_t(ncolors) * 12;
    if (bpp != 32 || int(width) != snap.width || int(height) != snap.height || b.size() < data + stride * height) {
        std::printf("window %ux%u at %u bits, snapshot %dx%d\n", width, height, bpp, snap.width, snap.height);
        return 1;
    }
    long differ = 0;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const std::size_t at = data + y * stride + x * 4;
            uint32_t p = byte_order ? be32(b, at)
                                    : uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
                                          uint32_t(b[at + 3]) << 24;
            const png_color want = snap.palette[std::size_t(snap.at(int(x), int(y)))];
            // Bits outside the three masks are ignored, so a padding byte cannot cause a
            // difference.
            const bool same = ((p & rmask) >> shift_of(rmask)) == want.red &&
                              ((p & gmask) >> shift_of(gmask)) == want.green &&
                              ((p & bmask) >> shift_of(bmask)) == want.blue;
            // The count goes up for every differing pixel, but only the first five are printed.
            if (!same && differ++ < 5) std::printf("pixel (%u, %u) differs\n", x, y);
        }
    if (differ) std::printf("%ld pixels differ\n", differ);
    return differ ? 1 : 0;
}
