// The window's picture, brought up to date row by row: the rows of the
// machine's screen that differ from what was shown are converted through the
// palette into the window's pixels, each picture pixel a scale-by-scale
// block, and only those rows are sent to the display. Pure over pixels, so it
// is the same with or without a display.
#pragma once

#include <cstdint>
#include <vector>

namespace front {

// Pixels of any depth the display gives (2, 3 or 4 bytes a pixel).
struct Pixels {
    uint8_t* data;
    int pitch;  // bytes from one row to the next
    int bytes_per_pixel;
};

struct Rect {
    int x, y, w, h;
};

struct Frame {
    const uint8_t* now;  // width * height colour indexes
    uint8_t* shown;      // the same as last shown; brought up to date
    int width, height;
};

// Converts the rows of `p` that changed (all of them when `all`) into `out`
// with the picture's corner at (off_x, off_y), through `colour` (a pixel
// value for each index, in the display's format). The rectangles of `out`
// that changed, one for each run of changed rows.
std::vector<Rect> present_changed_rows(Frame p, bool all, const uint32_t colour[256], Pixels out, int scale,
                                       int off_x, int off_y);

}  // namespace front
