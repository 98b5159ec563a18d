// Handwriting from a PNG: decoded with libpng, scaled into a drawing area.
#include "talm/image.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "graphics.h"
#include "moji/moji.h"
#include "talm/talm.h"

namespace talm {

namespace {

constexpr int BACKGROUND = 7;  // the drawing areas' colour
// A decoded image is held whole; beyond this it is refused rather than let
// the machine run out of memory.
constexpr unsigned long long MAX_PIXELS = 1ull << 27;
// Ink and paper whose mean shades lie closer than this (of 255) are not told
// apart: what parts them is more likely the grain of the paper or the noise
// of a camera than a stroke.
constexpr double MIN_CONTRAST = 32;
// More of the image than this darker than the rest is no writing on paper
// (light writing on a dark ground, or a picture of the ink alone).
constexpr double MOST_INK = 0.75;

// The image's ink by its own light: Otsu's threshold, the one that makes the
// spread between the shades at or below it and those above it greatest. Of
// thresholds that part the image equally the lowest is taken, so an image of
// two shades has the darker as its ink, exactly.
bool FindInk(const std::string& path, Grey* g, std::string* error) {
    long long count[256] = {};
    for (png_byte v : g->px) ++count[v];
    const double n = double(g->px.size());
    double sum = 0;
    for (int v = 0; v < 256; ++v) sum += double(v) * double(count[v]);
    int best = -1;
    double best_spread = -1, below = 0, below_sum = 0, contrast = 0, share = 0;
    for (int t = 0; t < 255; ++t) {
        below += double(count[t]);
        below_sum += double(t) * double(count[t]);
        if (below == 0 || below == n) continue;
        const double dark = below_sum / below, light = (sum - below_sum) / (n - below);
        const double spread = below * (n - below) * (light - dark) * (light - dark);
        if (spread > best_spread) {
            best_spread = spread;
            best = t;
            contrast = light - dark;
            share = below / n;
        }
    }
    if (best < 0 && sum / n >= 128) return true;  // one light shade: paper alone
    if (best < 0 || contrast < MIN_CONTRAST) {
        *error = path + ": no contrast, so no ink can be told from the paper; not read";
        return false;
    }
    if (share > MOST_INK) {
        *error = path + ": nearly all ink (" + std::to_string(int(share * 100)) +
                 " % of the image is its darker part), not writing on lighter paper; not read";
        return false;
    }
    g->ink = best;
    return true;
}

}  // namespace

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
    return ok && FindInk(path, g, error);
}

// A destination pixel is ink when a quarter of the 16 points sampled over it
// fall on dark pixels, so a thin stroke survives shrinking and an image of
// the area's own size goes in pixel for pixel. One scale for both axes keeps
// the shape.
void PutInk(const Grey& g, const Area& area, int width, int height, int from, int to) {
    const int ink = GetCHR_COLOR();
    for (int y = area.sy; y <= area.ey; ++y)
        for (int x = area.sx; x <= area.ex; ++x) putpixel(x, y, BACKGROUND);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            int hits = 0;
            for (int j = 0; j < 4; ++j)
                for (int i = 0; i < 4; ++i) {
                    const long sx = ((long(x) * 8 + 2 * i + 1) * from) / (long(to) * 8);
                    const long sy = ((long(y) * 8 + 2 * j + 1) * from) / (long(to) * 8);
                    hits += g.dark(int(std::min<long>(sx, g.width - 1)), int(std::min<long>(sy, g.height - 1)));
                }
            if (hits >= 4) putpixel(area.sx + x, area.sy + y, ink);
        }
}

bool Inked(const Area& a) {
    for (int y = a.sy; y <= a.ey; ++y)
        for (int x = a.sx; x <= a.ex; ++x)
            if (int(getpixel(x, y)) == GetCHR_COLOR()) return true;
    return false;
}

}  // namespace talm
