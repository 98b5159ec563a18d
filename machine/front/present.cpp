// The changed-row presenter (see present.h).
#include "machine/front/present.h"

#include <algorithm>
#include <cstring>

namespace front {

namespace {

// Picture pixels left..right of row y, each a scale-by-scale block.
void convert_row(const Frame& p, int y, int left, int right, const uint32_t colour[256], Pixels out, int scale,
                 int off_x, int off_y) {
    const uint8_t* src = &p.now[std::size_t(y) * p.width];
    const int bpp = out.bytes_per_pixel;
    // For example, y 5, left 3, scale 2, offset (10, 20) and 4 bytes a pixel start at row 20 + 10
    // = 30, byte (10 + 6) * 4 = 64.
    uint8_t* row = out.data + std::size_t(off_y + y * scale) * out.pitch + std::size_t(off_x + left * scale) * bpp;
    if (bpp == 4) {
        uint32_t* o = reinterpret_cast<uint32_t*>(row);
        for (int x = left; x <= right; ++x)
            for (int k = 0; k < scale; ++k) *o++ = colour[src[x]];
    } else {
        // The pixel's value lies in its first bytes, as the display keeps it.
        uint8_t* o = row;
        for (int x = left; x <= right; ++x)
            for (int k = 0; k < scale; ++k, o += bpp) std::memcpy(o, &colour[src[x]], std::size_t(bpp));
    }
    const std::size_t bytes = std::size_t(right - left + 1) * scale * bpp;
    // The first pixel line of the block is copied down scale - 1 times; at scale 1 nothing is
    // copied.
    for (int k = 1; k < scale; ++k) std::memcpy(row + std::size_t(k) * out.pitch, row, bytes);
}

}  // namespace

std::vector<Rect> present_changed_rows(Frame p, bool all, const uint32_t colour[256], Pixels out, int scale,
                                       int off_x, int off_y) {
    const int w = p.width;
    std::vector<Rect> rects;
    int run_top = -1, run_left = w, run_right = -1;
    // The extra pass at y == height finds no change, which closes a run that reaches the bottom
    // row.
    for (int y = 0; y <= p.height; ++y) {
        int left = w, right = -1;
        if (y < p.height) {
            const uint8_t* now = &p.now[std::size_t(y) * w];
            uint8_t* was = &p.shown[std::size_t(y) * w];
            if (all) {
                left = 0;
                right = w - 1;
            } else if (std::memcmp(now, was, std::size_t(w)) != 0) {
                // memcmp found a difference, so this scan and the one from the right both stop
                // inside the row without a bounds check.
                left = 0;
                while (now[left] == was[left]) ++left;
                right = w - 1;
                while (now[right] == was[right]) --right;
            }
            if (right >= 0) {
                convert_row(p, y, left, right, colour, out, scale, off_x, off_y);
                // Outside left..right the two rows already agree, so copying the span makes
                // `shown` equal to `now` for the next call.
                std::memcpy(was + left, now + left, std::size_t(right - left + 1));
            }
        }
        if (right >= 0) {
            if (run_top < 0) run_top = y;
            // The run's rectangle spans the widest reach of its rows. Rows 4 and 5 changed at 3..5
            // and 8..9 give columns 3..9; at scale 2 and no offset that is x 6, y 8, w 14, h 4.
            run_left = std::min(run_left, left);
            run_right = std::max(run_right, right);
        } else if (run_top >= 0) {
            rects.push_back(Rect{off_x + run_left * scale, off_y + run_top * scale, (run_right - run_left + 1) * scale,
                                 (y - run_top) * scale});
            run_top = -1;
            run_left = w;
            run_right = -1;
        }
    }
    return rects;
}

}  // namespace front
