// The characters the engine's benchmarks read, drawn as the boards draw
// them: the 36 of bench/glyphs.h with the drawing areas' 3-pixel pen in
// 104 by 104 areas of the PC/AT's picture, a table of 1024 taught from their
// variants, and the unseen variants that are read.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "glyphs.h"
#include "graphics.h"
#include "moji.h"
#include "mojidetail.h"
#include "mouselib.h"
#include "pcat.h"

namespace drawn {

constexpr int INK = 0;
constexpr int PAPER = 7;
constexpr int CHARS = 36;
// Drawing areas of 104 by 104 as the board has them; the screen holds six
// by four, so the characters live on two pages of the picture.
constexpr int AREA = 104;
constexpr int PER_PAGE = 24;
// The seeds of the unseen variants: far past those taught to Talm (below
// 29) and to Zinnia's model (below 20).
constexpr unsigned UNSEEN = 1000;

// The character i as it is read: an unseen variant, or the taught glyph.
inline std::vector<Stroke> Read(int i, bool taught) { return taught ? Strokes(GLYPHS[i]) : Variant(GLYPHS[i], UNSEEN + unsigned(i)); }

struct Area {
    int sx, sy, ex, ey;  // the inside, two pixels in from the frame
};

inline Area AreaOf(int i) {
    const int j = i % PER_PAGE;
    const int ax = 8 + (j % 6) * AREA, ay = 20 + (j / 6) * AREA;
    return {ax + 2, ay + 2, ax + 102, ay + 102};
}

// The pen of the drawing areas: a dot where a stroke starts, then a line
// three pixels thick to each next point, the points at most 4 pixels
// apart as the mouse reports them.
inline void Pen(const std::vector<Stroke>& strokes, int ox, int oy, int sx100 = 100, int sy100 = 100) {
    setcolor(INK);
    setfillstyle(SOLID_FILL, INK);
    for (const Stroke& s : strokes) {
        Point last{};
        bool first = true;
        for (const Point& q : s) {
            const Point p{ox + q.x * sx100 / 100, oy + q.y * sy100 / 100};
            if (first) {
                bar(p.x - 1, p.y - 1, p.x + 1, p.y + 1);
                last = p;
                first = false;
                continue;
            }
            const int steps = std::max(1, (std::max(std::abs(p.x - last.x), std::abs(p.y - last.y)) + 3) / 4);
            setlinestyle(SOLID_LINE, 0xFFFF, THICK_WIDTH);
            for (int k = 1; k <= steps; ++k) {
                const Point n{last.x + (p.x - last.x) * k / steps, last.y + (p.y - last.y) * k / steps};
                const Point m{last.x + (p.x - last.x) * (k - 1) / steps, last.y + (p.y - last.y) * (k - 1) / steps};
                line(m.x, m.y, n.x, n.y);
            }
            setlinestyle(SOLID_LINE, 0xFFFF, NORM_WIDTH);
            last = p;
        }
    }
}

inline void Blank(int x1, int y1, int x2, int y2) {
    setfillstyle(SOLID_FILL, PAPER);
    bar(x1, y1, x2, y2);
}

// A started machine with the engine's table full: 1024 characters, the 36
// and variants of them, each drawn in an area and read back as the board
// teaches.
inline void TeachTable() {
    pcat::reset(pcat::MouseDriver::ms);
    int driver = DETECT, mode = 0;
    initgraph(&driver, &mode, "");
    initmouse();
    MOJI_Reset();
    SetCHR_COLOR(INK);
    // 1024 taught characters: the 36 and variants of them, each drawn in
    // an area and read back as the board teaches.
    const Area scratch = AreaOf(0);
    CHR_FEATURE f;
    for (unsigned v = 0; CharCount < CHR_MAX; ++v)
        for (int i = 0; i < CHARS && CharCount < CHR_MAX; ++i) {
            Blank(0, 0, pcat::WIDTH - 1, pcat::HEIGHT - 1);
            Pen(Variant(GLYPHS[i], v), scratch.sx, scratch.sy);
            GetFeature(scratch.sx, scratch.sy, scratch.ex, scratch.ey, f);
            CharRegister(GLYPHS[i].ch, f);
        }
}

}  // namespace drawn
