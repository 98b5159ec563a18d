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
    return ok;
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

}  // namespace talm
