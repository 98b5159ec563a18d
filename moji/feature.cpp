// MOJI, feature half: everything here reads the drawing back from the screen,
// where it lives; nothing of it is kept between calls. An area is read once,
// into bits (inkbits.cpp), and its box, probes and spreads are counted from
// them; what the bits cannot hold is read pixel by pixel.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "graphics.h"
#include "moji.h"
#include "inkbits.h"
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

// The pixels as getpixel reads them, one at a time: for what the bits do
// not cover.
struct ScreenInk {
    int ink;
    bool at(int x, int y) const { return IsInk(x, y, ink); }
};

// The probe walked one pixel a step along its longer side.
int Runs(const ScreenInk& ink, int sx, int sy, int ex, int ey) {
    int runs = 0;
    bool inRun = false;
    auto visit = [&](int x, int y) {
        const bool on = ink.at(x, y);
        runs += on && !inRun;
        inRun = on;
    };
    // The machine forms the interpolation's product in 32 bits; carrying the
    // quotient and remainder along gives the same pixels for any pair of
    // 16-bit end points, without a product that could overflow.
    const bool steep = std::abs(ey - sy) > std::abs(ex - sx);
    if (!steep && sx == ex) return 0;
    if (steep ? sy > ey : sx > ex) {
        std::swap(sx, ex);
        std::swap(sy, ey);
    }
    if (steep)
        Walk(sx, int64_t(ex) - sx, int64_t(ey) - sy, [&](int x, int t) { visit(x, sy + t); });
    else
        Walk(sy, int64_t(ey) - sy, int64_t(ex) - sx, [&](int y, int t) { visit(sx + t, y); });
    return runs;
}

// The first set bit among lo..hi, or hi + 1.
int FirstSet(const uint64_t* row, int lo, int hi) {
    for (int w = lo >> 6; w <= hi >> 6; ++w) {
        uint64_t v = row[w];
        if (w == lo >> 6) v &= ~uint64_t(0) << (lo & 63);
        if (v) return std::min(hi + 1, w * 64 + std::countr_zero(v));
    }
    return hi + 1;
}

// The last set bit among lo..hi, or lo - 1.
int LastSet(const uint64_t* row, int lo, int hi) {
    for (int w = hi >> 6; w >= lo >> 6; --w) {
        uint64_t v = row[w];
        if (w == hi >> 6) v &= ~uint64_t(0) >> (63 - (hi & 63));
        if (v) return std::max(lo - 1, w * 64 + 63 - std::countl_zero(v));
    }
    return lo - 1;
}

// Runs along a segment whose pixels are all in the bits; along a row they
// are counted a word at a time.
int Runs(const InkBits& ink, int sx, int sy, int ex, int ey) {
    if (sy != ey) return InkRuns(ink, sx, sy, ex, ey);
    if (sx == ex) return 0;
    return InkRowRuns(ink.row(sy), std::min(sx, ex) - ink.x0, std::max(sx, ex) - ink.x0);
}

template <class Ink>
int Spread(const Ink& ink, int sx, int y, int ex) {
    const int width = ex - sx;
    if (width <= 0) return 0;
    int left = sx;
    while (left < ex && !ink.at(left, y)) ++left;
    int right = ex;
    while (right > left && !ink.at(right, y)) --right;
    return (right - left) * 3 / width;
}

int Spread(const InkBits& ink, int sx, int y, int ex) {
    const int width = ex - sx;
    if (width <= 0) return 0;
    const uint64_t* row = ink.row(y);
    const int left = FirstSet(row, sx - ink.x0, ex - 1 - ink.x0) + ink.x0;
    const int right = LastSet(row, left + 1 - ink.x0, ex - ink.x0) + ink.x0;
    return (right - left) * 3 / width;
}

// The quarter points of a box, as the probes and spreads are placed on it.
struct Quarter {
    int16_t px[5], py[5];
    Quarter(int sx, int sy, int ex, int ey) {
        for (int i = 0; i < 5; ++i) {
            px[i] = Sat16(sx + long(ex - sx) * i / 4);
            py[i] = Sat16(sy + long(ey - sy) * i / 4);
        }
    }
    bool inside(const InkBits& b) const {
        for (int i = 0; i < 5; ++i)
            if (!b.covers(px[i], py[i])) return false;
        return true;
    }
};

// Each probe walked alone.
template <class Ink>
void ProbesEach(const Ink& ink, const int16_t* px, const int16_t* py, int16_t* data) {
    for (int i = 0; i < 20; ++i) {
        const Probe& p = PROBES[i];
        data[i] = Sat16(Runs(ink, px[p.x1], py[p.y1], px[p.x2], py[p.y2]));
    }
}

void Probes(const ScreenInk& ink, const int16_t* px, const int16_t* py, int16_t* data) { ProbesEach(ink, px, py, data); }

// All at once where the vector unit walks them side by side.
void Probes(const InkBits& ink, const int16_t* px, const int16_t* py, int16_t* data) {
    if (!InkRunsTogether()) return ProbesEach(ink, px, py, data);
    InkSegment segs[20];
    for (int i = 0; i < 20; ++i) {
        const Probe& p = PROBES[i];
        segs[i] = {px[p.x1], py[p.y1], px[p.x2], py[p.y2]};
    }
    int runs[20];
    InkRunsMany(ink, segs, 20, runs);
    for (int i = 0; i < 20; ++i) data[i] = Sat16(runs[i]);
}

template <class Ink>
void Features(const Ink& ink, const Quarter& q, int TopY, int BottomY, int16_t* data) {
    const int16_t *px = q.px, *py = q.py;
    Probes(ink, px, py, data);
    const int width = px[4] - px[0];
    data[20] = width > 0 ? Sat16(long(py[4] - py[0]) * 4 / width) : 0;
    data[21] = Quarters(py[4] - py[0], BottomY - TopY);
    data[22] = Quarters(BottomY - py[0], BottomY - TopY);
    for (int i = 0; i < 3; ++i) data[23 + i] = int16_t(Spread(ink, px[0], py[i + 1], px[4]));
}

// The bits of the smallest rectangle that holds the given points.
bool ReadAround(const int* xs, const int* ys, int n, InkBits& bits) {
    const int x0 = *std::min_element(xs, xs + n), x1 = *std::max_element(xs, xs + n);
    const int y0 = *std::min_element(ys, ys + n), y1 = *std::max_element(ys, ys + n);
    return ReadInkBits(x0, y0, x1, y1, GetCHR_COLOR(), bits);
}

}  // namespace

int LineCheck(int sx, int sy, int ex, int ey) {
    const int xs[] = {sx, ex}, ys[] = {sy, ey};
    if (InkBits bits; ReadAround(xs, ys, 2, bits)) return Runs(bits, sx, sy, ex, ey);
    return Runs(ScreenInk{GetCHR_COLOR()}, sx, sy, ex, ey);
}

int BWHCheck(int sx, int y, int ex) {
    const int xs[] = {sx, ex}, ys[] = {y, y};
    if (InkBits bits; ex > sx && ReadAround(xs, ys, 2, bits)) return Spread(bits, sx, y, ex);
    return Spread(ScreenInk{GetCHR_COLOR()}, sx, y, ex);
}

void MakeData(int sx, int sy, int ex, int ey, int TopY, int BottomY, int16_t* data) {
    const Quarter q(sx, sy, ex, ey);
    const int xs[] = {q.px[0], q.px[4]}, ys[] = {q.py[0], q.py[4]};
    mouseoff();
    if (InkBits bits; ReadAround(xs, ys, 2, bits))
        Features(bits, q, TopY, BottomY, data);
    else
        Features(ScreenInk{GetCHR_COLOR()}, q, TopY, BottomY, data);
    mouseon();
}

namespace {

struct Box {
    int left, top, right, bottom;
};

// The box of all ink in the area, as the column scan finds it: every
// column's first ink pixel widens it to the left, right and top, and the
// lowest row with ink between its left and right edges is its bottom.
// Without ink the box stays inside out (left = ex, top = ey, right = sx,
// bottom = sy), which the features read as an empty drawing.
Box ColumnScan(int sx, int sy, int ex, int ey, int ink) {
    Box b{ex, ey, sx, sy};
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

// The column scan's box from the area's bits, for an area of some height:
// all its ink lies between the leftmost and rightmost ink columns, so the
// lowest ink row is its bottom, and the box is that of every ink pixel,
// which the reading found: its top and bottom are the first and last rows
// with ink, its left and right edges the first and last bits of all rows
// put together.
Box BitBox(const InkBits& ink) {
    if (!ink.inked) return {ink.x1, ink.y1, ink.x0, ink.y0};
    const int last = ink.x1 - ink.x0;
    return {ink.x0 + FirstSet(ink.columns, 0, last), ink.firstInk, ink.x0 + LastSet(ink.columns, 0, last), ink.lastInk};
}

}  // namespace

// The area is read once, into bits, and everything after is counted from
// them; areas the bits cannot hold are read pixel by pixel.
void GetFeature(int sx, int sy, int ex, int ey, int16_t* data) {
    const int ink = GetCHR_COLOR();
    InkBits bits;
    mouseoff();
    const bool read = sx <= ex && sy < ey && ReadInkBits(sx, sy, ex, ey, ink, bits);
    Box b = read ? BitBox(bits) : ColumnScan(sx, sy, ex, ey, ink);
    mouseon();
    const int margin = (ey - sy) / 20;
    b.left = std::max(b.left - margin, sx);
    b.top = std::max(b.top - margin, sy);
    b.right = std::min(b.right + margin, ex);
    b.bottom = std::min(b.bottom + margin, ey);
    const Quarter q(b.left, b.top, b.right, b.bottom);
    if (read && q.inside(bits)) {
        // The features' pixels were read with the box's; the pointer is
        // hidden and shown again around them as MakeData does, so that the
        // mouse driver sees the same calls.
        mouseoff();
        Features(bits, q, sy, ey, data);
        mouseon();
    } else {
        MakeData(b.left, b.top, b.right, b.bottom, sy, ey, data);
    }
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

// Every column's probe at once, from the probed rows' bits put together,
// for a line the bits can hold; the line is read before its first
// character is cut.
struct Columns {
    int sx, sy, ey, ink;
    bool inBits = false;
    uint64_t probed[INK_BITS_MAX_SIDE / 64] = {};  // bit x - sx: column x has ink

    Columns(int sx, int sy, int ex, int ey, int ink) : sx(sx), sy(sy), ey(ey), ink(ink) {
        if (sx > ex || long(ex) - sx >= INK_BITS_MAX_SIDE) return;
        inBits = true;
        uint64_t row[INK_BITS_MAX_SIDE / 64];
        const int words = (ex - sx) / 64 + 1;
        for (int y = sy; y <= ey; y += 3) {
            ReadInkRow(sx, ex, y, ink, row);
            for (int w = 0; w < words; ++w) probed[w] |= row[w];
        }
    }
    bool has(int x) const {
        if (!inBits) return ColumnHasInk(x, sy, ey, ink);
        return (probed[(x - sx) >> 6] >> ((x - sx) & 63)) & 1;
    }
};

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
    const Columns columns(sx, sy, ex, ey, GetCHR_COLOR());
    bool collecting = false;
    int start = 0, last = sx;
    for (int x = sx; x <= ex; x += 3) {
        if (columns.has(x)) {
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
