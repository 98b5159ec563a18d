// MOJI, feature half: everything here reads the drawing back from the screen,
// where it lives; nothing of it is kept between calls.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include "graphics.h"
#include "moji.h"
#include "mojidetail.h"
#include "mouselib.h"

namespace {

bool IsInk(int x, int y, int ink) { return int(getpixel(x, y)) == ink; }

// Features are 16-bit; an area far off the screen could count past that, and
// the nearest value is a truer answer than a wrapped one.
int16_t Sat16(long v) { return int16_t(std::clamp<long>(v, INT16_MIN, INT16_MAX)); }

// The probe segments of features 0 to 19, as indices into the quarter
// points px[] and py[] of the box: x1, y1, x2, y2.
struct Probe {
    uint8_t x1, y1, x2, y2;
};
constexpr Probe PROBES[20] = {
    {1, 0, 1, 4}, {2, 0, 2, 4}, {3, 0, 3, 4},                // verticals
    {0, 1, 4, 1}, {0, 2, 4, 2}, {0, 3, 4, 3},                // horizontals
    {0, 0, 4, 4}, {0, 4, 4, 0},                              // diagonals
    {2, 0, 0, 2}, {0, 2, 2, 4}, {2, 0, 4, 2}, {4, 2, 2, 4},  // the diamond
    {1, 0, 0, 1}, {0, 3, 1, 4}, {3, 0, 4, 1}, {4, 3, 3, 4},  // the corners
    {1, 0, 4, 3}, {0, 1, 3, 4}, {3, 0, 0, 3}, {4, 1, 1, 4},  // beside the diagonals
};

struct RunCounter {
    int ink;
    int runs = 0;
    bool inRun = false;
    void visit(int x, int y) {
        const bool on = IsInk(x, y, ink);
        if (on && !inRun) ++runs;
        inRun = on;
    }
};

// part over whole in quarters; 0 for an area of no height, where the ratio
// has no meaning.
int16_t Quarters(int part, int whole) { return whole == 0 ? 0 : Sat16(long(part) * 4 / whole); }

}  // namespace

int LineCheck(int sx, int sy, int ex, int ey) {
    RunCounter c{GetCHR_COLOR()};
    // The product is 32-bit on the machine; 64 bits here keep it exact for
    // any pair of 16-bit end points, where 32 bits could overflow.
    if (std::abs(ey - sy) > std::abs(ex - sx)) {
        if (sy > ey) {
            std::swap(sx, ex);
            std::swap(sy, ey);
        }
        const int64_t dx = ex - sx, dy = ey - sy;
        for (int y = sy; y <= ey; ++y) c.visit(sx + int(dx * (y - sy) / dy), y);
    } else {
        if (sx == ex) return 0;
        if (sx > ex) {
            std::swap(sx, ex);
            std::swap(sy, ey);
        }
        const int64_t dx = ex - sx, dy = ey - sy;
        for (int x = sx; x <= ex; ++x) c.visit(x, sy + int(dy * (x - sx) / dx));
    }
    return c.runs;
}

int BWHCheck(int sx, int y, int ex) {
    const int width = ex - sx;
    if (width <= 0) return 0;
    const int ink = GetCHR_COLOR();
    int left = sx;
    while (left < ex && !IsInk(left, y, ink)) ++left;
    int right = ex;
    while (right > left && !IsInk(right, y, ink)) --right;
    return (right - left) * 3 / width;
}

void MakeData(int sx, int sy, int ex, int ey, int TopY, int BottomY, int16_t* data) {
    int16_t px[5], py[5];
    for (int i = 0; i < 5; ++i) {
        px[i] = Sat16(sx + long(ex - sx) * i / 4);
        py[i] = Sat16(sy + long(ey - sy) * i / 4);
    }
    mouseoff();
    for (int i = 0; i < 20; ++i) {
        const Probe& p = PROBES[i];
        data[i] = Sat16(LineCheck(px[p.x1], py[p.y1], px[p.x2], py[p.y2]));
    }
    const int width = px[4] - px[0];
    data[20] = width > 0 ? Sat16(long(py[4] - py[0]) * 4 / width) : 0;
    data[21] = Quarters(py[4] - py[0], BottomY - TopY);
    data[22] = Quarters(BottomY - py[0], BottomY - TopY);
    for (int i = 0; i < 3; ++i) data[23 + i] = int16_t(BWHCheck(px[0], py[i + 1], px[4]));
    mouseon();
}

void GetFeature(int sx, int sy, int ex, int ey, int16_t* data) {
    const int ink = GetCHR_COLOR();
    // Without ink the box stays inside out, which the features then read as
    // an empty drawing.
    int left = ex, top = ey, right = sx, bottom = sy;
    mouseoff();
    for (int x = sx; x <= ex; ++x) {
        for (int y = sy; y <= ey; ++y) {
            if (!IsInk(x, y, ink)) continue;
            top = std::min(top, y);
            left = std::min(left, x);
            right = std::max(right, x);
            break;
        }
    }
    bool found = false;
    for (int y = ey; y >= top && !found; --y) {
        for (int x = left; x <= right && !found; ++x) {
            if (IsInk(x, y, ink)) {
                bottom = y;
                found = true;
            }
        }
    }
    mouseon();
    const int margin = (ey - sy) / 20;
    left = std::max(left - margin, sx);
    top = std::max(top - margin, sy);
    right = std::min(right + margin, ex);
    bottom = std::min(bottom + margin, ey);
    MakeData(left, top, right, bottom, sy, ey, data);
}

namespace {

struct LineText {
    char* str;
    int len = 0;
    // The caller's buffer has room for IMAGE_STR_SIZE - 1 characters; an
    // area wider or lower than the board's could find more.
    void append(char c) {
        if (len < IMAGE_STR_SIZE - 1) str[len++] = c;
    }
};

// The probe of one column: every third row, from the top.
bool ColumnHasInk(int x, int sy, int ey, int ink) {
    for (int y = sy; y <= ey; y += 3)
        if (IsInk(x, y, ink)) return true;
    return false;
}

// The window of one character: its probe columns with ink widened by the
// reach, clipped to the area, over the line's full height.
void ReadChar(int sx, int sy, int ex, int ey, int start, int last, LineCut& cut) {
    const int reach = (ey - sy) / 20 + 3;
    CHR_FEATURE f;
    GetFeature(std::max(sx, start - reach), sy, std::min(ex, last + reach), ey, f);
    cut.character(f);
}

// What ImageToStr makes of the cut: each character's nearest entry, a space
// for each wide gap.
struct TextCut : LineCut {
    LineText text;
    explicit TextCut(char* str) : text{str} {}
    void character(const int16_t* f) override {
        const int ch = matching(f);
        // A NUL taught into the table would end the text early.
        if (ch != -1 && ch != 0) text.append(char(ch));
    }
    void space() override { text.append(' '); }
};

}  // namespace

void CutLine(int sx, int sy, int ex, int ey, LineCut& cut) {
    const int H = ey - sy;
    const int ink = GetCHR_COLOR();
    bool collecting = false;
    int start = 0, last = sx;
    for (int x = sx; x <= ex; x += 3) {
        if (ColumnHasInk(x, sy, ey, ink)) {
            if (!collecting) start = x;
            collecting = true;
            last = x;
        }
        if (collecting && x - H / 10 > last) {
            ReadChar(sx, sy, ex, ey, start, last, cut);
            collecting = false;
        }
        if (x - (2 * H) / 5 > last) {
            cut.space();
            last = x;
        }
    }
    if (collecting) ReadChar(sx, sy, ex, ey, start, last, cut);
}

void ImageToStr(int sx, int sy, int ex, int ey, char* str) {
    TextCut cut(str);
    CutLine(sx, sy, ex, ey, cut);
    str[cut.text.len] = 0;
}
