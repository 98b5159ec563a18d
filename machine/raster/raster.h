// Drawing over a plane of one byte a pixel, as both machines' graphics do it:
// the PC/AT's BGI and the PC-9801's GA-1024 board trace their lines and flood
// their fills here, so a stroke or a rubbed-out stroke leaves the same ink on
// both. Coordinates are wider than any screen, so a shape far off the plane is
// clipped, never wrapped.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace raster {

// Both ends inclusive; empty when l > r or t > b.
struct Rect {
    long long l, t, r, b;
};

inline bool empty(const Rect& c) { return c.l > c.r || c.t > c.b; }

inline bool inside(const Rect& c, long long x, long long y) { return x >= c.l && x <= c.r && y >= c.t && y <= c.b; }

inline Rect intersect(const Rect& a, const Rect& b) {
    return {std::max(a.l, b.l), std::max(a.t, b.t), std::min(a.r, b.r), std::min(a.b, b.b)};
}

// The rectangle with these corners, given in either order.
inline Rect ordered(long long x1, long long y1, long long x2, long long y2) {
    return {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

// One line from (x1, y1) to (x2, y2): at step t of the major axis the minor
// coordinate is round(t * minor / major), computed incrementally from the
// first step that can reach `clip`, so a line from far off costs no more than
// its visible part. `plot(x, y, t)` gets each pixel that `clip` keeps, with its
// step t counted from (x1, y1), by which a line pattern runs.
template <class Plot>
void trace(long long x1, long long y1, long long x2, long long y2, const Rect& clip, Plot plot) {
    if (empty(clip)) return;
    long long dx = x2 - x1, dy = y2 - y1;
    bool xmajor = std::llabs(dx) >= std::llabs(dy);
    long long major = xmajor ? std::llabs(dx) : std::llabs(dy);
    long long minor = xmajor ? std::llabs(dy) : std::llabs(dx);
    int smaj = (xmajor ? dx : dy) < 0 ? -1 : 1;
    int smin = (xmajor ? dy : dx) < 0 ? -1 : 1;
    long long m0 = xmajor ? x1 : y1, n0 = xmajor ? y1 : x1;

    // Steps whose major coordinate lies within the clip.
    long long cmin = xmajor ? clip.l : clip.t, cmax = xmajor ? clip.r : clip.b;
    long long lo = std::max(smaj > 0 ? cmin - m0 : m0 - cmax, 0LL);
    long long hi = std::min(smaj > 0 ? cmax - m0 : m0 - cmin, major);
    if (lo > hi) return;

    long long den = 2 * (major ? major : 1);
    long long q, r;
    if (lo < (1LL << 30) && minor < (1LL << 30) && major < (1LL << 40)) {
        // The usual case, a line on or near the screen: 64 bits hold it.
        long long num = 2 * lo * minor + major;
        q = num / den;
        r = num % den;
    } else {
        // The first step may be billions in: its product needs more than 64 bits.
        __int128 num = __int128(2) * lo * minor + major;
        q = (long long)(num / den);
        r = (long long)(num % den);
    }
    for (long long t = lo; t <= hi; ++t) {
        long long m = m0 + smaj * t, n = n0 + smin * q;
        long long x = xmajor ? m : n, y = xmajor ? n : m;
        if (inside(clip, x, y)) plot(x, y, t);
        // minor <= major: the remainder passes den at most once a step.
        r += 2 * minor;
        if (r >= den) {
            ++q;
            r -= den;
        }
    }
}

// A picture in memory: one colour index a byte, row after row.
struct Plane {
    const uint8_t* px;
    int width, height;
};

// Kept between fills: a whole-screen fill needs no more than these.
struct FloodWork {
    struct Seed {
        int16_t x, y;
    };
    std::vector<Seed> stack;
    std::vector<uint8_t> seen;
};

inline FloodWork& flood_work() {
    static FloodWork w;
    return w;
}

// The scan-line flood fill: the 4-connected region around (x, y) of pixels
// other than `border`, within `clip` (which lies within the plane); false,
// with nothing painted, when (x, y) is outside `clip` or on the border.
// `paint(l, r, y)` gets each run of the region once, left to right. Pixels
// already taken are marked apart from their colour, so a region that holds
// the fill colour inside it is still filled to its border, and `paint` may
// change the plane's pixels (as an inversion does) without changing the region.
template <class Paint>
bool flood(const Plane& plane, const Rect& clip, int x, int y, int border, Paint paint) {
    if (!inside(clip, x, y) || plane.px[size_t(y) * plane.width + x] == border) return false;
    FloodWork& w = flood_work();
    auto at = [&](int px, int py) { return size_t(py) * size_t(plane.width) + size_t(px); };
    auto fillable = [&](int px, int py) { return !w.seen[at(px, py)] && plane.px[at(px, py)] != border; };
    // Pushes the start of every run of fillable pixels in row py between l and r.
    auto push_runs = [&](int l, int r, int py) {
        if (py < clip.t || py > clip.b) return;
        bool in_run = false;
        for (int px = l; px <= r; ++px) {
            bool f = fillable(px, py);
            if (f && !in_run) w.stack.push_back({int16_t(px), int16_t(py)});
            in_run = f;
        }
    };
    w.seen.assign(size_t(plane.width) * size_t(plane.height), 0);
    w.stack.clear();
    w.stack.push_back({int16_t(x), int16_t(y)});
    while (!w.stack.empty()) {
        FloodWork::Seed s = w.stack.back();
        w.stack.pop_back();
        if (!fillable(s.x, s.y)) continue;
        int l = s.x, r = s.x;
        while (l > clip.l && fillable(l - 1, s.y)) --l;
        while (r < clip.r && fillable(r + 1, s.y)) ++r;
        for (int i = l; i <= r; ++i) w.seen[at(i, s.y)] = 1;
        paint(l, r, int(s.y));
        push_runs(l, r, s.y - 1);
        push_runs(l, r, s.y + 1);
    }
    return true;
}

}  // namespace raster
