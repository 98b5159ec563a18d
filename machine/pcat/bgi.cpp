// The BGI graphics library with its VGA driver, drawing into the machine's
// picture. Everything clips against the screen: a pixel off the screen is
// skipped, never written or read.
#include "machine/pcat/graphics.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "machine/dos/dos.h"
#include "machine/pcat/pcat.h"
#include "machine/raster/raster.h"

namespace {

using pcat::HEIGHT;
using pcat::WIDTH;

const raster::Rect SCREEN = {0, 0, WIDTH - 1, HEIGHT - 1};

struct State {
    int result = grOk;
    int color = 15;
    int bkcolor = 0;
    int linestyle = SOLID_LINE;
    unsigned upattern = 0xFFFF;
    uint16_t pattern = 0xFFFF;  // what line draws with
    int thickness = NORM_WIDTH;
    int fillpattern = SOLID_FILL;
    int fillcolor = 15;
    int writemode = 0;
    int cx = 0, cy = 0;
    int hjustify = 0, vjustify = 2;
};

State st;

pcat::Picture& pic() { return pcat::picture(); }

// The fixed patterns of styles 1 to 3 as the VGA driver has them; an unknown
// style draws solid.
uint16_t style_pattern(int style, unsigned upattern) {
    switch (style) {
    case DOTTED_LINE: return 0xCCCC;
    case CENTER_LINE: return 0xF878;
    case DASHED_LINE: return 0xF8F8;
    case USERBIT_LINE: return uint16_t(upattern);
    default: return 0xFFFF;
    }
}

// The background is always index 0: on the VGA setbkcolor reloads the DAC
// entry of index 0 instead of repainting.
int fill_color() { return st.fillpattern == EMPTY_FILL ? 0 : st.fillcolor & 15; }

void plot(int x, int y, int c, bool xor_mode) {
    pcat::Picture& p = pic();
    if (!pcat::Picture::inside(x, y)) return;
    p.set(x, y, uint8_t(xor_mode ? p.get(x, y) ^ c : c));
}

// One thin line, through the pattern; the pattern counts from (x1, y1).
void thin_line(long long x1, long long y1, long long x2, long long y2, int c, bool xor_mode) {
    pcat::Picture& p = pic();
    bool drawn = false;
    raster::trace(x1, y1, x2, y2, SCREEN, [&](long long x, long long y, long long t) {
        if (!(st.pattern >> (t & 15) & 1)) return;
        uint8_t& px = p.px[y * WIDTH + x];
        px = uint8_t((xor_mode ? px ^ c : c) & 15);
        drawn = true;
    });
    if (drawn) p.touch();
}

void draw_line(long long x1, long long y1, long long x2, long long y2) {
    int c = st.color & 15;
    bool xor_mode = st.writemode != 0;
    if (st.thickness != THICK_WIDTH) {
        thin_line(x1, y1, x2, y2, c, xor_mode);
    } else {
        // Nine shifted copies, exactly as the PC-9801 adapter draws a thick
        // line, so a stroke leaves the same ink on both machines.
        for (int oy = -1; oy <= 1; ++oy)
            for (int ox = -1; ox <= 1; ++ox) thin_line(x1 + ox, y1 + oy, x2 + ox, y2 + oy, c, xor_mode);
    }
}

void fill_rect(long long l, long long t, long long r, long long b, int c) {
    raster::Rect f = raster::intersect(raster::ordered(l, t, r, b), SCREEN);
    if (raster::empty(f)) return;
    pcat::Picture& p = pic();
    for (long long y = f.t; y <= f.b; ++y) std::memset(&p.px[y * WIDTH + f.l], c & 15, size_t(f.r - f.l + 1));
    p.touch();
}

// ---- images ------------------------------------------------------------------

// Corners in either order; false for an image larger than a 16-bit size.
bool image_box(int left, int top, int right, int bottom, long long* w, long long* h, long long* bytes) {
    *w = std::llabs((long long)right - left) + 1;
    *h = std::llabs((long long)bottom - top) + 1;
    *bytes = 4 + 4 * ((*w + 7) / 8) * *h;
    return *bytes < 0xFFFF;
}

void put16(uint8_t* at, uint16_t v) { std::memcpy(at, &v, 2); }
uint16_t get16(const uint8_t* at) {
    uint16_t v;
    std::memcpy(&v, at, 2);
    return v;
}

// The pixels of a w by h image at (l, t) that lie on the screen: f(x, y, i, j)
// for the one at column i, row j of the image.
template <class F>
void on_screen(long long l, long long t, long long w, long long h, F f) {
    raster::Rect s = raster::intersect({l, t, l + w - 1, t + h - 1}, SCREEN);
    for (long long y = s.t; y <= s.b; ++y)
        for (long long x = s.l; x <= s.r; ++x) f(x, y, x - l, y - t);
}

uint8_t combine(uint8_t screen, uint8_t image, int op) {
    switch (op) {
    case XOR_PUT: return screen ^ image;
    case OR_PUT: return screen | image;
    case AND_PUT: return screen & image;
    case NOT_PUT: return ~image & 15;
    default: return image;
    }
}

}  // namespace

// ---- set-up ------------------------------------------------------------------

void initgraph(int* graphdriver, int* graphmode, const char* pathtodriver) {
    (void)pathtodriver;
    int driver = graphdriver ? *graphdriver : DETECT;
    if (driver != DETECT && driver != VGA) {
        st.result = grInvalidDriver;
    } else if (dos::Host* h = dos::host(); h && !h->graphics_on()) {
        st.result = grNotDetected;
    } else {
        st = State{};
        pcat::Picture& p = pic();
        std::memset(p.px, 0, sizeof p.px);
        p.touch();
        p.graphics = true;
        dos::set_graphics(true);
        if (graphdriver) *graphdriver = VGA;
        if (graphmode) *graphmode = VGAHI;
        return;
    }
    // As the library does, the driver variable reports the failure.
    if (graphdriver) *graphdriver = st.result;
}

int graphresult() {
    int r = st.result;
    st.result = grOk;
    return r;
}

const char* grapherrormsg(int errorcode) {
    switch (errorcode) {
    case grOk: return "graphics ready";
    case grNoInitGraph: return "graphics not started";
    case grNotDetected: return "no display for graphics";
    case grFileNotFound: return "graphics driver missing";
    case grInvalidDriver: return "graphics driver unknown";
    case grNoLoadMem: return "no memory for graphics";
    default: return "Graphics error";
    }
}

void closegraph() {
    if (dos::Host* h = dos::host()) h->graphics_off();
    pic().graphics = false;
    dos::set_graphics(false);
}

void cleardevice() {
    pcat::Picture& p = pic();
    std::memset(p.px, 0, sizeof p.px);
    p.touch();
    st.cx = st.cy = 0;
}

int getmaxx() { return WIDTH - 1; }
int getmaxy() { return HEIGHT - 1; }

// ---- colours and styles ------------------------------------------------------

void setcolor(int color) { st.color = color; }
int getcolor() { return st.color; }
void setbkcolor(int color) { st.bkcolor = color; }
int getbkcolor() { return st.bkcolor; }

void setlinestyle(int linestyle, unsigned upattern, int thickness) {
    st.linestyle = linestyle;
    st.upattern = upattern;
    st.pattern = style_pattern(linestyle, upattern);
    st.thickness = thickness;
}

void getlinesettings(linesettingstype* ls) {
    if (!ls) return;
    ls->linestyle = st.linestyle;
    ls->upattern = st.upattern;
    ls->thickness = st.thickness;
}

void setwritemode(int mode) { st.writemode = mode; }

void setfillstyle(int pattern, int color) {
    st.fillpattern = pattern;
    st.fillcolor = color;
}

void getfillsettings(fillsettingstype* fs) {
    if (!fs) return;
    fs->pattern = st.fillpattern;
    fs->color = st.fillcolor;
}

void settextjustify(int horiz, int vert) {
    st.hjustify = horiz;
    st.vjustify = vert;
}

// ---- drawing -----------------------------------------------------------------

void putpixel(int x, int y, int color) {
    if (!pcat::Picture::inside(x, y)) return;
    pic().set(x, y, uint8_t(color & 15));
}

void line(int x1, int y1, int x2, int y2) { draw_line(x1, y1, x2, y2); }

void moveto(int x, int y) {
    st.cx = x;
    st.cy = y;
}

void lineto(int x, int y) {
    draw_line(st.cx, st.cy, x, y);
    moveto(x, y);
}

int getx() { return st.cx; }
int gety() { return st.cy; }

void rectangle(int left, int top, int right, int bottom) {
    draw_line(left, top, right, top);
    draw_line(right, top, right, bottom);
    draw_line(right, bottom, left, bottom);
    draw_line(left, bottom, left, top);
}

void bar(int left, int top, int right, int bottom) { fill_rect(left, top, right, bottom, fill_color()); }

void circle(int x, int y, int radius) {
    if (radius < 0) return;
    int c = st.color & 15;
    long long cx = x, cy = y;
    long long dx = radius, dy = 0, err = 1 - dx;
    while (dy <= dx) {
        const long long pts[8][2] = {{dx, dy}, {dy, dx}, {-dy, dx}, {-dx, dy},
                                     {-dx, -dy}, {-dy, -dx}, {dy, -dx}, {dx, -dy}};
        for (const auto& pt : pts) {
            long long px = cx + pt[0], py = cy + pt[1];
            if (px >= 0 && px < WIDTH && py >= 0 && py < HEIGHT) plot(int(px), int(py), c, false);
        }
        ++dy;
        if (err < 0) {
            err += 2 * dy + 1;
        } else {
            --dx;
            err += 2 * (dy - dx) + 1;
        }
    }
}

// Every angle gives the whole disc (the system asks only for 0 to 360): every
// pixel within the radius of the centre, dx*dx + dy*dy <= r*r. The rubber's
// dot of radius 3 is then the 29 pixels that the PC-9801's sector fills, so a
// drawing rubbed on one machine is the same drawing on the other.
void pieslice(int x, int y, int stangle, int endangle, int radius) {
    (void)stangle;
    (void)endangle;
    if (radius < 0) return;
    pcat::Picture& p = pic();
    int c = fill_color();
    long long r = radius, lim = r * r;
    long long dy0 = std::max(-r, -(long long)y), dy1 = std::min(r, HEIGHT - 1LL - y);
    for (long long dy = dy0; dy <= dy1; ++dy) {
        long long py = y + dy;
        long long span = (long long)std::sqrt(double(lim - dy * dy));
        while (span * span + dy * dy > lim) --span;
        while ((span + 1) * (span + 1) + dy * dy <= lim) ++span;
        long long x0 = std::max(x - span, 0LL), x1 = std::min(x + span, WIDTH - 1LL);
        if (x0 <= x1) std::memset(&p.px[py * WIDTH + x0], c, size_t(x1 - x0 + 1));
    }
    p.touch();
}

void floodfill(int x, int y, int border) {
    pcat::Picture& p = pic();
    uint8_t c = uint8_t(fill_color());
    auto paint = [&](int l, int r, int row) { std::memset(&p.px[row * WIDTH + l], c, size_t(r - l + 1)); };
    if (raster::flood({p.px, WIDTH, HEIGHT}, SCREEN, x, y, border, paint)) p.touch();
}

// ---- images ------------------------------------------------------------------

unsigned imagesize(int left, int top, int right, int bottom) {
    long long w, h, bytes;
    return image_box(left, top, right, bottom, &w, &h, &bytes) ? unsigned(bytes) : 0xFFFFu;
}

// The VGA driver's planar layout: width - 1 and height - 1, then each row as
// four bit planes (plane 0 first), leftmost pixel in the top bit. A block too
// large for imagesize is not stored at all: the caller's buffer was sized by
// imagesize's 65535 and could not hold it.
void getimage(int left, int top, int right, int bottom, void* bitmap) {
    long long w, h, bytes;
    if (!bitmap || !image_box(left, top, right, bottom, &w, &h, &bytes)) return;
    int l = std::min(left, right), t = std::min(top, bottom);
    uint8_t* out = static_cast<uint8_t*>(bitmap);
    put16(out, uint16_t(w - 1));
    put16(out + 2, uint16_t(h - 1));
    long long rowbytes = (w + 7) / 8;
    std::memset(out + 4, 0, size_t(bytes - 4));
    on_screen(l, t, w, h, [&](long long x, long long y, long long i, long long j) {
        uint8_t* row = out + 4 + j * 4 * rowbytes;
        uint8_t c = pic().get(int(x), int(y));
        uint8_t bit = uint8_t(0x80 >> (i & 7));
        for (int plane = 0; plane < 4; ++plane)
            if (c >> plane & 1) row[plane * rowbytes + i / 8] |= bit;
    });
}

void putimage(int left, int top, const void* bitmap, int op) {
    if (!bitmap) return;
    const uint8_t* in = static_cast<const uint8_t*>(bitmap);
    long long w = get16(in) + 1LL, h = get16(in + 2) + 1LL;
    long long rowbytes = (w + 7) / 8;
    pcat::Picture& p = pic();
    on_screen(left, top, w, h, [&](long long x, long long y, long long i, long long j) {
        const uint8_t* row = in + 4 + j * 4 * rowbytes;
        uint8_t bit = uint8_t(0x80 >> (i & 7)), c = 0;
        for (int plane = 0; plane < 4; ++plane)
            if (row[plane * rowbytes + i / 8] & bit) c |= uint8_t(1 << plane);
        uint8_t& px = p.px[y * WIDTH + x];
        px = combine(px, c, op);
    });
    p.touch();
}
