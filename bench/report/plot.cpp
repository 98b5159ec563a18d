/*
 * Draws percentage curves into a fixed canvas of palette indices, one byte a pixel, and saves
 * pictures as PNG through the front's writer. PlotCurves stores the axis before drawing because Px
 * reads it, then paints grid, axes and curves in that order, later pixels covering earlier ones,
 * and passes the canvas to WritePicture. Canvas, axis and picture pointer are shared by the whole
 * file, so calls must not overlap.
 */
#include "plot.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "gtext/gtext.h"
#include "machine/front/front.h"
#include "pcat.h"

namespace {

constexpr int W = 560, H = 360;
// The plot's frame: the axis's k across, 0 to 100 % up.
constexpr int LEFT = 64, RIGHT = W - 24, TOP = 48, BOTTOM = H - 64;
// A logarithmic axis leaves this much room either side of its end ticks.
constexpr int LOG_INSET = 24;

constexpr int WHITE = 15, BLACK = 0, GREY = 7;

uint8_t canvas[W * H];

// Shapes and text all end here, so whatever runs over the canvas edge is clipped.
void Dot(int x, int y, int c)
{
    if (x >= 0 && y >= 0 && x < W && y < H) canvas[y * W + x] = uint8_t(c);
}

void Rect(int x0, int y0, int x1, int y1, int c)
{
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) Dot(x, y, c);
}

// A line `width` pixels wide, stepped along its longer axis.
void Line(int x0, int y0, int x1, int y1, int c, int width)
{
    // One step per pixel of the longer axis leaves no gaps; n is 0 when both ends coincide, and
    // the division is skipped.
    const int n = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
    for (int t = 0; t <= n; ++t) {
        const int x = n ? x0 + int(std::lround(double(x1 - x0) * t / n)) : x0;
        const int y = n ? y0 + int(std::lround(double(y1 - y0) * t / n)) : y0;
        Rect(x - width / 2, y - width / 2, x + (width - 1) / 2, y + (width - 1) / 2, c);
    }
}

// The system font: 7 columns of 16 rows a glyph, 8 pixels apart.
void Text(int x, int y, const std::string& s, int c)
{
    for (size_t i = 0; i < s.size(); ++i) {
        const int ch = uint8_t(s[i]);
        // A skipped character still takes its 8-pixel cell, since x comes from the index i.
        if (ch < 33 || ch > 126) continue;
        for (int col = 0; col < 7; ++col)
            for (int row = 0; row < 16; ++row)
                if (gfont[(ch - 33) * 7 + col] >> row & 1) Dot(x + 8 * int(i) + col, y + row, c);
    }
}

void TextCentred(int x, int y, const std::string& s, int c) { Text(x - 4 * int(s.size()), y, s, c); }

XAxis x_axis;

// The ticks must not be empty, and a logarithmic axis needs k above 0. With ticks from 1 to 50, k
// = 10 lies 0.589 of the way along, so x = 64 + 24 + 250 = 338. A linear axis starts at 0, not at
// the first tick.
int Px(double k)
{
    const double first = x_axis.ticks.front(), last = x_axis.ticks.back();
    if (!x_axis.log) return LEFT + int(std::lround((RIGHT - LEFT) * k / last));
    const double at = last > first ? std::log(k / first) / std::log(last / first) : 0;
    return LEFT + LOG_INSET + int(std::lround((RIGHT - LEFT - 2 * LOG_INSET) * at));
}
// Rows count downwards, so 50 % gives 296 - 124 = 172.
int Py(double percent) { return BOTTOM - int(std::lround((BOTTOM - TOP) * percent / 100)); }

// What the PNG writer copies from: the machine's palette and these pixels.
const uint8_t* picture = nullptr;
size_t picture_size = 0;
void Palette(uint8_t rgb[256][3]) { std::memcpy(rgb, pcat::PALETTE, sizeof pcat::PALETTE); }
// The callback receives only the destination, so source and size come from the variables
// WritePicture sets.
void Screen(uint8_t* out) { std::memcpy(out, picture, picture_size); }

}  // namespace

bool WritePicture(const std::string& path, int width, int height, const uint8_t* px)
{
    // The pixels are borrowed, not copied, and must stay valid until write_png returns.
    picture = px;
    picture_size = size_t(width) * size_t(height);
    front::Machine m = {};
    m.name = "plot";
    m.width = width;
    m.height = height;
    m.colours = 16;
    m.palette = Palette;
    m.screen = Screen;
    return front::write_png(path, m);
}

bool PlotCurves(const std::string& path, const std::string& title, const std::vector<Curve>& curves,
                const XAxis& axis)
{
    x_axis = axis;
    std::memset(canvas, WHITE, sizeof canvas);
    TextCentred(W / 2, 12, title, BLACK);
    for (int p = 0; p <= 100; p += 20) {
        Line(LEFT, Py(p), RIGHT, Py(p), GREY, 1);
        char label[8];
        std::snprintf(label, sizeof label, "%3d%%", p);
        Text(LEFT - 40, Py(p) - 8, label, BLACK);
    }
    for (int k : axis.ticks) {
        Line(Px(k), BOTTOM, Px(k), BOTTOM + 4, BLACK, 1);
        TextCentred(Px(k), BOTTOM + 8, std::to_string(k), BLACK);
    }
    Line(LEFT, TOP, LEFT, BOTTOM, BLACK, 1);
    Line(LEFT, BOTTOM, RIGHT, BOTTOM, BLACK, 1);
    TextCentred((LEFT + RIGHT) / 2, BOTTOM + 28, axis.label, BLACK);

    // The legend sits low on the right, where no curve of a working
    // recogniser goes.
    int legend = Py(30);
    for (const Curve& c : curves) {
        for (size_t i = 0; i < c.k.size(); ++i) {
            const int x = Px(c.k[i]), y = Py(c.percent[i]);
            // The first point has no predecessor to join.
            if (i > 0) Line(Px(c.k[i - 1]), Py(c.percent[i - 1]), x, y, c.colour, 3);
            Rect(x - 3, y - 3, x + 3, y + 3, c.colour);
            const bool above = c.figures == Curve::Figures::above ||
                               (c.figures == Curve::Figures::usual && c.colour == curves.front().colour);
            char label[8];
            std::snprintf(label, sizeof label, "%.0f", c.percent[i]);
            // Text is 16 rows high, so -24 ends it clear of the marker's top.
            if (c.figures != Curve::Figures::none) TextCentred(x, y + (above ? -24 : 8), label, c.colour);
        }
        Rect(RIGHT - 256, legend + 6, RIGHT - 236, legend + 8, c.colour);
        Text(RIGHT - 228, legend, c.label, BLACK);
        legend += 20;
    }
    return WritePicture(path, W, H, canvas);
}
