// The raster both machines draw through: every pixel a line trace hands out
// against the closed form, and the flood fill against the connected region.
#include "machine/raster/raster.h"

#include <gtest/gtest.h>

#include <climits>
#include <queue>
#include <random>
#include <tuple>
#include <vector>

namespace {

using raster::Rect;

struct Pixel {
    long long x, y, t;
    bool operator==(const Pixel&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Pixel& p) { return os << "(" << p.x << "," << p.y << " t" << p.t << ")"; }

std::vector<Pixel> traced(long long x1, long long y1, long long x2, long long y2, const Rect& clip) {
    std::vector<Pixel> out;
    raster::trace(x1, y1, x2, y2, clip, [&](long long x, long long y, long long t) { out.push_back({x, y, t}); });
    return out;
}

// Step t of the major axis puts the minor coordinate at round(t * minor /
// major), halves away from the start; only the steps whose major coordinate
// lies in the clip are looked at, so a line billions long is checked whole.
std::vector<Pixel> closed_form(long long x1, long long y1, long long x2, long long y2, const Rect& c) {
    long long dx = x2 - x1, dy = y2 - y1;
    bool xmajor = std::llabs(dx) >= std::llabs(dy);
    __int128 major = xmajor ? std::llabs(dx) : std::llabs(dy), minor = xmajor ? std::llabs(dy) : std::llabs(dx);
    int smaj = (xmajor ? dx : dy) < 0 ? -1 : 1, smin = (xmajor ? dy : dx) < 0 ? -1 : 1;
    long long m0 = xmajor ? x1 : y1, n0 = xmajor ? y1 : x1;
    long long from = xmajor ? c.l : c.t, to = xmajor ? c.r : c.b;
    std::vector<Pixel> out;
    if (raster::empty(c)) return out;
    for (long long step = 0; step <= to - from; ++step) {
        long long m = smaj > 0 ? from + step : to - step;
        __int128 t = __int128(m - m0) * smaj;
        if (t < 0 || t > major) continue;
        long long n = n0 + smin * (long long)(major ? (2 * t * minor + major) / (2 * major) : 0);
        long long x = xmajor ? m : n, y = xmajor ? n : m;
        if (raster::inside(c, x, y)) out.push_back({x, y, (long long)t});
    }
    return out;
}

TEST(Raster, TraceGivesTheClosedFormsPixelsInOrderWithTheirSteps) {
    const Rect screen = {0, 0, 639, 479}, window = {100, 50, 140, 90}, none = {10, 10, 9, 10};
    const long long far = 1LL << 40;
    const struct {
        long long x1, y1, x2, y2;
        Rect clip;
        size_t pixels;  // how many the clip keeps
    } cases[] = {
        {0, 0, 10, 4, screen, 11},            // shallow
        {10, 4, 0, 0, screen, 11},            // the same, from the other end
        {3, 0, 0, 9, screen, 10},             // steep, leftward
        {5, 5, 5, 5, screen, 1},              // a point
        {0, 5, 639, 5, screen, 640},          // a whole row
        {-300, -200, 900, 700, screen, 606},  // both ends off the screen
        {60, 10, 200, 40, window, 0},         // passes above the window
        {90, 70, 150, 70, window, 41},        // crosses the window
        {120, 0, 120, 479, window, 41},       // down through it
        {120, 60, 130, 70, none, 0},          // an empty clip takes nothing
        {-far, 240, far, 241, screen, 640},   // from billions off: the wide product
        {-far, -far / 2, far, far / 2, screen, 640},
        {-(1LL << 31), 100, 1LL << 31, 300, screen, 640},
    };
    for (const auto& c : cases) {
        const std::vector<Pixel> got = traced(c.x1, c.y1, c.x2, c.y2, c.clip);
        EXPECT_EQ(got, closed_form(c.x1, c.y1, c.x2, c.y2, c.clip)) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
        EXPECT_EQ(got.size(), c.pixels) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
    }
}

TEST(Raster, TraceOfRandomLinesAndClipsIsTheClosedForm) {
    std::mt19937 rng(17);
    std::uniform_int_distribution<long long> coord(-700, 1400);
    for (int i = 0; i < 2000; ++i) {
        long long x1 = coord(rng), y1 = coord(rng), x2 = coord(rng), y2 = coord(rng);
        const Rect clip = raster::intersect(raster::ordered(coord(rng), coord(rng), coord(rng), coord(rng)), {0, 0, 1023, 767});
        ASSERT_EQ(traced(x1, y1, x2, y2, clip), closed_form(x1, y1, x2, y2, clip))
            << x1 << "," << y1 << " " << x2 << "," << y2 << " clip " << clip.l << "," << clip.t << " " << clip.r << "," << clip.b;
    }
}

constexpr int W = 48, H = 32;

// Reference: the 4-connected pixels around the seed that are not border,
// within the clip.
std::vector<uint8_t> region(const std::vector<uint8_t>& px, const Rect& c, int x, int y, int border) {
    std::vector<uint8_t> in(px.size());
    std::queue<std::pair<int, int>> q;
    q.push({x, y});
    in[y * W + x] = 1;
    while (!q.empty()) {
        auto [cx, cy] = q.front();
        q.pop();
        for (auto [ox, oy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
            int nx = cx + ox, ny = cy + oy;
            if (!raster::inside(c, nx, ny) || in[ny * W + nx] || px[ny * W + nx] == border) continue;
            in[ny * W + nx] = 1;
            q.push({nx, ny});
        }
    }
    return in;
}

// Random colours 0 to 2 with border 1 make a maze of small regions; each
// seed's region is painted run by run, each pixel once, never outside the
// clip, also when the paint inverts what it is given (so the region cannot
// depend on the colours painted).
TEST(Raster, FloodPaintsTheConnectedRegionWithinTheClipEachPixelOnce) {
    const Rect clips[] = {{0, 0, W - 1, H - 1}, {5, 3, 40, 20}, {0, 10, W - 1, 10}};
    std::mt19937 rng(5);
    for (const Rect& clip : clips)
        for (int round = 0; round < 20; ++round) {
            std::vector<uint8_t> px(W * H);
            for (auto& p : px) p = uint8_t(rng() % 3);
            int x = int(clip.l + rng() % (clip.r - clip.l + 1)), y = int(clip.t + rng() % (clip.b - clip.t + 1));
            if (px[y * W + x] == 1) {
                EXPECT_FALSE(raster::flood({px.data(), W, H}, clip, x, y, 1, [](int, int, int) { FAIL(); }));
                continue;
            }
            const std::vector<uint8_t> want = region(px, clip, x, y, 1);
            std::vector<uint8_t> painted(px.size());
            auto paint = [&](int l, int r, int row) {
                ASSERT_LE(l, r);
                for (int i = l; i <= r; ++i) {
                    ++painted[row * W + i];
                    px[row * W + i] ^= 0xFF;
                }
            };
            EXPECT_TRUE(raster::flood({px.data(), W, H}, clip, x, y, 1, paint));
            EXPECT_EQ(painted, want) << "seed " << x << "," << y;
        }
}

TEST(Raster, FloodFromOutsideTheClipPaintsNothing) {
    std::vector<uint8_t> px(W * H, 0);
    const Rect clip = {10, 10, 20, 20};
    for (auto [x, y] : {std::pair{9, 15}, {21, 15}, {15, 9}, {15, 21}})
        EXPECT_FALSE(raster::flood({px.data(), W, H}, clip, x, y, 1, [](int, int, int) { FAIL(); })) << x << "," << y;
}

}  // namespace
