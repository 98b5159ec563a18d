// Talm beside Zinnia, a stroke-based SVM recogniser (Debian's libzinnia), on
// the same 36 characters (bench/glyphs.h): Zinnia gets their strokes, Talm
// the same strokes drawn with the pen into its 100 by 100 drawing areas.
// The characters read are variants of the 36 drawn as the taught ones are
// but never taught (neither to Talm nor to Zinnia's model), as a hand's
// next character is; the taught copies are a case of their own, where
// matching meets an entry at distance 0 at once. Every benchmark reports
// characters (items) a second.
//
//   BM_TalmOneChar       features of the drawing area + matching against 1024
//   BM_TalmOneCharTaught the same on copies of taught entries
//   BM_TalmFeatures      the first half of BM_TalmOneChar, the features
//   BM_TalmMatching      its second half, matching the features
//   BM_TalmAreaBits      the features' first step: the area read into bits
//   BM_TalmPointer       the pointer hidden and shown twice, as the
//                        features do it
//   BM_TalmLine          a line of ten characters read into text
//   BM_ZinniaOneChar     Zinnia's classify of the same character (best 1),
//                        with a model trained at build time
//   BM_AreaCopy          the area's rows copied out of the picture
//   BM_AreaInk           the area's ink bytes counted
//   BM_TableRead         the 1024 taught vectors read, one byte a feature
//
// All of Talm and the floors run on the engine's kernel (TALM_KERNEL, else
// the widest the processor has), named in the JSON's context as
// talm_kernel.
//
// The floor of one character is BM_AreaInk + BM_TableRead: every pixel of
// the area looked at once and the table read once. On a shared machine one
// benchmark after another measures the machine's phases as much as the
// program, so the benchmarks run interleaved (see interleave.h).
#include <benchmark/benchmark.h>
#include <zinnia.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "interleave.h"
#include "kernel.h"
#include "floor.h"
#include "drawn.h"
#include "glyphs.h"
#include "graphics.h"
#include "inkbits.h"
#include "moji.h"
#include "mojidetail.h"
#include "mouselib.h"
#include "pcat.h"

namespace {

using namespace drawn;

struct Fixture {
    // Two pages of unseen characters, then two of taught copies.
    std::vector<uint8_t> pages[4];
    int talmRight[2] = {};  // unseen, taught
    // The taught vectors as the floor reads them: feature by feature, each
    // value + 128 in a byte.
    alignas(64) uint8_t table[CHR_FEATURE_SIZE * CHR_MAX] = {};

    Fixture();
    void Show(int page) {
        std::memcpy(pcat::picture().px, pages[page].data(), pages[page].size());
        pcat::picture().touch();
    }
};

Fixture::Fixture() {
    TeachTable();
    CHR_FEATURE f;
    for (int i = 0; i < CHR_MAX; ++i)
        for (int k = 0; k < CHR_FEATURE_SIZE; ++k) table[k * CHR_MAX + i] = uint8_t(CHR[i]->features()[k] + 128);
    for (int page = 0; page < 4; ++page) {
        const bool taught = page >= 2;
        Blank(0, 0, pcat::WIDTH - 1, pcat::HEIGHT - 1);
        for (int i = page % 2 * PER_PAGE; i < std::min(CHARS, (page % 2 + 1) * PER_PAGE); ++i) {
            const Area a = AreaOf(i);
            Pen(Read(i, taught), a.sx, a.sy);
            GetFeature(a.sx, a.sy, a.ex, a.ey, f);
            talmRight[taught] += matching(f) == GLYPHS[i].ch;
            // The floor counts what the area holds, or it is no floor.
            const uint8_t* px = pcat::picture().px + a.sy * pcat::WIDTH + a.sx;
            int ink = 0;
            for (int y = 0; y <= a.ey - a.sy; ++y)
                for (int x = 0; x <= a.ex - a.sx; ++x) ink += px[y * pcat::WIDTH + x] == INK;
            if (AreaInk(px, pcat::WIDTH, a.ex - a.sx + 1, a.ey - a.sy + 1, INK) != ink) {
                std::fprintf(stderr, "compare: the %s floor counts the ink of character %d wrong\n", FloorUnit(), i);
                std::exit(1);
            }
        }
        const uint8_t* px = pcat::picture().px;
        pages[page].assign(px, px + sizeof pcat::picture().px);
    }
}

Fixture& The() {
    static Fixture f;
    return f;
}

// Runs `read` on each character, page by page. Only the reading is timed
// (the benchmarks that call this use manual time): the page switch copies
// the whole picture, and pausing the timer would cost more than a floor.
template <class Reading>
void EachChar(benchmark::State& state, Reading read, bool taught = false) {
    using Clock = std::chrono::steady_clock;
    Fixture& fx = The();
    for (auto _ : state) {
        Clock::duration spent{};
        for (int page = 0; page < 2; ++page) {
            fx.Show(2 * taught + page);
            const Clock::time_point start = Clock::now();
            for (int i = page * PER_PAGE; i < std::min(CHARS, (page + 1) * PER_PAGE); ++i) read(i);
            spent += Clock::now() - start;
        }
        state.SetIterationTime(std::chrono::duration<double>(spent).count());
    }
    state.SetItemsProcessed(state.iterations() * CHARS);
}

void TalmOneChar(benchmark::State& state, bool taught) {
    EachChar(
        state,
        [](int i) {
            const Area a = AreaOf(i);
            CHR_FEATURE f;
            GetFeature(a.sx, a.sy, a.ex, a.ey, f);
            benchmark::DoNotOptimize(matching(f));
        },
        taught);
    state.counters["right_of_36"] = The().talmRight[taught];
}
void BM_TalmOneChar(benchmark::State& state) { TalmOneChar(state, false); }
// The two halves of one character: its features, and matching them.
void BM_TalmFeatures(benchmark::State& state) {
    EachChar(state, [](int i) {
        const Area a = AreaOf(i);
        CHR_FEATURE f;
        GetFeature(a.sx, a.sy, a.ex, a.ey, f);
        benchmark::DoNotOptimize(f);
    });
}

// The features' first step alone, the area read into bits (beside
// BM_AreaInk, which looks at the same bytes), and the pointer hidden and
// shown twice around it as GetFeature does.
void BM_TalmAreaBits(benchmark::State& state) {
    EachChar(state, [](int i) {
        const Area a = AreaOf(i);
        InkBits bits;
        benchmark::DoNotOptimize(ReadInkBits(a.sx, a.sy, a.ex, a.ey, INK, bits));
        benchmark::DoNotOptimize(bits);
    });
}
void BM_TalmPointer(benchmark::State& state) {
    EachChar(state, [](int) {
        mouseoff();
        mouseon();
        mouseoff();
        mouseon();
    });
}

void BM_TalmMatching(benchmark::State& state) {
    static CHR_FEATURE read[CHARS];
    static const bool once = [] {
        for (int i = 0; i < CHARS; ++i) {
            The().Show(i / PER_PAGE);
            const Area a = AreaOf(i);
            GetFeature(a.sx, a.sy, a.ex, a.ey, read[i]);
        }
        return true;
    }();
    (void)once;
    EachChar(state, [](int i) { benchmark::DoNotOptimize(matching(read[i])); });
}

void BM_TalmOneCharTaught(benchmark::State& state) { TalmOneChar(state, true); }

void BM_AreaCopy(benchmark::State& state) {
    static uint8_t copy[AREA * AREA];
    EachChar(state, [](int i) {
        const Area a = AreaOf(i);
        const int w = a.ex - a.sx + 1;
        for (int y = a.sy; y <= a.ey; ++y) std::memcpy(copy + (y - a.sy) * w, pcat::picture().px + y * pcat::WIDTH + a.sx, size_t(w));
        benchmark::ClobberMemory();
    });
}

void BM_AreaInk(benchmark::State& state) {
    EachChar(state, [](int i) {
        const Area a = AreaOf(i);
        const uint8_t* px = pcat::picture().px + a.sy * pcat::WIDTH + a.sx;
        benchmark::DoNotOptimize(AreaInk(px, pcat::WIDTH, a.ex - a.sx + 1, a.ey - a.sy + 1, INK));
    });
    state.SetLabel(FloorUnit());
}

void BM_TableRead(benchmark::State& state) {
    EachChar(state, [](int) { benchmark::DoNotOptimize(TableRead(The().table, sizeof The().table)); });
    state.SetLabel(FloorUnit());
}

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

void BM_ZinniaOneChar(benchmark::State& state) {
    zinnia_recognizer_t* r = zinnia_recognizer_new();
    if (!zinnia_recognizer_open(r, ZINNIA_MODEL)) {
        state.SkipWithError(zinnia_recognizer_strerror(r));
        zinnia_recognizer_destroy(r);
        return;
    }
    std::vector<zinnia_character_t*> chars;
    for (int i = 0; i < CHARS; ++i) {
        zinnia_character_t* c = zinnia_character_new();
        zinnia_character_set_width(c, 100);
        zinnia_character_set_height(c, 100);
        const std::vector<Stroke> strokes = Read(i, false);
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

}  // namespace

int main(int argc, char** argv) {
    const std::vector<Task> tasks = {
        {"BM_TalmOneChar", BM_TalmOneChar, true},
        {"BM_TalmOneCharTaught", BM_TalmOneCharTaught, true},
        {"BM_TalmFeatures", BM_TalmFeatures, true},
        {"BM_TalmMatching", BM_TalmMatching, true},
        {"BM_TalmAreaBits", BM_TalmAreaBits, true},
        {"BM_TalmPointer", BM_TalmPointer, true},
        {"BM_TalmLine", BM_TalmLine, false},
        {"BM_ZinniaOneChar", BM_ZinniaOneChar, false},
        {"BM_AreaCopy", BM_AreaCopy, true},
        {"BM_AreaInk", BM_AreaInk, true},
        {"BM_TableRead", BM_TableRead, true},
    };
    // Times of one character over each other, taken round by round.
    const std::vector<Ratio> ratios = {
        {"BM_TalmOneChar/floor", {"BM_TalmOneChar"}, {"BM_AreaInk", "BM_TableRead"}},
        {"BM_TalmOneCharTaught/floor", {"BM_TalmOneCharTaught"}, {"BM_AreaInk", "BM_TableRead"}},
        {"BM_TalmLine/floor", {"BM_TalmLine"}, {"BM_AreaInk", "BM_TableRead"}},
        {"BM_ZinniaOneChar/BM_TalmOneChar", {"BM_ZinniaOneChar"}, {"BM_TalmOneChar"}},
    };
    benchmark::AddCustomContext("talm_kernel", KernelName(KernelChosen()));
    benchmark::AddCustomContext("talm_characters", "unseen");
    return RunInterleaved(argc, argv, tasks, ratios);
}
