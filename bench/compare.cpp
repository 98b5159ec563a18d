// Talm beside Zinnia, a stroke-based SVM recogniser (Debian's libzinnia), on
// the same 36 characters (bench/glyphs.h): Zinnia gets their strokes, Talm
// the same strokes drawn with the pen into its 100 by 100 drawing areas.
// Every benchmark reports characters (items) a second.
//
//   BM_TalmOneChar    features of the drawing area + matching against 1024
//   BM_TalmLine       a line of ten characters read into text
//   BM_PixelLimit     a plain loop reading, one pixel a step in the picture's
//                     row order, as many pixels as the column-by-column
//                     reading of the same character reads
//   BM_ZinniaOneChar  Zinnia's classify of the same character (best 1), with
//                     a model trained on them at build time
#include <benchmark/benchmark.h>
#include <zinnia.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "glyphs.h"
#include "graphics.h"
#include "moji.h"
#include "mojidetail.h"
#include "mouselib.h"
#include "pcat.h"

namespace {

constexpr int INK = 0;
constexpr int PAPER = 7;
constexpr int CHARS = 36;
// Drawing areas of 104 by 104 as the board has them; the screen holds six
// by four, so the characters live on two pages of the picture.
constexpr int AREA = 104;
constexpr int PER_PAGE = 24;

struct Area {
    int sx, sy, ex, ey;  // the inside, two pixels in from the frame
};

Area AreaOf(int i) {
    const int j = i % PER_PAGE;
    const int ax = 8 + (j % 6) * AREA, ay = 20 + (j / 6) * AREA;
    return {ax + 2, ay + 2, ax + 102, ay + 102};
}

// The pen of the drawing areas: a dot where a stroke starts, then a line
// three pixels thick to each next point, the points at most 4 pixels
// apart as the mouse reports them.
void Pen(const std::vector<Stroke>& strokes, int ox, int oy, int sx100 = 100, int sy100 = 100) {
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

void Blank(int x1, int y1, int x2, int y2) {
    setfillstyle(SOLID_FILL, PAPER);
    bar(x1, y1, x2, y2);
}

struct Fixture {
    std::vector<uint8_t> pages[2];
    int reads[CHARS] = {};  // pixels the column-by-column reading takes
    int talmRight = 0;

    Fixture();
    void Show(int page) {
        std::memcpy(pcat::picture().px, pages[page].data(), pages[page].size());
        pcat::picture().touch();
    }
};

// ---- the reading as described, counting its pixel reads ----------------------

long Reads = 0;
bool Ink(int x, int y) {
    ++Reads;
    return int(getpixel(x, y)) == INK;
}

void Runs(int sx, int sy, int ex, int ey) {
    if (std::abs(ey - sy) > std::abs(ex - sx)) {
        if (sy > ey) std::swap(sy, ey), std::swap(sx, ex);
        for (int y = sy; y <= ey; ++y) Ink(sx + (ex - sx) * (y - sy) / (ey - sy), y);
    } else if (sx != ex) {
        if (sx > ex) std::swap(sy, ey), std::swap(sx, ex);
        for (int x = sx; x <= ex; ++x) Ink(x, sy + (ey - sy) * (x - sx) / (ex - sx));
    }
}

void Spread(int sx, int y, int ex) {
    if (ex - sx <= 0) return;
    int left = sx;
    while (left < ex && !Ink(left, y)) ++left;
    int right = ex;
    while (right > left && !Ink(right, y)) --right;
}

long DescribedReads(const Area& a) {
    Reads = 0;
    int left = a.ex, top = a.ey, right = a.sx, bottom = a.sy;
    for (int x = a.sx; x <= a.ex; ++x)
        for (int y = a.sy; y <= a.ey; ++y)
            if (Ink(x, y)) {
                top = std::min(top, y), left = std::min(left, x), right = std::max(right, x);
                break;
            }
    bool found = false;
    for (int y = a.ey; y >= top && !found; --y)
        for (int x = left; x <= right && !found; ++x)
            if (Ink(x, y)) bottom = y, found = true;
    const int m = (a.ey - a.sy) / 20;
    left = std::max(left - m, a.sx), top = std::max(top - m, a.sy);
    right = std::min(right + m, a.ex), bottom = std::min(bottom + m, a.ey);
    int px[5], py[5];
    for (int i = 0; i < 5; ++i) px[i] = left + (right - left) * i / 4, py[i] = top + (bottom - top) * i / 4;
    static const int probes[20][4] = {
        {1, 0, 1, 4}, {2, 0, 2, 4}, {3, 0, 3, 4}, {0, 1, 4, 1}, {0, 2, 4, 2}, {0, 3, 4, 3}, {0, 0, 4, 4},
        {0, 4, 4, 0}, {2, 0, 0, 2}, {0, 2, 2, 4}, {2, 0, 4, 2}, {4, 2, 2, 4}, {1, 0, 0, 1}, {0, 3, 1, 4},
        {3, 0, 4, 1}, {4, 3, 3, 4}, {1, 0, 4, 3}, {0, 1, 3, 4}, {3, 0, 0, 3}, {4, 1, 1, 4},
    };
    for (const auto& p : probes) Runs(px[p[0]], py[p[1]], px[p[2]], py[p[3]]);
    for (int i = 1; i <= 3; ++i) Spread(px[0], py[i], px[4]);
    return Reads;
}

Fixture::Fixture() {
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
    for (int page = 0; page < 2; ++page) {
        Blank(0, 0, pcat::WIDTH - 1, pcat::HEIGHT - 1);
        for (int i = page * PER_PAGE; i < std::min(CHARS, (page + 1) * PER_PAGE); ++i) {
            const Area a = AreaOf(i);
            Pen(Strokes(GLYPHS[i]), a.sx, a.sy);
            reads[i] = int(DescribedReads(a));
            GetFeature(a.sx, a.sy, a.ex, a.ey, f);
            talmRight += matching(f) == GLYPHS[i].ch;
        }
        const uint8_t* px = pcat::picture().px;
        pages[page].assign(px, px + sizeof pcat::picture().px);
    }
}

Fixture& The() {
    static Fixture f;
    return f;
}

// Runs `read` on each character, page by page; the page switch is not timed.
template <class Read>
void EachChar(benchmark::State& state, Read read) {
    Fixture& fx = The();
    for (auto _ : state) {
        for (int page = 0; page < 2; ++page) {
            state.PauseTiming();
            fx.Show(page);
            state.ResumeTiming();
            for (int i = page * PER_PAGE; i < std::min(CHARS, (page + 1) * PER_PAGE); ++i) read(i);
        }
    }
    state.SetItemsProcessed(state.iterations() * CHARS);
}

void BM_TalmOneChar(benchmark::State& state) {
    EachChar(state, [](int i) {
        const Area a = AreaOf(i);
        CHR_FEATURE f;
        GetFeature(a.sx, a.sy, a.ex, a.ey, f);
        benchmark::DoNotOptimize(matching(f));
    });
    state.counters["right_of_36"] = The().talmRight;
}
BENCHMARK(BM_TalmOneChar);

// One pixel a step: kept scalar, as a reading that looks at each pixel
// before it decides on the next one is.
[[gnu::optimize("no-tree-vectorize")]] int ReadPixels(const Area& a, int n) {
    const uint8_t* px = pcat::picture().px;
    int ink = 0;
    for (int y = a.sy; n > 0; y = y < a.ey ? y + 1 : a.sy) {
        const uint8_t* row = px + y * pcat::WIDTH;
        for (int x = a.sx; x <= a.ex && n > 0; ++x, --n) ink += row[x] == INK;
    }
    return ink;
}

void BM_PixelLimit(benchmark::State& state) {
    long total = 0;
    for (int r : The().reads) total += r;
    EachChar(state, [](int i) { benchmark::DoNotOptimize(ReadPixels(AreaOf(i), The().reads[i])); });
    state.counters["pixels_per_char"] = double(total) / CHARS;
}
BENCHMARK(BM_PixelLimit);

void BM_TalmLine(benchmark::State& state) {
    Fixture& fx = The();
    Blank(0, 0, pcat::WIDTH - 1, pcat::HEIGHT - 1);
    // The plain board's line: 601 by 101 pixels, ten characters 36 pixels
    // wide and 80 high, 58 apart.
    const int sx = 20, sy = 200;
    for (int k = 0; k < 10; ++k) Pen(Strokes(GLYPHS[k]), sx + 12 + k * 58, sy + 10, 40, 80);
    char text[IMAGE_STR_SIZE];
    for (auto _ : state) {
        ImageToStr(sx, sy, sx + 600, sy + 100, text);
        benchmark::DoNotOptimize(text);
    }
    state.SetItemsProcessed(state.iterations() * 10);
    int right = 0;
    for (int k = 0, j = 0; text[j] && k < 10; ++j)
        if (text[j] != ' ') right += text[j] == GLYPHS[k++].ch;
    state.counters["right_of_10"] = right;
    fx.Show(0);
}
BENCHMARK(BM_TalmLine);

void BM_ZinniaOneChar(benchmark::State& state) {
    zinnia_recognizer_t* r = zinnia_recognizer_new();
    if (!zinnia_recognizer_open(r, ZINNIA_MODEL)) {
        state.SkipWithError(zinnia_recognizer_strerror(r));
        zinnia_recognizer_destroy(r);
        return;
    }
    std::vector<zinnia_character_t*> chars;
    for (const Glyph& g : GLYPHS) {
        zinnia_character_t* c = zinnia_character_new();
        zinnia_character_set_width(c, 100);
        zinnia_character_set_height(c, 100);
        const std::vector<Stroke> strokes = Strokes(g);
        for (size_t s = 0; s < strokes.size(); ++s)
            for (const Point& p : strokes[s]) zinnia_character_add(c, s, p.x, p.y);
        chars.push_back(c);
    }
    int right = 0;
    for (int i = 0; i < CHARS; ++i) {
        zinnia_result_t* res = zinnia_recognizer_classify(r, chars[size_t(i)], 1);
        right += res && zinnia_result_size(res) > 0 && zinnia_result_value(res, 0)[0] == GLYPHS[i].ch;
        if (res) zinnia_result_destroy(res);
    }
    for (auto _ : state)
        for (zinnia_character_t* c : chars) {
            zinnia_result_t* res = zinnia_recognizer_classify(r, c, 1);
            benchmark::DoNotOptimize(res);
            zinnia_result_destroy(res);
        }
    state.SetItemsProcessed(state.iterations() * CHARS);
    state.counters["right_of_36"] = right;
    for (zinnia_character_t* c : chars) zinnia_character_destroy(c);
    zinnia_recognizer_destroy(r);
}
BENCHMARK(BM_ZinniaOneChar);

}  // namespace

BENCHMARK_MAIN();
