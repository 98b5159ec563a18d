// Checks a screenshot of the X screen (xwd's format) as a person would look
// at the window in it: every pixel of the picture exactly one of the
// machine's colours (the palette of one of its snapshots, SNAP.png, which
// also gives the picture's size), each one a sharp SCALE by SCALE block, and
// the given pixels, strokes and texts where they should be.
//
// Usage: shot_check SHOT.xwd SNAP.png LEFT TOP SCALE CHECK...
//   at X Y COLOUR        picture pixel (X, Y) has that colour index
//   ink X1 Y1 X2 Y2      every pixel of the straight stroke between them is black
//   text BX BY TEXT      a text display at (BX, BY) shows TEXT in the font
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "gtext/gtext.h"
#include "png_read.h"

namespace {

std::vector<png_color> palette;

uint32_t be32(const std::string& d, std::size_t at) {
    return uint32_t(uint8_t(d[at])) << 24 | uint32_t(uint8_t(d[at + 1])) << 16 | uint32_t(uint8_t(d[at + 2])) << 8 |
           uint8_t(d[at + 3]);
}

struct Shot {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;  // 3 bytes a pixel
    const uint8_t* at(int x, int y) const { return &rgb[(std::size_t(y) * width + x) * 3]; }
};

// ZPixmap true-colour screenshots, as xwd writes them from a 24-bit screen.
bool read_xwd(const char* path, Shot* s, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    std::string d((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (d.size() < 100) return *error = "too short for an xwd file", false;
    uint32_t header = be32(d, 0), format = be32(d, 8), w = be32(d, 16), h = be32(d, 20), order = be32(d, 28);
    uint32_t bits = be32(d, 44), line = be32(d, 48), masks[3] = {be32(d, 56), be32(d, 60), be32(d, 64)};
    uint32_t colours = be32(d, 76);
    if (format != 2 || (bits != 24 && bits != 32) || w > 16384 || h > 16384)
        return *error = "not a true-colour ZPixmap", false;
    std::size_t data = header + std::size_t(colours) * 12;
    if (d.size() < data + std::size_t(line) * h) return *error = "pixel data cut short", false;
    s->width = int(w);
    s->height = int(h);
    s->rgb.resize(std::size_t(w) * h * 3);
    const unsigned bytes = bits / 8;
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            const uint8_t* p = reinterpret_cast<const uint8_t*>(&d[data + std::size_t(y) * line + x * bytes]);
            uint32_t v = 0;
            for (unsigned k = 0; k < bytes; ++k) v |= uint32_t(p[k]) << (order == 0 ? 8 * k : 8 * (bytes - 1 - k));
            for (int c = 0; c < 3; ++c) {
                uint32_t m = masks[c];
                int shift = 0;
                while (m && !(m & 1)) m >>= 1, ++shift;
                s->rgb[(std::size_t(y) * w + x) * 3 + c] = uint8_t((v >> shift) & 0xFF);
            }
        }
    return true;
}

int colour_index(const uint8_t* rgb) {
    for (std::size_t i = 0; i < palette.size(); ++i)
        if (palette[i].red == rgb[0] && palette[i].green == rgb[1] && palette[i].blue == rgb[2]) return int(i);
    return -1;
}

struct Picture {
    int width, height;
    std::vector<int> px;
    int at(int x, int y) const { return px[std::size_t(y) * width + x]; }
};

int failures = 0;

void fail(const std::string& what) {
    std::fprintf(stderr, "%s\n", what.c_str());
    ++failures;
}

// The picture back from the screen: each block must be one of the colours.
Picture unscale(const Shot& s, int left, int top, int scale, int w, int h) {
    Picture p{w, h, std::vector<int>(std::size_t(w) * h, -1)};
    if (left < 0 || top < 0 || left + w * scale > s.width || top + h * scale > s.height) {
        fail("the window is not wholly on the screen");
        return p;
    }
    int reported = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint8_t* first = s.at(left + x * scale, top + y * scale);
            int c = colour_index(first);
            for (int j = 0; j < scale && c >= 0; ++j)
                for (int i = 0; i < scale; ++i)
                    if (std::memcmp(s.at(left + x * scale + i, top + y * scale + j), first, 3)) c = -2;
            if (c < 0 && reported++ < 5)
                fail("picture pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") " +
                     (c == -1 ? "is not one of the machine's colours" : "is not one sharp block"));
            p.px[std::size_t(y) * w + x] = c;
        }
    return p;
}

// A text display's ink: the font's glyphs, drawn 9 right and 1 down from
// its corner, 8 pixels a cell, black on the display.
std::string text_ink(const Picture& p, int bx, int by, int cells) {
    std::string rows;
    for (int y = by + 1; y < by + 17; ++y) {
        for (int x = bx + 9; x < bx + 9 + 8 * cells; ++x) rows += p.at(x, y) == 0 ? '#' : '.';
        rows += '\n';
    }
    return rows;
}

std::string glyph_ink(const std::string& text) {
    std::string rows;
    for (int k = 0; k < 16; ++k) {
        for (char ch : text)
            for (int i = 0; i < 8; ++i) rows += ch >= 33 && ch <= 126 && i < 7 && (gfont[(ch - 33) * 7 + i] >> k & 1) ? '#' : '.';
        rows += '\n';
    }
    return rows;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 6) {
        std::fprintf(stderr, "usage: shot_check SHOT.xwd SNAP.png LEFT TOP SCALE CHECK...\n");
        return 2;
    }
    IndexedPng snap;
    if (!read_indexed_png(argv[2], &snap) || !snap.indexed) {
        std::fprintf(stderr, "%s: not an indexed PNG\n", argv[2]);
        return 1;
    }
    palette = snap.palette;
    Shot shot;
    std::string error;
    if (!read_xwd(argv[1], &shot, &error)) {
        std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
        return 1;
    }
    const int left = std::atoi(argv[3]), top = std::atoi(argv[4]), scale = std::atoi(argv[5]);
    const Picture p = unscale(shot, left, top, scale, snap.width, snap.height);
    auto inside = [&](int x, int y) { return x >= 0 && y >= 0 && x < p.width && y < p.height; };
    for (int i = 6; i < argc;) {
        const std::string what = argv[i];
        auto n = [&](int k) { return i + k < argc ? std::atoi(argv[i + k]) : -1; };
        if (what == "at" && i + 3 < argc && inside(n(1), n(2))) {
            if (p.at(n(1), n(2)) != n(3))
                fail("pixel (" + std::string(argv[i + 1]) + ", " + argv[i + 2] + "): colour " +
                     std::to_string(p.at(n(1), n(2))) + ", want " + argv[i + 3]);
            i += 4;
        } else if (what == "ink" && i + 4 < argc && inside(n(1), n(2)) && inside(n(3), n(4))) {
            const int steps = std::max(std::abs(n(3) - n(1)), std::abs(n(4) - n(2)));
            int missing = 0;
            for (int k = 0; k <= steps; ++k) {
                int x = n(1) + (steps ? (n(3) - n(1)) * k / steps : 0), y = n(2) + (steps ? (n(4) - n(2)) * k / steps : 0);
                if (p.at(x, y) != 0) ++missing;
            }
            if (missing) fail("stroke " + std::to_string(n(1)) + "," + std::to_string(n(2)) + " to " + std::to_string(n(3)) +
                              "," + std::to_string(n(4)) + ": " + std::to_string(missing) + " pixels without ink");
            i += 5;
        } else if (what == "text" && i + 3 < argc && inside(n(1), n(2) + 17)) {
            const std::string text = argv[i + 3];
            std::string got = text_ink(p, n(1), n(2), int(text.size())), want = glyph_ink(text);
            if (got != want) fail("text at (" + std::string(argv[i + 1]) + ", " + argv[i + 2] + ") is not \"" + text +
                                  "\":\n" + got + "want:\n" + want);
            i += 4;
        } else {
            fail(std::string("bad check: ") + argv[i]);
            return 2;
        }
    }
    return failures ? 1 : 0;
}
