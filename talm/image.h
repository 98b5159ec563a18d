// Handwriting from a PNG put into a drawing area of the PC/AT picture (used
// here without a screen), where the engine reads it as a board reads its own.
#pragma once

#include <png.h>

#include <string>
#include <vector>

namespace talm {

struct Grey {
    int width = 0, height = 0;
    std::vector<png_byte> px;
    int ink = -1;  // the lightest shade that is ink (-1: none is)
    bool dark(int x, int y) const { return px[std::size_t(y) * std::size_t(width) + std::size_t(x)] <= ink; }
};

// Any PNG libpng reads, as 8-bit grey over white (transparency is paper),
// with its ink found by the image's own light: the shades darker than the
// threshold that best parts the image in two (Otsu's). An image of one light
// shade has no ink. False with a one-line reason, also for an image without
// the contrast to tell ink from paper and one that is nearly all ink.
bool LoadGrey(const std::string& path, Grey* g, std::string* error);


// A drawing area's inside, as GetFeature takes it.
struct Area {
    int sx, sy, ex, ey;
    int width() const { return ex - sx + 1; }
    int height() const { return ey - sy + 1; }
};

// Paints the area's background, then the image's ink at its top left, every
// `from` pixels of the image made `to` pixels of the area, over `width` by
// `height` pixels of the area.
void PutInk(const Grey& g, const Area& area, int width, int height, int from, int to);

// Whether the area holds any of the ink colour.
bool Inked(const Area& a);

}  // namespace talm
