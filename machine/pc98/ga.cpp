// The GA library over the GA-1024 board (board.cpp). Every write goes
// through the clip region, which never reaches past the board, so no
// coordinates can write outside the picture; loops run only over what the
// clip region lets through, so a shape far off the board costs no more than
// its visible part.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "machine/dos/dos.h"
#include "machine/pc98/ga.h"
#include "machine/pc98/pc98.h"
#include "machine/raster/raster.h"

using namespace pc98;

namespace {

using raster::empty;
using raster::inside;
using raster::intersect;
using raster::ordered;
using raster::Rect;

Rect clip() {
    const Board& brd = board();
    if (!brd.clip_on) return {0, 0, WIDTH - 1, HEIGHT - 1};
    return {brd.clip.left, brd.clip.top, brd.clip.right, brd.clip.bottom};
}

uint8_t* active() { return active_pixels; }

void changed() { ++board().generation; }

// Colour -1 inverts; any other value is taken as an index.
void put(long long x, long long y, int c) {
    uint8_t& p = active()[y * WIDTH + x];
    p = c == -1 ? uint8_t(p ^ 0xFF) : uint8_t(c);
}

bool pattern_bit(uint16_t pattern, long long t) { return pattern >> ((t & 15) ^ 7) & 1; }

// Corners in either order, clamped to the board: a rectangle wholly off it
// comes out empty.
GAclipRgn board_rect(long long l, long long t, long long r, long long b) {
    if (l > r) std::swap(l, r);
    if (t > b) std::swap(t, b);
    return {int16_t(std::clamp<long long>(l, 0, WIDTH)), int16_t(std::clamp<long long>(t, 0, HEIGHT)),
            int16_t(std::clamp<long long>(r, -1, WIDTH - 1)), int16_t(std::clamp<long long>(b, -1, HEIGHT - 1))};
}

// A horizontal or vertical run of a box's outline, pattern step k0 at (x, y).
void run(long long x, long long y, long long len, int dx, int dy, long long k0, int c, uint16_t pattern,
         const Rect& cl) {
    if (len <= 0) return;
    raster::trace(x, y, x + dx * (len - 1), y + dy * (len - 1), cl, [&](long long px, long long py, long long t) {
        if (pattern_bit(pattern, k0 + t)) put(px, py, c);
    });
}

void fill(const Rect& r, int c) {
    Rect f = intersect(r, clip());
    if (empty(f)) return;
    for (long long y = f.t; y <= f.b; ++y) {
        uint8_t* row = active() + y * WIDTH;
        if (c == -1)
            for (long long x = f.l; x <= f.r; ++x) row[x] ^= 0xFF;
        else
            std::memset(row + f.l, uint8_t(c), size_t(f.r - f.l + 1));
    }
}

long long floor_div(__int128 a, __int128 b) {
    if (b < 0) a = -a, b = -b;
    __int128 q = a / b;
    if (a % b != 0 && a < 0) --q;
    return (long long)q;
}

long long ceil_div(__int128 a, __int128 b) { return -floor_div(-a, b); }

}  // namespace

// ---- board and modes ------------------------------------------------------------

int GAinit(int mode) {
    Board& brd = board();
    if (mode != 0) return 1;
    // The library asks the board and then its resident driver who they are.
    if (!ga_board_present() || std::strcmp(ga_driver_name(), "$GA-1024") != 0) return 1;
    if (dos::Host* h = dos::host(); h && !h->graphics_on()) return 1;
    reset_board();
    for (int i = 0; i < 256; ++i) brd.palette[i][0] = brd.palette[i][1] = brd.palette[i][2] = uint8_t(i);
    brd.on = true;
    dos::set_graphics(true);
    return 0;
}

int GAterm(int mode) {
    Board& brd = board();
    (void)mode;
    if (!brd.on) return 0;
    brd.on = false;
    brd.crt = false;
    brd.cursor_shown = false;
    brd.fep = false;
    changed();
    dos::set_graphics(false);
    if (dos::Host* h = dos::host()) h->graphics_off();
    return 0;
}

int GAcrtSel(int n) {
    board().crt = board().on && n == 1;
    changed();
    return 0;
}

int GAgetVideoConfig(GAvideoConfig* cfg) {
    if (cfg) *cfg = {WIDTH, HEIGHT, WIDTH, 256};
    return 0;
}

void GAclrScreen() {
    std::memset(active(), 0, WIDTH * HEIGHT);
    changed();
}

void GAsetPalette(const uint8_t rgb[3], int n) {
    if (!rgb || n < 0 || n > 255) return;
    std::memcpy(board().palette[n], rgb, 3);
    changed();
}

void GAgetPalette(uint8_t rgb[3], int n) {
    if (!rgb || n < 0 || n > 255) return;
    std::memcpy(rgb, board().palette[n], 3);
}

// ---- pixels, lines, outlines ---------------------------------------------------------

void GAsetPixel(int x, int y, int c) {
    if (!inside(clip(), x, y)) return;
    put(x, y, c);
    changed();
}

void GAline(int x1, int y1, int x2, int y2, int c, uint16_t pattern) {
    raster::trace(x1, y1, x2, y2, clip(), [c, pattern](long long x, long long y, long long t) {
        if (pattern_bit(pattern, t)) put(x, y, c);
    });
    changed();
}

void GAropLine(int x1, int y1, int x2, int y2, int c, uint16_t pattern, int a, int b, int rop) {
    (void)a;
    (void)b;
    uint8_t s = uint8_t(c == -1 ? 0xFF : c);
    raster::trace(x1, y1, x2, y2, clip(), [s, rop, pattern](long long x, long long y, long long t) {
        if (!pattern_bit(pattern, t)) return;
        uint8_t& d = active()[y * WIDTH + x];
        uint8_t v = 0;
        if (rop & 8) v |= s & d;
        if (rop & 4) v |= s & ~d;
        if (rop & 2) v |= ~s & d;
        if (rop & 1) v |= ~s & ~d;
        d = v;
    });
    changed();
}

// The midpoint circle (start at (r, 0), step dy, step dx in when the error
// is not negative), every pixel once, so that colour -1 inverts each exactly
// once; the pattern advances one bit with each step dy. Its dx for a given dy
// is the least d with d * (d + 1) + dy * dy >= r * r, so only the steps whose
// pixels can meet the clip region are visited.
namespace {

long long circle_dx(long long r, long long dy) {
    __int128 rr = __int128(r) * r, yy = __int128(dy) * dy;
    long long d = (long long)std::sqrt((long double)(rr - yy > 0 ? rr - yy : 0));
    while (d > 0 && __int128(d - 1) * d + yy >= rr) --d;
    while (__int128(d) * (d + 1) + yy < rr) ++d;
    return d;
}

}  // namespace

void GAcircle(int x, int y, int r, int c, uint16_t pattern) {
    Rect cl = clip();
    if (r < 0 || empty(cl)) return;
    // Every pixel has dy as its distance from the centre along x or along y.
    std::pair<long long, long long> spans[4] = {
        {cl.l - x, cl.r - x}, {x - cl.r, x - cl.l}, {cl.t - y, cl.b - y}, {y - cl.b, y - cl.t}};
    for (auto& s : spans) s = {std::max(s.first, 0LL), std::min(s.second, (long long)r)};
    std::sort(std::begin(spans), std::end(spans));
    long long next = 0;  // the first dy not visited yet
    for (const auto& s : spans) {
        for (long long dy = std::max(s.first, next); dy <= s.second; ++dy) {
            long long dx = circle_dx(r, dy);
            if (dy > dx) break;
            if (!pattern_bit(pattern, dy)) continue;
            const long long pts[8][2] = {{dx, dy},   {dy, dx},   {-dy, dx}, {-dx, dy},
                                         {-dx, -dy}, {-dy, -dx}, {dy, -dx}, {dx, -dy}};
            for (int i = 0; i < 8; ++i) {
                bool seen = false;
                for (int j = 0; j < i; ++j) seen |= pts[j][0] == pts[i][0] && pts[j][1] == pts[i][1];
                long long px = x + pts[i][0], py = y + pts[i][1];
                if (!seen && inside(cl, px, py)) put(px, py, c);
            }
        }
        next = std::max(next, s.second + 1);
    }
    changed();
}

// The outline clockwise from the top left, each pixel once, the pattern
// running on round the corners.
void GAbox(int x1, int y1, int x2, int y2, int c, uint16_t pattern) {
    Rect b = ordered(x1, y1, x2, y2);
    Rect cl = clip();
    long long w = b.r - b.l + 1, h = b.b - b.t + 1;
    run(b.l, b.t, w, 1, 0, 0, c, pattern, cl);
    run(b.r, b.t + 1, h - 1, 0, 1, w, c, pattern, cl);
    if (h > 1) run(b.r - 1, b.b, w - 1, -1, 0, w + h - 1, c, pattern, cl);
    if (w > 1) run(b.l, b.b - 1, h - 2, 0, -1, 2 * w + h - 2, c, pattern, cl);
    changed();
}

// ---- fills -----------------------------------------------------------------------------

void GAboxFill(int x1, int y1, int x2, int y2, int c) {
    fill(ordered(x1, y1, x2, y2), c);
    changed();
}

void GAsetTile(const uint8_t tile[64]) {
    if (tile) std::memcpy(board().tile, tile, 64);
}

void GAtiledBox(int x1, int y1, int x2, int y2) {
    Rect f = intersect(ordered(x1, y1, x2, y2), clip());
    if (empty(f)) return;
    const uint8_t* tile = board().tile;
    uint8_t colour[8][8];
    for (int r = 0; r < 8; ++r)
        for (int b = 0; b < 8; ++b) {
            uint8_t v = 0;
            for (int i = 0; i < 8; ++i)
                if (tile[i * 8 + r] & (0x80 >> b)) v |= uint8_t(1 << i);
            colour[r][b] = v;
        }
    for (long long y = f.t; y <= f.b; ++y) {
        uint8_t* row = active() + y * WIDTH;
        for (long long x = f.l; x <= f.r; ++x) row[x] = colour[y & 7][x & 7];
    }
    changed();
}

// Each row from the leftmost to the rightmost pixel that is inside the
// triangle or on one of its edges as GAline draws them, so a thin triangle has
// no gaps and every pixel is written once.
void GAtriangleFill(int x1, int y1, int x2, int y2, int x3, int y3, int c) {
    Rect cl = clip();
    const long long px[3] = {x1, x2, x3}, py[3] = {y1, y2, y3};
    long long top = std::max(cl.t, std::min({py[0], py[1], py[2]}));
    long long bottom = std::min(cl.b, std::max({py[0], py[1], py[2]}));
    if (empty(cl) || top > bottom) return;
    // Kept between calls: a sector is hundreds of triangles.
    static long long lo[HEIGHT], hi[HEIGHT];
    std::fill(lo, lo + (bottom - top + 1), LLONG_MAX);
    std::fill(hi, hi + (bottom - top + 1), LLONG_MIN);
    for (int e = 0; e < 3; ++e) {
        long long xa = px[e], ya = py[e], xb = px[(e + 1) % 3], yb = py[(e + 1) % 3];
        Rect rows = {cl.l, top, cl.r, bottom};
        raster::trace(xa, ya, xb, yb, rows, [&](long long x, long long y, long long) {
            size_t i = size_t(y - top);
            lo[i] = std::min(lo[i], x);
            hi[i] = std::max(hi[i], x);
        });
        if (ya == yb) continue;
        if (ya > yb) std::swap(xa, xb), std::swap(ya, yb);
        for (long long y = std::max(ya, top); y <= std::min(yb, bottom); ++y) {
            __int128 num = __int128(xa) * (yb - ya) + __int128(y - ya) * (xb - xa);
            size_t i = size_t(y - top);
            lo[i] = std::min(lo[i], ceil_div(num, yb - ya));
            hi[i] = std::max(hi[i], floor_div(num, yb - ya));
        }
    }
    for (long long y = top; y <= bottom; ++y) {
        size_t i = size_t(y - top);
        if (lo[i] > hi[i]) continue;
        long long l = std::max(lo[i], cl.l), r = std::min(hi[i], cl.r);
        for (long long x = l; x <= r; ++x) put(x, y, c);
    }
    changed();
}

void GApaint(int x, int y, int border, int c) {
    auto paint = [c](int l, int r, int row) {
        for (int i = l; i <= r; ++i) put(i, row, c);
    };
    if (raster::flood({active(), WIDTH, HEIGHT}, clip(), x, y, border, paint)) changed();
}

// ---- images ------------------------------------------------------------------------------

uint32_t GAsaveImage(int x1, int y1, int x2, int y2, int mode, void* buf) {
    (void)mode;
    Rect b = ordered(x1, y1, x2, y2);
    unsigned long long w = (unsigned long long)(b.r - b.l + 1), h = (unsigned long long)(b.b - b.t + 1);
    // A rectangle whose size does not fit 32 bits is not stored: no buffer
    // sized by this answer could hold it.
    if (w * h > 0xFFFFFFFFull) return 0;
    if (buf) {
        uint8_t* out = static_cast<uint8_t*>(buf);
        std::memset(out, 0, size_t(w * h));
        Rect on = intersect(b, {0, 0, WIDTH - 1, HEIGHT - 1});
        if (!empty(on))
            for (long long y = on.t; y <= on.b; ++y)
                std::memcpy(out + (y - b.t) * w + (on.l - b.l), active() + y * WIDTH + on.l, size_t(on.r - on.l + 1));
    }
    return uint32_t(w * h);
}

void GArestoreImage(int x1, int y1, int x2, int y2, int mode, const void* buf) {
    (void)mode;
    if (!buf) return;
    Rect b = ordered(x1, y1, x2, y2);
    unsigned long long w = (unsigned long long)(b.r - b.l + 1), h = (unsigned long long)(b.b - b.t + 1);
    if (w * h > 0xFFFFFFFFull) return;
    const uint8_t* in = static_cast<const uint8_t*>(buf);
    Rect f = intersect(b, clip());
    if (empty(f)) return;
    for (long long y = f.t; y <= f.b; ++y)
        std::memcpy(active() + y * WIDTH + f.l, in + (y - b.t) * w + (f.l - b.l), size_t(f.r - f.l + 1));
    changed();
}

// The source is taken whole before anything is written, so overlapping
// copies come out right; source pixels off the board leave their
// destination as it was.
void GAcopyImage(int x1, int y1, int x2, int y2, int dx, int dy) {
    Rect src = intersect(ordered(x1, y1, x2, y2), {0, 0, WIDTH - 1, HEIGHT - 1});
    if (empty(src)) return;
    long long ox = (long long)dx - std::min(x1, x2), oy = (long long)dy - std::min(y1, y2);
    Rect dst = intersect({src.l + ox, src.t + oy, src.r + ox, src.b + oy}, clip());
    if (empty(dst)) return;
    long long w = dst.r - dst.l + 1;
    std::vector<uint8_t> tmp(size_t(w * (dst.b - dst.t + 1)));
    for (long long y = dst.t; y <= dst.b; ++y)
        std::memcpy(&tmp[size_t((y - dst.t) * w)], active() + (y - oy) * WIDTH + (dst.l - ox), size_t(w));
    for (long long y = dst.t; y <= dst.b; ++y)
        std::memcpy(active() + y * WIDTH + dst.l, &tmp[size_t((y - dst.t) * w)], size_t(w));
    changed();
}

// ---- clipping -----------------------------------------------------------------------------

void GAclipControl(int left, int top, int right, int bottom, int on, int mode) {
    (void)mode;
    board().clip = left == -1 ? GAclipRgn{0, 0, WIDTH - 1, HEIGHT - 1} : board_rect(left, top, right, bottom);
    board().clip_on = on != 0;
}

void GAsetClipRgn(const GAclipRgn* r) {
    if (!r) return;
    board().clip = board_rect(r->left, r->top, r->right, r->bottom);
    board().clip_on = true;
}

void GAgetClipRgn(GAclipRgn* r) {
    if (r) *r = board().clip;
}

// ---- text ----------------------------------------------------------------------------------

void GAputStr(int x, int y, const char* s, int fg, int bg, int mode) {
    (void)mode;
    if (!s) return;
    Rect cl = clip();
    if (empty(cl)) return;
    for (long long cx = x; *s && cx <= cl.r; ++s, cx += 8) {
        if (cx + 7 < cl.l) continue;
        const uint8_t* g = glyph(uint8_t(*s));
        for (int r = 0; r < 16; ++r) {
            long long py = (long long)y + r;
            if (py < cl.t || py > cl.b) continue;
            for (int c = 0; c < 8; ++c) {
                long long px = cx + c;
                if (px < cl.l || px > cl.r) continue;
                if (g[r] & (0x80 >> c))
                    put(px, py, fg);
                else if (bg != -1)
                    put(px, py, bg);
            }
        }
    }
    changed();
}

// ---- drawing registers -----------------------------------------------------------------------

// The block: "GR", clip switch, active plane, the clip region as four
// little-endian 16-bit values, then the 64 bytes of the tile.
namespace {
constexpr uint8_t REG_MAGIC[2] = {'G', 'R'};
}

void GAsaveHwRegister(GAhwRegister* area) {
    Board& brd = board();
    if (!area) return;
    std::memset(area->data, 0, sizeof area->data);
    std::memcpy(area->data, REG_MAGIC, 2);
    area->data[2] = brd.clip_on ? 1 : 0;
    area->data[3] = uint8_t(brd.active);
    const int16_t v[4] = {brd.clip.left, brd.clip.top, brd.clip.right, brd.clip.bottom};
    for (int i = 0; i < 4; ++i) {
        area->data[4 + 2 * i] = uint8_t(v[i] & 0xFF);
        area->data[5 + 2 * i] = uint8_t(uint16_t(v[i]) >> 8);
    }
    std::memcpy(area->data + 12, brd.tile, 64);
}

void GArestoreHwRegister(const GAhwRegister* area) {
    Board& brd = board();
    if (!area || std::memcmp(area->data, REG_MAGIC, 2) != 0) return;
    int16_t v[4];
    for (int i = 0; i < 4; ++i) v[i] = int16_t(area->data[4 + 2 * i] | area->data[5 + 2 * i] << 8);
    // Held to the board: a damaged block cannot open the clip region beyond
    // it (an empty region stays empty).
    brd.clip = {int16_t(std::clamp<int>(v[0], 0, WIDTH)), int16_t(std::clamp<int>(v[1], 0, HEIGHT)),
                int16_t(std::clamp<int>(v[2], -1, WIDTH - 1)), int16_t(std::clamp<int>(v[3], -1, HEIGHT - 1))};
    brd.clip_on = area->data[2] != 0;
    GAsetActivePlane(area->data[3]);
    std::memcpy(brd.tile, area->data + 12, 64);
}

// ---- the input-method line, planes, cursor -------------------------------------------------------

void GAfepSet(int y, const uint8_t colours[8]) {
    Board& brd = board();
    brd.fep = true;
    brd.fep_y = y;
    if (colours)
        std::memcpy(brd.fep_colours, colours, 8);
    else
        std::memset(brd.fep_colours, 0, 8);
    changed();
}

void GAfepReset() {
    board().fep = false;
    changed();
}

void GAsetVisualPlane(int p) {
    if (p < 0 || p >= PLANES) return;
    board().visual = p;
    changed();
}

int GAgetVisualPlane() { return board().visual; }

void GAsetActivePlane(int p) {
    if (p < 0 || p >= PLANES) return;
    board().active = p;
    active_pixels = plane(p);
}

int GAgetActivePlane() { return board().active; }

void GAsetCursor(const uint8_t m1[128], const uint8_t m2[128]) {
    if (!m1 || !m2) return;
    std::memcpy(board().cursor_and, m1, 128);
    std::memcpy(board().cursor_xor, m2, 128);
    changed();
}

void GAdrawCursor(int x, int y) {
    Board& brd = board();
    brd.cursor_shown = true;
    brd.cursor_x = x;
    brd.cursor_y = y;
    changed();
}

void GAeraseCursor() {
    board().cursor_shown = false;
    changed();
}
