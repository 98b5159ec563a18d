// talm read: reads the handwriting in a PNG as the wide board reads its
// drawing area. The image's dark pixels are put as ink into that area of the
// PC/AT picture (used here without a screen), and the engine reads the area
// exactly as the board's "Match" does.
#include <png.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "graphics.h"
#include "talm/talm.h"

namespace talm {

namespace {

// The inside of the wide board's drawing area where the board starts: the
// board at (0, 50), its area at (18, 28) in it, 604 by 104, read two pixels
// in from the frame.
constexpr int AREA_SX = 0 + 18 + 2, AREA_SY = 50 + 28 + 2;
constexpr int AREA_EX = 0 + 18 + 604 - 2, AREA_EY = 50 + 28 + 104 - 2;
constexpr int AREA_W = AREA_EX - AREA_SX + 1, AREA_H = AREA_EY - AREA_SY + 1;
constexpr int BACKGROUND = 7;  // the drawing area's colour
// A decoded image is held whole; beyond this it is refused rather than let
// the machine run out of memory.
constexpr unsigned long long MAX_PIXELS = 1ull << 27;

struct Grey {
    int width = 0, height = 0;
    std::vector<png_byte> px;
    bool dark(int x, int y) const { return px[std::size_t(y) * std::size_t(width) + std::size_t(x)] < 128; }
};

// Any PNG libpng reads, as 8-bit grey over white (transparency is paper).
bool LoadGrey(const std::string& path, Grey* g, std::string* error) {
    FILE* f = OpenInput(path);
    if (!f) {
        *error = OpenError(path, "image");
        return false;
    }
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    bool ok = png_image_begin_read_from_stdio(&img, f);
    if (ok && (img.width == 0 || img.height == 0 ||
               (unsigned long long)img.width * img.height > MAX_PIXELS)) {
        *error = path + ": the image is too large to read (" + std::to_string(img.width) + " by " +
                 std::to_string(img.height) + ")";
        png_image_free(&img);
        std::fclose(f);
        return false;
    }
    if (ok) {
        img.format = PNG_FORMAT_GRAY;
        g->width = int(img.width);
        g->height = int(img.height);
        g->px.resize(PNG_IMAGE_SIZE(img));
        png_color white = {255, 255, 255};
        ok = png_image_finish_read(&img, &white, g->px.data(), 0, nullptr);
    }
    if (!ok) *error = path + ": not a PNG image libpng can read (" + img.message + ")";
    png_image_free(&img);
    std::fclose(f);
    return ok;
}

// The image scaled to the area's height, keeping its shape, at the area's
// left: a destination pixel is ink when a quarter of the 16 points sampled
// over it fall on dark pixels, so a thin stroke survives shrinking and an
// image of the area's own size goes in pixel for pixel.
void PutInk(const Grey& g, int width) {
    const int ink = GetCHR_COLOR();
    for (int y = AREA_SY; y <= AREA_EY; ++y)
        for (int x = AREA_SX; x <= AREA_EX; ++x) putpixel(x, y, BACKGROUND);
    for (int y = 0; y < AREA_H; ++y)
        for (int x = 0; x < width; ++x) {
            int hits = 0;
            for (int j = 0; j < 4; ++j)
                for (int i = 0; i < 4; ++i) {
                    // One scale for both axes: the image's height to the area's.
                    const long sx = ((long(x) * 8 + 2 * i + 1) * g.height) / (long(AREA_H) * 8);
                    const long sy = ((long(y) * 8 + 2 * j + 1) * g.height) / (long(AREA_H) * 8);
                    hits += g.dark(int(std::min<long>(sx, g.width - 1)), int(std::min<long>(sy, g.height - 1)));
                }
            if (hits >= 4) putpixel(AREA_SX + x, AREA_SY + y, ink);
        }
}

// Each character read with its nearest entries, as the line reader cuts it.
struct Candidates : LineCut {
    int k;
    explicit Candidates(int k) : k(k) {}
    void space() override {}
    void character(const int16_t* f) override {
        std::vector<NearEntry> all(std::size_t(CharCount > 0 ? CharCount : 0));
        const int n = NearestEntries(f, CharCount, all.data());
        if (n == 0 || all[0].ch == 0) return;  // left out of the text too
        std::printf("%c\t", char(all[0].ch));
        for (int i = 0; i < n && i < k; ++i)
            std::printf("%s%c %d (entry %d)", i ? ", " : "", char(all[i].ch), int(all[i].distance), all[i].index + 1);
        // How sure the reading was: how much farther the nearest entry of
        // any other character lies.
        int i = 1;
        while (i < n && all[i].ch == all[0].ch) ++i;
        if (i < n)
            std::printf("\tgap %d\n", int(all[i].distance - all[0].distance));
        else
            std::printf("\tgap -\n");
    }
};

}  // namespace

int Read(const Args& a) {
    std::string error;
    if (!LoadTable(a.data, &error)) {
        Complain(error);
        return BAD_INPUT;
    }
    Grey g;
    if (!LoadGrey(a.words[0], &g, &error)) {
        Complain(error);
        return BAD_INPUT;
    }
    SetCHR_COLOR(0);  // the ink of the drawing areas, as the program sets it
    const long scaled = (long(g.width) * AREA_H + g.height / 2) / g.height;
    const int width = int(scaled < 1 ? 1 : scaled > AREA_W ? AREA_W : scaled);
    if (scaled > AREA_W)
        Complain(a.words[0] + ": wider than the line holds at its height; only its left " +
                 std::to_string((long(AREA_W) * g.height) / AREA_H) + " pixels are read");
    PutInk(g, width);
    char text[IMAGE_STR_SIZE];
    ImageToStr(AREA_SX, AREA_SY, AREA_EX, AREA_EY, text);
    std::printf("%s\n", text);
    if (a.candidates > 0) {
        Candidates c(a.candidates);
        CutLine(AREA_SX, AREA_SY, AREA_EX, AREA_EY, c);
    }
    return 0;
}

}  // namespace talm
