// MOJI, feature half: everything here reads the drawing back from the screen,
// where it lives; nothing of it is kept between calls.
#include <algorithm>
#include <cstdint>
#include <cstddef>
#include <cstdlib>
#include <cstring>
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

// Visits the pixels (from + (span * t) / steps, t) for t = 0..steps, the
// quotient truncated toward zero, with steps > 0 and |span| <= steps: the
// quotient and remainder are carried from one t to the next instead of
// divided afresh, which never moves the quotient by more than one.
template <class Visit>
void Walk(int from, int64_t span, int64_t steps, Visit visit) {
    const int sign = span < 0 ? -1 : 1;
    const int64_t a = span < 0 ? -span : span;
    int64_t q = 0, r = 0;  // a * t = q * steps + r, 0 <= r < steps
    for (int64_t t = 0; t <= steps; ++t) {
        visit(from + sign * int(q), int(t));
        r += a;
        if (r >= steps) {
            r -= steps;
            ++q;
        }
    }
}

#ifdef GRAPHICS_PIXEL_ROWS
bool OnScreen(int x, int y) { return x >= 0 && x < GRAPHICS_ROW_PIXELS && getpixelrow(y); }

// The same walk over the picture's memory, for a segment whose ends are on
// the screen (and so is every pixel between them): one step along, a
// second across whenever the quotient moves on.
int RunsInMemory(const uint8_t* p, ptrdiff_t along, ptrdiff_t across, int a, int steps, int ink) {
    if (ink < 0 || ink > 255) return 0;
    int runs = 0;
    bool inRun = false;
    ptrdiff_t at = 0;  // an offset, so that the step past the far end points nowhere
    int r = 0;         // below steps + a, which is below twice the screen's size
    for (int t = 0; t <= steps; ++t) {
        const bool on = p[at] == ink;
        runs += on && !inRun;
        inRun = on;
        at += along;
        r += a;
        if (r >= steps) {
            r -= steps;
            at += across;
        }
    }
    return runs;
}
#endif

}  // namespace

int LineCheck(int sx, int sy, int ex, int ey) {
    RunCounter c{GetCHR_COLOR()};
    // The machine forms the interpolation's product in 32 bits; carrying the
    // quotient and remainder along gives the same pixels for any pair of
    // 16-bit end points, without a product that could overflow.
    const bool steep = std::abs(ey - sy) > std::abs(ex - sx);
    if (!steep && sx == ex) return 0;
    if (steep ? sy > ey : sx > ex) {
        std::swap(sx, ex);
        std::swap(sy, ey);
    }
#ifdef GRAPHICS_PIXEL_ROWS
    if (OnScreen(sx, sy) && OnScreen(ex, ey)) {
        const uint8_t* p = getpixelrow(sy) + sx;
        const ptrdiff_t row = GRAPHICS_ROW_PIXELS;
        if (steep) return RunsInMemory(p, row, ex < sx ? -1 : 1, std::abs(ex - sx), ey - sy, c.ink);
        return RunsInMemory(p, 1, ey < sy ? -row : row, std::abs(ey - sy), ex - sx, c.ink);
    }
#endif
    if (steep)
        Walk(sx, int64_t(ex) - sx, int64_t(ey) - sy, [&](int x, int t) { c.visit(x, sy + t); });
    else
        Walk(sy, int64_t(ey) - sy, int64_t(ex) - sx, [&](int y, int t) { c.visit(sx + t, y); });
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

namespace {

// The pixels of row y from a to b, as getpixel reads them, a row at a time
// where the row lies in the picture's memory.
struct Row {
    int y, ink;
#ifdef GRAPHICS_PIXEL_ROWS
    const uint8_t* px = getpixelrow(y);
    static constexpr int width = GRAPHICS_ROW_PIXELS;
    static constexpr int SHORT = 16;
#endif

    // The first ink column in a..b, or b + 1.
    int first(int a, int b) const {
#ifdef GRAPHICS_PIXEL_ROWS
        if (px && ink >= 0 && ink <= 255) {
            for (; a <= b && a < 0; ++a)
                if (IsInk(a, y, ink)) return a;
            const int end = std::min(b, width - 1);
            // A few pixels are quicker looked at than handed to memchr.
            for (; a <= end && end - a < SHORT; ++a)
                if (px[a] == ink) return a;
            if (a <= end) {
                const void* hit = std::memchr(px + a, ink, size_t(end - a + 1));
                if (hit) return int(static_cast<const uint8_t*>(hit) - px);
                a = end + 1;
            }
        }
#endif
        for (; a <= b; ++a)
            if (IsInk(a, y, ink)) return a;
        return b + 1;
    }

    // The last ink column in a..b, or a - 1.
    int last(int a, int b) const {
#ifdef GRAPHICS_PIXEL_ROWS
        if (px && ink >= 0 && ink <= 255) {
            for (; b >= a && b >= width; --b)
                if (IsInk(b, y, ink)) return b;
            const int start = std::max(a, 0);
            for (; b >= start && b - start < SHORT; --b)
                if (px[b] == ink) return b;
            if (start <= b) {
                const void* hit = memrchr(px + start, ink, size_t(b - start + 1));
                if (hit) return int(static_cast<const uint8_t*>(hit) - px);
                b = start - 1;
            }
        }
#endif
        for (; b >= a; --b)
            if (IsInk(b, y, ink)) return b;
        return a - 1;
    }
};

struct Box {
    int left, top, right, bottom;
};

// The box of all ink in the area, as the column scan finds it: every
// column's first ink pixel widens it to the left, right and top, and the
// lowest row with ink between its left and right edges is its bottom. Read
// here in the picture's own row order: the first and last rows with ink
// give top and bottom, and the rows between need only be read beyond the
// edges found so far. Without ink the box stays inside out (left = ex,
// top = ey, right = sx, bottom = sy), which the features read as an empty
// drawing.
Box InkBox(int sx, int sy, int ex, int ey, int ink) {
    Box b{ex, ey, sx, sy};
    if (sx > ex || sy >= ey) {
        // Outside what callers pass: the column scan, read as it stands.
        for (int x = sx; x <= ex; ++x)
            for (int y = sy; y <= ey; ++y)
                if (IsInk(x, y, ink)) {
                    b.top = std::min(b.top, y);
                    b.left = std::min(b.left, x);
                    b.right = std::max(b.right, x);
                    break;
                }
        for (int y = ey; y >= b.top; --y)
            for (int x = b.left; x <= b.right; ++x)
                if (IsInk(x, y, ink)) return {b.left, b.top, b.right, y};
        return b;
    }
    int y = sy;
    for (; y <= ey; ++y) {
        const Row row{y, ink};
        const int f = row.first(sx, ex);
        if (f <= ex) {
            b = {f, y, row.last(f, ex), y};
            break;
        }
    }
    if (y > ey) return b;
    for (int y = ey; y > b.top; --y) {
        const Row row{y, ink};
        const int f = row.first(sx, ex);
        if (f <= ex) {
            b.left = std::min(b.left, f);
            b.right = std::max(b.right, row.last(f, ex));
            b.bottom = y;
            break;
        }
    }
    for (int y = b.top + 1; y < b.bottom; ++y) {
        const Row row{y, ink};
        b.left = std::min(b.left, row.first(sx, b.left - 1));
        b.right = std::max(b.right, row.last(b.right + 1, ex));
    }
    return b;
}

}  // namespace

void GetFeature(int sx, int sy, int ex, int ey, int16_t* data) {
    mouseoff();
    Box b = InkBox(sx, sy, ex, ey, GetCHR_COLOR());
    mouseon();
    const int margin = (ey - sy) / 20;
    b.left = std::max(b.left - margin, sx);
    b.top = std::max(b.top - margin, sy);
    b.right = std::min(b.right + margin, ex);
    b.bottom = std::min(b.bottom + margin, ey);
    MakeData(b.left, b.top, b.right, b.bottom, sy, ey, data);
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
