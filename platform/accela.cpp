// ACCELA: the BGI graphics interface over the GA library of the GA-1024
// board. It keeps the state the BGI implies (colours, line and fill settings,
// write mode, viewport, current position, justification, palette) and maps
// each operation onto one GA call or a few. The console it draws on the
// board's screen is in accela_console.cpp.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "graphics.h"
#include "machine/dos/dos.h"
#include "machine/pc98/ga.h"
#include "machine/pc98/ports.h"

// From accela_console.cpp: the INT 29h entry.
void ConsoleVector(dos::REGS& r, dos::SREGS& s);

namespace {

// Colours the palette entries are loaded from, by PC colour number.
const uint8_t DEFAULT_RGB[16][3] = {
    {0, 0, 0},       {0, 0, 191},     {0, 191, 0},     {0, 191, 191},
    {191, 0, 0},     {191, 0, 191},   {191, 191, 0},   {191, 191, 191},
    {127, 127, 127}, {127, 127, 255}, {127, 255, 127}, {127, 255, 255},
    {255, 127, 127}, {255, 127, 255}, {255, 255, 127}, {255, 255, 255},
};

// Fill patterns by style, one byte a row; style 12 is the user's.
const uint8_t FILL_PATTERNS[12][8] = {
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
    {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
    {0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF},
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},
    {0x83, 0x07, 0x0E, 0x1C, 0x38, 0x70, 0xE0, 0xC1},
    {0xC1, 0xE0, 0x70, 0x38, 0x1C, 0x0E, 0x07, 0x83},
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},
    {0x88, 0x88, 0x88, 0xFF, 0x88, 0x88, 0x88, 0xFF},
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},
    {0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33},
    {0x80, 0x00, 0x08, 0x00, 0x80, 0x00, 0x08, 0x00},
    {0x88, 0x00, 0x22, 0x00, 0x88, 0x00, 0x88, 0x00},
};

// Line patterns of styles 0 to 3, already in the GA library's order.
const uint16_t LINE_PATTERNS[4] = {0xFFFF, 0xAAAA, 0xE427, 0xE7E7};

// The input-method line's eight text colours.
const uint8_t FEP_COLOURS[8] = {0, 9, 12, 13, 10, 11, 14, 15};

// Sine times 10000 for 0 to 90 degrees, one entry a degree, so all arc arithmetic stays in
// integers. SinDeg folds the other three quadrants onto it.
const int16_t SIN_TABLE[91] = {
    0,    174,  348,  523,  697,  871,  1045, 1218, 1391, 1564, 1736, 1908, 2079, 2249,
    2419, 2588, 2756, 2923, 3090, 3255, 3420, 3583, 3746, 3907, 4067, 4226, 4383, 4539,
    4694, 4848, 4999, 5150, 5299, 5446, 5591, 5735, 5877, 6018, 6156, 6293, 6427, 6560,
    6691, 6819, 6946, 7071, 7193, 7313, 7431, 7547, 7660, 7771, 7880, 7986, 8090, 8191,
    8290, 8386, 8480, 8571, 8660, 8746, 8829, 8910, 8987, 9063, 9135, 9205, 9271, 9335,
    9396, 9455, 9510, 9563, 9612, 9659, 9702, 9743, 9781, 9816, 9848, 9876, 9902, 9925,
    9945, 9961, 9975, 9986, 9993, 9998, 10000,
};

// Compared whole in sector, to notice a one-degree step that rounds to the same pixel.
struct Point {
    int x, y;
    bool operator==(const Point&) const = default;
};

// All that the interface remembers between calls. Positions in it are absolute screen pixels, so
// getters subtract the viewport corner again. `result` starts as an error and becomes grOk only
// once setgraphmode succeeds.
struct State {
    int on = 0;
    int mode = 3;
    int result = grError;
    int color = 15;
    int bkcolor = 0;
    int linestyle = SOLID_LINE;
    uint16_t pattern = 0xFFFF;   // the GA library's order
    unsigned upattern = 0xFFFF;  // as the caller gave it
    int thickness = NORM_WIDTH;
    int fillstyle = EMPTY_FILL;
    int fillcolor = 15;
    uint8_t userfill[8] = {};
    uint8_t tile[64] = {};
    int writemode = 0;
    // vr and vb are the right and bottom edges on the screen, not a width and height. vclip only
    // remembers what the caller asked for.
    int vr = 0, vb = 0, vclip = 0;  // the corner is ACCELA_corner, read by getpixel in place
    int cpx = 0, cpy = 0;  // absolute screen pixels
    int hjust = 0, vjust = 0;
    Point arc_centre{}, arc_start{}, arc_end{};
    palettetype palette{16, {}};
    GAvideoConfig cfg{};
    dos::Vector saved29 = nullptr;
};

State st;

// Sums of coordinates, held to what an int holds: the system's coordinates
// are 16-bit and never come near, but a far-off coordinate must stay far off
// rather than overflow.
int sat(long long v) { return int(std::clamp<long long>(v, INT_MIN, INT_MAX)); }
// Viewport to screen. The parameter is long long so that a caller's sum reaches sat whole: with
// the corner at 100, INT_MAX stays INT_MAX instead of wrapping below zero.
int ax(long long x) { return sat(ACCELA_corner.x + x); }
int ay(long long y) { return sat(ACCELA_corner.y + y); }

// Mirrors one byte: 0x01 becomes 0x80, 0xE4 becomes 0x27.
uint8_t reverse_bits(uint8_t b) {
    uint8_t r = 0;
    for (int i = 0; i < 8; ++i)
        if (b & (1 << i)) r |= uint8_t(0x80 >> i);
    return r;
}

// Spreads an 8x8 one-bit pattern over eight colour planes of eight rows: plane p gets the pattern
// where bit p of c is set, else zeros. Colour 5 fills planes 0 and 2. A clear pattern bit is clear
// in every plane, so it comes out as colour 0.
void build_tile(const uint8_t pattern[8], int c) {
    for (int plane = 0; plane < 8; ++plane)
        for (int row = 0; row < 8; ++row)
            st.tile[plane * 8 + row] = (c >> plane & 1) ? pattern[row] : 0;
    GAsetTile(st.tile);
}

// Takes absolute coordinates; line has already added the corner. It is the one place that looks at
// the write mode, so only what is drawn through line follows it.
void thin_line(int x1, int y1, int x2, int y2) {
    if (st.writemode == 0)
        GAline(x1, y1, x2, y2, st.color, st.pattern);
    else
        GAropLine(x1, y1, x2, y2, st.color, st.pattern, 0, 6, 6);
}

// A point of an arc, viewport corner added. The angle counts only modulo a
// full turn.
Point arc_point(int x, int y, long long k, int xr, int yr) {
    // Reduced before the 90 is added, so the int cannot overflow. Cosine is the sine 90 degrees
    // on, and y is subtracted because screen rows grow downward: centre (100, 100), radii 50 and
    // angle 90 give (100, 50).
    const int a = int(k % 360);
    return {ax(x + (long long)xr * SinDeg(a + 90) / 10000), ay(y - (long long)yr * SinDeg(a) / 10000)};
}

// The first angle of an arc from `st` to `end` to draw. Angles of 16 bits
// are drawn step by step as given; a longer arc only goes round again over
// what is drawn, so it starts a whole number of double turns later (an even
// number of turns, so that colour -1 inverts each pixel as often modulo 2).
long long first_angle(int st, int end) {
    // From 0 to 100000 the span leaves 640 modulo 720, so drawing starts at 100000 - 65440 =
    // 34560, which is 48 double turns in. An end below the start gives a negative span and comes
    // back as `st`, and the callers' loops then draw nothing.
    const long long span = (long long)end - st;
    return span > 65535 ? end - (64800 + span % 720) : st;
}

// The inverse of ax and ay, with the corner as it is now.
Point relative(Point p) { return {sat((long long)p.x - ACCELA_corner.x), sat((long long)p.y - ACCELA_corner.y)}; }

}  // namespace

// Screen position of the viewport's top left pixel. setviewport sets it before it calls moveto,
// which relies on it.
ACCELA_corner_t ACCELA_corner = {0, 0};

// Sine times 10000 of any whole degree, by symmetry: 120 reads entry 60 and gives 8660, while -30
// becomes 330, reads entry 30 and gives -4999.
int32_t SinDeg(int a) {
    int r = a % 360;
    if (r < 0) r += 360;  // below 0: the same angle one turn up
    if (r <= 90) return SIN_TABLE[r];
    if (r < 180) return SIN_TABLE[180 - r];
    if (r <= 270) return -SIN_TABLE[r - 180];
    return -SIN_TABLE[360 - r];
}

// ---- mode ------------------------------------------------------------------------

void initgraph(int* graphdriver, int* graphmode, const char* pathtodriver) {
    (void)graphmode;
    (void)pathtodriver;
    // The mode number arrives through graphdriver; graphmode is not read. A null pointer means
    // mode 0.
    int m = graphdriver ? *graphdriver : 0;
    outportb(0x6A, 0);  // the PC-9801's own graphics to its 8-colour mode
    // Must come before graphdefaults and GAfepSet, since both need the screen size it fetches. On
    // failure nothing further is set up and graphresult tells the caller.
    setgraphmode(m);
    if (st.result != grOk) return;
    graphdefaults();
    GAcrtSel(1);
    // A second initgraph keeps the handler from before the first, so that
    // closegraph still gives DOS its own back.
    if (!st.on) st.saved29 = dos::getvect(0x29);
    dos::setvect(0x29, ConsoleVector);
    GAfepSet(getmaxy() - 15, FEP_COLOURS);
    st.on = 1;
    // The exit hook is registered once however often graphics are opened. closegraph does nothing
    // when graphics are off, so a program that closed them itself is not closed twice.
    static bool registered = false;
    if (!registered) {
        registered = true;
        std::atexit(closegraph);
    }
}

void setgraphmode(int mode) {
    st.mode = mode;
    // Modes 1 to 4 run the other way round in the GA library: 1 becomes 4, 3 becomes 2. Other
    // numbers pass unchanged.
    int ga = mode >= 1 && mode <= 4 ? 5 - mode : mode;
    st.result = GAinit(ga) == 0 ? grOk : grError;
    if (st.result != grOk) return;
    cleardevice();
    // getmaxx, getmaxy, the full-screen viewport and the palette sizes all come from this copy, so
    // it is refreshed after each successful mode change.
    GAgetVideoConfig(&st.cfg);
}

int getgraphmode() { return st.mode; }

// Undoes initgraph: the console vector goes back to the saved handler before the GA library is
// ended. Clearing `on` makes a second call, such as the one at exit, return at once.
void closegraph() {
    if (!st.on) return;
    GAfepReset();
    dos::setvect(0x29, st.saved29);
    GAterm(0);
    st.on = 0;
}

// Reading the result does not clear it; it stays that of the last setgraphmode.
int graphresult() { return st.result; }

const char* grapherrormsg(int errorcode) { return errorcode ? "GA Error" : "GA Ok"; }

const char* getdrivername() { return "ACCELA"; }

void graphdefaults() {
    // -1 selects the whole screen, by the size in st.cfg, so a mode must have been set first.
    setviewport(-1, 0, 0, 0, 0);
    // The 16 colours repeat through all 256 entries: entry 17 gets colour 1, like entry 1.
    for (int i = 0; i < 256; ++i) setpalette(i, i % 16);
    setcolor(15);
    setbkcolor(0);
    setlinestyle(SOLID_LINE, 0, NORM_WIDTH);
    setfillstyle(SOLID_FILL, 15);
    setwritemode(0);
    // Left and top: with these values outtext puts the text's upper left corner at the current
    // position.
    settextjustify(0, 2);
    st.arc_centre = st.arc_start = st.arc_end = {};
}

int ACCELA_mode() { return st.on; }

// ---- screen and viewport -----------------------------------------------------------

void cleardevice() {
    GAclrScreen();
    st.cpx = st.cpy = 0;
}

void clearviewport() {
    // vr and vb are screen pixels already, so no corner is added to them.
    GAboxFill(ACCELA_corner.x, ACCELA_corner.y, st.vr, st.vb, 0);
    moveto(0, 0);
}

void setviewport(int left, int top, int right, int bottom, int clip) {
    // A left of -1 stands for the whole screen and the other edges are ignored. Otherwise the
    // edges are screen pixels, not relative to the viewport in force.
    if (left == -1) {
        ACCELA_corner.x = 0;
        ACCELA_corner.y = 0;
        st.vr = st.cfg.width - 1;
        st.vb = st.cfg.height - 1;
    } else {
        ACCELA_corner.x = left;
        ACCELA_corner.y = top;
        st.vr = right;
        st.vb = bottom;
    }
    st.vclip = clip;
    // The board always clips to the viewport, whatever the caller asked.
    GAclipControl(left, top, right, bottom, 1, 0);
    // Has to follow the new corner, so that the position lands on the new viewport's origin.
    moveto(0, 0);
}

void getviewsettings(viewporttype* vp) {
    *vp = {ACCELA_corner.x, ACCELA_corner.y, st.vr, st.vb, st.vclip};
}

int getmaxx() { return int(st.cfg.width) - 1; }
int getmaxy() { return int(st.cfg.height) - 1; }

// ---- colours -----------------------------------------------------------------------

void setcolor(int color) { st.color = color; }
int getcolor() { return st.color; }

void setbkcolor(int color) {
    st.bkcolor = color;
    // Only palette entry 0 changes, no pixel is written: whatever already shows colour 0 takes the
    // new background at once.
    GAsetPalette(DEFAULT_RGB[color & 15], 0);
}

int getbkcolor() { return st.bkcolor; }

// ---- pixels and lines ------------------------------------------------------------

void putpixel(int x, int y, int color) { GAsetPixel(ax(x), ay(y), color); }

void line(int x1, int y1, int x2, int y2) {
    x1 = ax(x1);
    x2 = ax(x2);
    y1 = ay(y1);
    y2 = ay(y2);
    if (st.thickness != THICK_WIDTH) {
        thin_line(x1, y1, x2, y2);
        return;
    }
    // A thick line is nine thin ones, shifted by -1 to 1 in each direction. The shifts saturate
    // because an end may already lie at the edge of int.
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
            thin_line(sat((long long)x1 + dx), sat((long long)y1 + dy), sat((long long)x2 + dx), sat((long long)y2 + dy));
}

// Kept in screen pixels, so outtext and moverel can use the position without adding the corner.
void moveto(int x, int y) {
    st.cpx = ax(x);
    st.cpy = ay(y);
}

void moverel(int dx, int dy) {
    st.cpx = sat((long long)st.cpx + dx);
    st.cpy = sat((long long)st.cpy + dy);
}

void lineto(int x, int y) {
    // line does not touch the current position, hence the moveto after it.
    line(getx(), gety(), x, y);
    moveto(x, y);
}

void linerel(int dx, int dy) { lineto(sat((long long)getx() + dx), sat((long long)gety() + dy)); }

int getx() { return sat((long long)st.cpx - ACCELA_corner.x); }
int gety() { return sat((long long)st.cpy - ACCELA_corner.y); }

void rectangle(int left, int top, int right, int bottom) {
    line(left, top, right, top);
    line(right, top, right, bottom);
    line(right, bottom, left, bottom);
    line(left, bottom, left, top);
}

// Joins numpoints points with numpoints - 1 lines. The figure closes only if the caller repeats
// the first point; fewer than two points draw nothing.
void drawpoly(int numpoints, const int* polypoints) {
    for (int i = 0; i + 1 < numpoints; ++i)
        line(polypoints[2 * i], polypoints[2 * i + 1], polypoints[2 * i + 2], polypoints[2 * i + 3]);
}

void fillpoly(int numpoints, const int* polypoints) {
    // Also keeps the mean below from dividing by zero.
    if (numpoints <= 0) return;
    drawpoly(numpoints, polypoints);
    // The paint starts at the mean of the listed points, a repeated first point counting twice:
    // (0,0), (30,0), (0,30), (0,0) gives (7, 7). The outline just drawn in st.color is the border,
    // and the same colour fills it.
    long sx = 0, sy = 0;
    for (int i = 0; i < numpoints; ++i) {
        sx += polypoints[2 * i];
        sy += polypoints[2 * i + 1];
    }
    GApaint(ax(sx / numpoints), ay(sy / numpoints), st.color, st.color);
}

void circle(int x, int y, int radius) { GAcircle(ax(x), ay(y), radius, st.color, st.pattern); }

// ---- arcs --------------------------------------------------------------------------

void ellipse(int x, int y, int stangle, int endangle, int xradius, int yradius) {
    st.arc_centre = {ax(x), ay(y)};
    const long long first = first_angle(stangle, endangle);
    Point prev = arc_point(x, y, first, xradius, yradius);
    st.arc_start = prev;
    // One chord a degree, always solid whatever the line style. k is wider than endangle, so the
    // loop still ends when endangle is INT_MAX.
    for (long long k = first + 1; k <= endangle; ++k) {
        Point p = arc_point(x, y, k, xradius, yradius);
        GAline(prev.x, prev.y, p.x, p.y, st.color, 0xFFFF);
        prev = p;
    }
    // If no step was taken, the end equals the start.
    st.arc_end = prev;
}

void arc(int x, int y, int stangle, int endangle, int radius) { ellipse(x, y, stangle, endangle, radius, radius); }

// Fills the slice with one triangle a degree from the centre, in the drawing colour, not the fill
// colour. On a small radius many steps stay on one pixel and have no triangle; the first such step
// draws the radius as a line and the rest are skipped until the point moves. With radius 1 from 0
// degrees, step 1 is a triangle, step 2 a line, 3 to 89 nothing, and 90 a triangle again.
void sector(int x, int y, int stangle, int endangle, int xradius, int yradius) {
    const Point c{ax(x), ay(y)};
    st.arc_centre = c;
    const long long first = first_angle(stangle, endangle);
    Point prev = arc_point(x, y, first, xradius, yradius);
    st.arc_start = prev;
    bool radius_drawn = false;
    for (long long k = first + 1; k <= endangle; ++k) {
        Point p = arc_point(x, y, k, xradius, yradius);
        if (!(p == prev)) {
            GAtriangleFill(c.x, c.y, prev.x, prev.y, p.x, p.y, st.color);
            radius_drawn = false;
        } else if (!radius_drawn) {
            GAline(c.x, c.y, prev.x, prev.y, st.color, 0xFFFF);
            radius_drawn = true;
        }
        prev = p;
    }
    st.arc_end = prev;
}

void pieslice(int x, int y, int stangle, int endangle, int radius) {
    sector(x, y, stangle, endangle, radius, radius);
}

// Step 360 returns to the point of angle 0, which closes the last triangle.
void fillellipse(int x, int y, int xradius, int yradius) { sector(x, y, 0, 360, xradius, yradius); }

void getarccoords(arccoordstype* ac) {
    // Stored in screen pixels, so the answer is relative to the viewport in force now, not to the
    // one the arc was drawn in.
    Point c = relative(st.arc_centre), s = relative(st.arc_start), e = relative(st.arc_end);
    *ac = {c.x, c.y, s.x, s.y, e.x, e.y};
}

void setaspectratio(int xasp, int yasp) {
    (void)xasp;
    (void)yasp;
}

void getaspectratio(int* xasp, int* yasp) {
    *xasp = 10000;
    *yasp = 10000;
}

// Border colour comes before paint colour in GApaint. The current fill colour is used, not the
// pattern.
void floodfill(int x, int y, int border) { GApaint(ax(x), ay(y), border, st.fillcolor); }

// ---- line and fill settings ----------------------------------------------------------

void setlinestyle(int linestyle, unsigned upattern, int thickness) {
    st.linestyle = linestyle;
    st.upattern = upattern;
    st.thickness = thickness;
    // A style outside these leaves the previous pattern in use, though getlinesettings reports the
    // new number.
    if (linestyle >= 0 && linestyle < 4) {
        st.pattern = LINE_PATTERNS[linestyle];
    } else if (linestyle == USERBIT_LINE) {
        // Each byte is mirrored in its place and the bytes are not swapped: 0x0F01 becomes 0xF080.
        st.pattern = uint16_t(reverse_bits(uint8_t(upattern >> 8)) << 8 | reverse_bits(uint8_t(upattern)));
    }
}

void getlinesettings(linesettingstype* ls) { *ls = {st.linestyle, st.upattern, st.thickness}; }

void setfillstyle(int pattern, int color) {
    // An unknown style is ignored: there is no pattern to take.
    if (pattern < 0 || pattern > USER_FILL) return;
    // The tile goes to the board here, with the colour built in, so later bars need neither.
    build_tile(pattern == USER_FILL ? st.userfill : FILL_PATTERNS[pattern], color);
    st.fillstyle = pattern;
    st.fillcolor = color;
}

void setfillpattern(const char* upattern, int color) {
    // Copied, so the caller's buffer need not live on, and USER_FILL can be chosen again later
    // through setfillstyle.
    std::memcpy(st.userfill, upattern, 8);
    build_tile(st.userfill, color);
    st.fillstyle = USER_FILL;
    st.fillcolor = color;
}

void getfillpattern(char* pattern) { std::memcpy(pattern, st.userfill, 8); }

void getfillsettings(fillsettingstype* fs) { *fs = {st.fillstyle, st.fillcolor}; }

void bar(int left, int top, int right, int bottom) {
    // No colour is passed: it is already in the tile that build_tile sent.
    GAtiledBox(ax(left), ay(top), ax(right), ay(bottom));
}

void bar3d(int left, int top, int right, int bottom, int depth, int topflag) {
    if (st.fillstyle != EMPTY_FILL) bar(left, top, right, bottom);
    GAbox(ax(left), ay(top), ax(right), ay(bottom), st.color, st.pattern);
    if (depth == 0) return;
    // The depth edges climb 5 pixels for every 7 across. With depth 14 the rise is 10, and a box
    // (10,50)-(40,90) gets its side drawn (40,50), (54,40), (54,80), (40,90).
    const int rise = int(5LL * depth / 7);
    moveto(right, top);
    linerel(depth, -rise);
    linerel(0, sat((long long)bottom - top));
    lineto(right, bottom);
    // The top face needs only its left and back edges; the front is the box and the right edge
    // belongs to the side. The current position is left at the last point drawn.
    if (topflag) {
        moveto(left, top);
        linerel(depth, -rise);
        lineto(sat((long long)right + depth), sat((long long)top - rise));
    }
}

void setwritemode(int mode) { st.writemode = mode; }

// ---- text ----------------------------------------------------------------------------

void settextjustify(int horiz, int vert) {
    st.hjust = horiz;
    st.vjust = vert;
}

void outtext(const char* s) {
    const int len = int(std::strlen(s));
    // Each byte of s is 8 pixels wide and 16 high. hjust 0, 1, 2 moves the text left by none, half
    // or all of its width; vjust 0, 1, 2 moves it up by 16, 8 or 0. Three bytes with hjust 1 start
    // 12 pixels to the left. The current position stays put.
    GAputStr(sat(st.cpx - (long long)st.hjust * 4 * len), sat(st.cpy - (16 - 8LL * st.vjust)), s, st.color, -1, 0);
}

void outtextxy(int x, int y, const char* s) {
    moveto(x, y);
    outtext(s);
}

int textwidth(const char* s) { return 8 * int(std::strlen(s)); }
int textheight(const char* s) {
    (void)s;
    return 16;
}

void settextstyle(int font, int direction, int charsize) {
    (void)font;
    (void)direction;
    (void)charsize;
}

int registerbgidriver(void (*driver)()) {
    (void)driver;
    return 1;
}

int registerbgifont(void (*font)()) {
    (void)font;
    return 1;
}

// ---- images --------------------------------------------------------------------------

uint32_t Imagesize(int left, int top, int right, int bottom) {
    // With no buffer GAsaveImage serves only for the size it returns; the 4 bytes are the two
    // words getimage puts in front.
    return GAsaveImage(ax(left), ay(top), ax(right), ay(bottom), 0, nullptr) + 4;
}

unsigned imagesize(int left, int top, int right, int bottom) {
    // Cut to 16 bits, so a size of 65540 reads as 4; Imagesize gives the full figure.
    return uint16_t(Imagesize(left, top, right, bottom));
}

void getimage(int left, int top, int right, int bottom, void* bitmap) {
    if (!bitmap) return;
    uint16_t* words = static_cast<uint16_t*>(bitmap);
    // The corners as the board takes them, so that the two words never
    // describe more than the board stores.
    const int l = ax(left), t = ay(top), r = ax(right), b = ay(bottom);
    // The words hold the distance between corners, one less than the width and height:
    // (10,20)-(25,35) stores 15 and 15. putimage adds them to its own corner.
    words[0] = uint16_t((long long)r - l);
    words[1] = uint16_t((long long)b - t);
    GAsaveImage(l, t, r, b, 0, words + 2);
}

void putimage(int left, int top, const void* bitmap, int op) {
    (void)op;  // every image goes back as a plain copy
    if (!bitmap) return;
    const uint16_t* words = static_cast<const uint16_t*>(bitmap);
    const int x = ax(left), y = ay(top);
    // The words are read back as signed, so corners that getimage was given in reverse order keep
    // their direction.
    GArestoreImage(x, y, sat((long long)x + int16_t(words[0])), sat((long long)y + int16_t(words[1])), 0, words + 2);
}

// ---- palette -------------------------------------------------------------------------

void setpalette(int colornum, int color) {
    GAsetPalette(DEFAULT_RGB[color & 15], colornum);
    // Entries from 16 up are loaded on the board but not recorded, as palettetype is kept for 16
    // colours here.
    if (colornum >= 0 && colornum < 16) st.palette.colors[colornum] = static_cast<signed char>(color);
}

void getpalette(palettetype* palette) { *palette = st.palette; }

palettetype* getdefaultpalette() {
    // One shared object: what a caller writes through the pointer, the next caller reads.
    static palettetype p{16, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}};
    return &p;
}

void setrgbpalette(int colornum, int red, int green, int blue) {
    // Only the low four bits of each part count, scaled by 16: 15 gives 240 and 16 gives 0.
    // Setrgbpalette takes all eight bits.
    const uint8_t rgb[3] = {uint8_t((red & 15) * 16), uint8_t((green & 15) * 16), uint8_t((blue & 15) * 16)};
    GAsetPalette(rgb, colornum);
}

void Setrgbpalette(int colornum, int red, int green, int blue) {
    const uint8_t rgb[3] = {uint8_t(red), uint8_t(green), uint8_t(blue)};
    GAsetPalette(rgb, colornum);
}

void Getrgbpalette(int colornum, int* red, int* green, int* blue) {
    uint8_t rgb[3] = {};
    GAgetPalette(rgb, colornum);
    *red = rgb[0];
    *green = rgb[1];
    *blue = rgb[2];
}

// A colour count of 0 stands for 65536, which 16 bits cannot hold. In that case this gives 0 and
// getmaxcolor -1, while the capitalised pair gives 65536 and 65535.
int getpalettesize() { return int16_t(st.cfg.colours); }
int32_t Getpalettesize() { return st.cfg.colours ? int32_t(st.cfg.colours) : 65536; }
int getmaxcolor() { return int16_t(getpalettesize() - 1); }
int32_t Getmaxcolor() { return Getpalettesize() - 1; }

// ---- pages ---------------------------------------------------------------------------

void setvisualpage(int page) { GAsetVisualPlane(page); }
int getvisualpage() { return GAgetVisualPlane(); }
void setactivepage(int page) { GAsetActivePlane(page); }
int getactivepage() { return GAgetActivePlane(); }
