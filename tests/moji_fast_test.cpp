// The recogniser reads the picture a row at a time and searches a table of
// its taught vectors; here each is checked against the reading it must
// reproduce exactly, written out pixel by pixel and entry by entry, on
// random drawings and random tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>
#include <utility>

#include "graphics.h"
#include "moji.h"
#include "mojidetail.h"
#include "mouselib.h"
#ifdef TALM_PC98
#include "machine/pc98/pc98.h"
#else
#include "pcat.h"
#endif
#include "bench/glyphs.h"
#include "tests/support/scribble.h"
#include "inkbits.h"
#include "table.h"

namespace {

// The picture the engine reads: the PC/AT's VGA memory, or the active plane
// of the PC-9801's board.
#ifdef TALM_PC98
namespace screen {
constexpr int WIDTH = pc98::WIDTH, HEIGHT = pc98::HEIGHT;
uint8_t* px() { return pc98::active_pixels; }
void reset() { pc98::reset(pc98::MouseDriver::nec); }
}  // namespace screen
#else
namespace screen {
constexpr int WIDTH = pcat::WIDTH, HEIGHT = pcat::HEIGHT;
uint8_t* px() { return pcat::picture().px; }
void reset() { pcat::reset(pcat::MouseDriver::ms); }
}  // namespace screen
#endif

using Vec = std::array<int16_t, CHR_FEATURE_SIZE>;

constexpr int PAPER = 7;

// ---- the reading as described, one getpixel at a time -------------------------

bool Ink(int x, int y) { return int(getpixel(x, y)) == GetCHR_COLOR(); }

int Runs(int sx, int sy, int ex, int ey) {
    int runs = 0;
    bool in = false;
    auto visit = [&](int x, int y) {
        const bool on = Ink(x, y);
        if (on && !in) ++runs;
        in = on;
    };
    if (std::abs(ey - sy) > std::abs(ex - sx)) {
        if (sy > ey) {
            std::swap(sx, ex);
            std::swap(sy, ey);
        }
        for (int y = sy; y <= ey; ++y) visit(sx + int(int64_t(ex - sx) * (y - sy) / (ey - sy)), y);
    } else {
        if (sx == ex) return 0;
        if (sx > ex) {
            std::swap(sx, ex);
            std::swap(sy, ey);
        }
        for (int x = sx; x <= ex; ++x) visit(x, sy + int(int64_t(ey - sy) * (x - sx) / (ex - sx)));
    }
    return runs;
}

int Spread(int sx, int y, int ex) {
    const int width = ex - sx;
    if (width <= 0) return 0;
    int left = sx;
    while (left < ex && !Ink(left, y)) ++left;
    int right = ex;
    while (right > left && !Ink(right, y)) --right;
    return (right - left) * 3 / width;
}

Vec Described(int sx, int sy, int ex, int ey) {
    int left = ex, top = ey, right = sx, bottom = sy;
    for (int x = sx; x <= ex; ++x)
        for (int y = sy; y <= ey; ++y)
            if (Ink(x, y)) {
                top = std::min(top, y);
                left = std::min(left, x);
                right = std::max(right, x);
                break;
            }
    bool found = false;
    for (int y = ey; y >= top && !found; --y)
        for (int x = left; x <= right && !found; ++x)
            if (Ink(x, y)) {
                bottom = y;
                found = true;
            }
    const int m = (ey - sy) / 20;
    left = std::max(left - m, sx);
    top = std::max(top - m, sy);
    right = std::min(right + m, ex);
    bottom = std::min(bottom + m, ey);
    int px[5], py[5];
    for (int i = 0; i < 5; ++i) {
        px[i] = left + (right - left) * i / 4;
        py[i] = top + (bottom - top) * i / 4;
    }
    static const int probes[20][4] = {
        {1, 0, 1, 4}, {2, 0, 2, 4}, {3, 0, 3, 4}, {0, 1, 4, 1}, {0, 2, 4, 2}, {0, 3, 4, 3}, {0, 0, 4, 4},
        {0, 4, 4, 0}, {2, 0, 0, 2}, {0, 2, 2, 4}, {2, 0, 4, 2}, {4, 2, 2, 4}, {1, 0, 0, 1}, {0, 3, 1, 4},
        {3, 0, 4, 1}, {4, 3, 3, 4}, {1, 0, 4, 3}, {0, 1, 3, 4}, {3, 0, 0, 3}, {4, 1, 1, 4},
    };
    Vec v;
    for (int i = 0; i < 20; ++i) v[i] = int16_t(Runs(px[probes[i][0]], py[probes[i][1]], px[probes[i][2]], py[probes[i][3]]));
    const int w = px[4] - px[0], h = py[4] - py[0];
    v[20] = int16_t(w > 0 ? h * 4 / w : 0);
    v[21] = int16_t(h * 4 / (ey - sy));
    v[22] = int16_t((ey - py[0]) * 4 / (ey - sy));
    for (int i = 0; i < 3; ++i) v[23 + i] = int16_t(Spread(px[0], py[i + 1], px[4]));
    return v;
}

// ---- random drawings ------------------------------------------------------------

class Drawings : public ::testing::Test {
protected:
    std::mt19937 rng{20261222};

    void SetUp() override {
        screen::reset();
        initmouse();
        MOJI_Reset();
        Clear();
    }
    void TearDown() override {
        InkBitsUse(KernelChosen());
        InkBitsGroupWalks(true);
        MOJI_Reset();
    }

    static void Clear() { std::memset(screen::px(), PAPER, std::size_t(screen::WIDTH) * screen::HEIGHT); }

    int Rand(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }

    void Dot(int x, int y, int c) {
        if (x >= 0 && y >= 0 && x < screen::WIDTH && y < screen::HEIGHT) screen::px()[y * screen::WIDTH + x] = uint8_t(c);
    }

    // Strokes, blots and stray pixels in and around the area, some of them
    // in colours that are not ink.
    void Scribble(int sx, int sy, int ex, int ey) {
        scribble::Draw(
            sx, sy, ex, ey, GetCHR_COLOR(), [&](int lo, int hi) { return Rand(lo, hi); },
            [&](int x, int y, int c) { Dot(x, y, c); });
    }
};

// The vector units the processor has, to read the picture, walk the
// probes and search the table on.
std::vector<Kernel> Units() {
    int n = 0;
    const Kernel* k = KernelsAvailable(n);
    return {k, k + n};
}

// The ways the picture is read and its probes walked: on every unit, and
// on AVX-512 both with the steep probes walked together and each alone, as
// a processor without AVX512_BITALG walks them.
struct Reading {
    Kernel unit;
    bool together;
};
std::vector<Reading> Readings() {
    std::vector<Reading> all;
    for (Kernel k : Units()) {
        if (k == Kernel::avx512 && InkBitsGroupWalks(true)) all.push_back({k, true});
        all.push_back({k, false});
    }
    InkBitsGroupWalks(true);
    return all;
}
bool Use(const Reading& r) { return InkBitsUse(r.unit) && InkBitsGroupWalks(r.together); }
std::string Name(const Reading& r) { return std::string(KernelName(r.unit)) + (r.together ? " together" : ""); }

TEST_F(Drawings, FeaturesMatchTheColumnScanOnRandomDrawings) {
    // Areas anywhere, also across the screen's edges and wholly off it,
    // where getpixel reads 0: with ink 0 that is all ink.
    const int inks[] = {0, 0, 12, 15, PAPER};
    for (const Reading& unit : Readings()) {
        ASSERT_TRUE(Use(unit));
        for (int n = 0; n < 3000; ++n) {
            Clear();
            SetCHR_COLOR(inks[Rand(0, 4)]);
            const int w = Rand(0, 110), h = Rand(1, 110);
            const int sx = Rand(-w - 20, screen::WIDTH + 10), sy = Rand(-h - 20, screen::HEIGHT + 10);
            const int ex = sx + w, ey = sy + h;
            Scribble(sx, sy, ex, ey);
            Vec got;
            GetFeature(sx, sy, ex, ey, got.data());
            ASSERT_EQ(got, Described(sx, sy, ex, ey))
                << "drawing " << n << ", area (" << sx << "," << sy << ")-(" << ex << "," << ey << "), ink "
                << GetCHR_COLOR() << ", unit " << Name(unit);
        }
    }
}

// The area's bits, the ink's first and last rows and its columns put
// together, against getpixel, for every width from one column to past two
// words and areas up against the screen's edges or across them. The reading
// before each one leaves every stored word set, so a word the reading does
// not write shows.
TEST_F(Drawings, AreaIsReadIntoTheBitsGetpixelGives) {
    for (Kernel unit : Units()) {
        ASSERT_TRUE(InkBitsUse(unit));
        for (int n = 0; n < 1200; ++n) {
            const int w = n % 200 + 1, h = Rand(1, 24);
            int sx = Rand(-8, screen::WIDTH - w + 8), sy = Rand(-4, screen::HEIGHT - h + 4);
            if (n % 5 == 0) sx = screen::WIDTH - w;  // the row ends the picture's
            if (n % 7 == 0) sy = screen::HEIGHT - h;
            const int ex = sx + w - 1, ey = sy + h - 1;
            InkBits bits;
            std::memset(screen::px(), GetCHR_COLOR(), std::size_t(screen::WIDTH) * 32);
            ASSERT_TRUE(ReadInkBits(0, 0, screen::WIDTH - 1, 31, GetCHR_COLOR(), bits));
            Clear();
            if (n % 6) Scribble(sx, sy, ex, ey);
            ASSERT_TRUE(ReadInkBits(sx, sy, ex, ey, GetCHR_COLOR(), bits));
            const std::string where = "area (" + std::to_string(sx) + "," + std::to_string(sy) + ")-(" + std::to_string(ex) + "," +
                                      std::to_string(ey) + "), unit " + KernelName(unit);
            ASSERT_EQ(bits.stride, (w - 1) / 64 + 1) << where;
            std::vector<uint64_t> columns(std::size_t(bits.stride), 0);
            int first = -1, last = -1;
            for (int y = sy; y <= ey; ++y) {
                bool any = false;
                for (int c = 0; c < 64 * bits.stride; ++c) {
                    const bool ink = c < w && Ink(sx + c, y);
                    ASSERT_EQ((bits.row(y)[c >> 6] >> (c & 63)) & 1, uint64_t(ink)) << where << ", pixel " << c << " of row " << y;
                    if (ink) columns[std::size_t(c >> 6)] |= uint64_t(1) << (c & 63);
                    any |= ink;
                }
                if (any && first < 0) first = y;
                if (any) last = y;
            }
            ASSERT_EQ(std::vector<uint64_t>(bits.columns, bits.columns + bits.stride), columns) << where;
            ASSERT_EQ(bits.inked, first >= 0) << where;
            if (first >= 0) {
                ASSERT_EQ(bits.firstInk, first) << where;
                ASSERT_EQ(bits.lastInk, last) << where;
            }
        }
    }
}

TEST_F(Drawings, ProbesMeetThePixelsTheDivisionNames) {
    for (const Reading& unit : Readings()) {
        ASSERT_TRUE(Use(unit));
        for (int n = 0; n < 3000; ++n) {
            Clear();
            SetCHR_COLOR(Rand(0, 1) ? 0 : 12);
            const int sx = Rand(-30, screen::WIDTH + 30), sy = Rand(-30, screen::HEIGHT + 30);
            // Some segments longer than two words of a row, which the
            // vector walks leave to a slower way.
            const int reach = n % 4 == 0 ? 400 : 120;
            const int ex = sx + Rand(-reach, reach), ey = sy + Rand(-reach, reach);
            Scribble(std::min(sx, ex), std::min(sy, ey), std::max(sx, ex), std::max(sy, ey));
            ASSERT_EQ(LineCheck(sx, sy, ex, ey), Runs(sx, sy, ex, ey))
                << "segment (" << sx << "," << sy << ")-(" << ex << "," << ey << "), unit " << Name(unit);
        }
    }
}

// Segments in areas of every width to two words of a row and past, and of
// heights either side of what the walks' byte lanes can count: each
// segment's runs as the division names its pixels, however many are walked
// at once and whichever way each lies (steep, shallow, of slope one, along
// a column or a row, a pixel or two long, at the area's edges).
TEST_F(Drawings, SegmentsWalkedAtOnceMeetThePixelsTheDivisionNames) {
    SetCHR_COLOR(0);
    for (const Reading& unit : Readings()) {
        ASSERT_TRUE(Use(unit));
        for (int n = 0; n < 500; ++n) {
            Clear();
            const int w = n % 7 == 0 ? Rand(129, 200) : Rand(1, 128), h = n % 5 == 0 ? Rand(230, 300) : Rand(1, 128);
            const int sx = Rand(0, screen::WIDTH - w), sy = Rand(0, screen::HEIGHT - h);
            const int ex = sx + w - 1, ey = sy + h - 1;
            const unsigned density = unsigned(Rand(0, 60));
            for (int y = sy; y <= ey; ++y)
                for (int x = sx; x <= ex; ++x)
                    if (rng() % 100 < density) Dot(x, y, 0);
            Scribble(sx, sy, ex, ey);
            InkBits bits;
            ASSERT_TRUE(ReadInkBits(sx, sy, ex, ey, 0, bits));
            auto at = [&](int lo, int hi) {
                const int k = Rand(0, 5);
                return k == 0 ? lo : k == 1 ? hi : Rand(lo, hi);
            };
            std::vector<InkSegment> segs;
            for (int i = Rand(1, 40); i > 0; --i) {
                const int x1 = at(sx, ex), y1 = at(sy, ey);
                int x2 = at(sx, ex), y2 = at(sy, ey);
                switch (Rand(0, 5)) {
                case 0: x2 = x1; break;  // down a column
                case 1: y2 = y1; break;  // along a row
                case 2: {                // a slope of one
                    const int right = ex - x1 >= x1 - sx ? 1 : -1, down = ey - y1 >= y1 - sy ? 1 : -1;
                    const int d = Rand(0, std::min(right > 0 ? ex - x1 : x1 - sx, down > 0 ? ey - y1 : y1 - sy));
                    x2 = x1 + right * d, y2 = y1 + down * d;
                    break;
                }
                case 3:  // a pixel or two
                    x2 = std::clamp(x1 + Rand(-1, 1), sx, ex), y2 = std::clamp(y1 + Rand(-1, 1), sy, ey);
                    break;
                default: break;
                }
                segs.push_back({x1, y1, x2, y2});
            }
            std::vector<int> runs(segs.size(), -1);
            InkRunsMany(bits, segs.data(), int(segs.size()), runs.data());
            for (std::size_t i = 0; i < segs.size(); ++i) {
                const InkSegment& g = segs[i];
                ASSERT_EQ(runs[i], Runs(g.sx, g.sy, g.ex, g.ey))
                    << "segment " << i << " of " << segs.size() << ", (" << g.sx << "," << g.sy << ")-(" << g.ex << "," << g.ey
                    << ") in the area (" << sx << "," << sy << ")-(" << ex << "," << ey << "), drawing " << n << ", unit " << Name(unit);
            }
        }
    }
}

// Areas of every width from one column to past two words a row, read into
// bits, and segments anywhere inside them (from one edge to the other, of
// no step and of one, vertical, steep and shallow, down and climbing) walked
// in those bits: bit by bit the pixels, and the runs the division names.
TEST_F(Drawings, EveryWidthIsReadAndWalkedAsThePixels) {
    for (Kernel unit : Units()) {
        ASSERT_TRUE(InkBitsUse(unit));
        for (int w = 1; w <= 130; ++w) {
            for (int round = 0; round < 6; ++round) {
                Clear();
                SetCHR_COLOR(Rand(0, 1) ? 0 : 12);
                const int h = round == 0 ? 1 : Rand(1, 140);
                // Mostly in the picture, where rows are read a vector at a
                // time; now and then across its edge.
                const bool inside = round != 5;
                const int x0 = inside ? Rand(0, screen::WIDTH - w) : Rand(-w, screen::WIDTH - 1);
                const int y0 = inside ? Rand(0, screen::HEIGHT - h) : Rand(-h, screen::HEIGHT - 1);
                const int x1 = x0 + w - 1, y1 = y0 + h - 1;
                Scribble(x0, y0, x1, y1);
                InkBits bits;
                ASSERT_TRUE(ReadInkBits(x0, y0, x1, y1, GetCHR_COLOR(), bits));
                bool inked = false;
                int firstInk = 0, lastInk = 0;
                for (int y = y0; y <= y1; ++y)
                    for (int x = x0; x <= x1; ++x) {
                        const bool ink = Ink(x, y);
                        ASSERT_EQ(bits.at(x, y), ink) << "pixel (" << x << "," << y << ") of a " << w << " by " << h
                                                      << " area, unit " << KernelName(unit);
                        if (ink) {
                            firstInk = inked ? firstInk : y;
                            lastInk = y;
                            inked = true;
                        }
                    }
                for (int x = x0; x <= x1; ++x) {
                    bool any = false;
                    for (int y = y0; y <= y1; ++y) any = any || Ink(x, y);
                    ASSERT_EQ(bool((bits.columns[(x - x0) >> 6] >> ((x - x0) & 63)) & 1), any)
                        << "column " << x << " of a " << w << " by " << h << " area, unit " << KernelName(unit);
                }
                ASSERT_EQ(bits.inked, inked);
                if (inked) {
                    ASSERT_EQ(std::make_pair(bits.firstInk, bits.lastInk), std::make_pair(firstInk, lastInk))
                        << "rows with ink of a " << w << " by " << h << " area, unit " << KernelName(unit);
                }
                for (int k = 0; k < 40; ++k) {
                    auto across = [&] { return Rand(0, 3) == 0 ? (Rand(0, 1) ? x0 : x1) : Rand(x0, x1); };
                    auto down = [&] { return Rand(0, 3) == 0 ? (Rand(0, 1) ? y0 : y1) : Rand(y0, y1); };
                    int sx = across(), sy = down(), ex = across(), ey = down();
                    if (k % 8 == 0) ex = sx;  // vertical
                    if (k % 8 == 1) {         // no step or one
                        ex = std::clamp(sx + Rand(-1, 1), x0, x1);
                        ey = sy;
                    }
                    if (k % 8 == 2) ey = std::clamp(sy + Rand(-1, 1), y0, y1);
                    ASSERT_EQ(InkRuns(bits, sx, sy, ex, ey), Runs(sx, sy, ex, ey))
                        << "segment (" << sx << "," << sy << ")-(" << ex << "," << ey << ") in a " << w << " by " << h
                        << " area at (" << x0 << "," << y0 << "), unit " << KernelName(unit);
                }
            }
        }
    }
}

// What the line reader cuts, in order: 'c' and the features for each
// character, ' ' for each wide gap.
struct Cut {
    std::string marks;
    std::vector<Vec> chars;
    bool operator==(const Cut&) const = default;
};

struct Recorder : LineCut {
    Cut cut;
    void character(const int16_t* f) override {
        cut.marks += 'c';
        Vec v;
        std::copy_n(f, CHR_FEATURE_SIZE, v.begin());
        cut.chars.push_back(v);
    }
    void space() override { cut.marks += ' '; }
};

// The line as described: each third column probed on every third row.
Cut DescribedCut(int sx, int sy, int ex, int ey) {
    Cut c;
    const int H = ey - sy, reach = H / 20 + 3;
    bool collecting = false;
    int start = 0, last = sx;
    auto read = [&] {
        c.marks += 'c';
        c.chars.push_back(Described(std::max(sx, start - reach), sy, std::min(ex, last + reach), ey));
    };
    for (int x = sx; x <= ex; x += 3) {
        bool ink = false;
        for (int y = sy; y <= ey && !ink; y += 3) ink = Ink(x, y);
        if (ink) {
            if (!collecting) start = x;
            collecting = true;
            last = x;
        }
        if (collecting && x - H / 10 > last) {
            read();
            collecting = false;
        }
        if (x - (2 * H) / 5 > last) {
            c.marks += ' ';
            last = x;
        }
    }
    if (collecting) read();
    return c;
}

TEST_F(Drawings, LineIsCutAsTheColumnProbesFindIt) {
    for (const Reading& unit : Readings()) {
        ASSERT_TRUE(Use(unit));
        for (int n = 0; n < 300; ++n) {
            Clear();
            SetCHR_COLOR(Rand(0, 3) ? 0 : 12);
            const int w = Rand(0, 700), h = Rand(1, 110);
            const int sx = Rand(-w / 2 - 20, screen::WIDTH - w / 2), sy = Rand(-h - 20, screen::HEIGHT + 10);
            const int ex = sx + w, ey = sy + h;
            for (int k = Rand(0, 12); k > 0; --k) {
                const int x = Rand(sx, ex);
                Scribble(x, sy, x + Rand(0, 40), ey);
            }
            Recorder r;
            CutLine(sx, sy, ex, ey, r);
            ASSERT_EQ(r.cut, DescribedCut(sx, sy, ex, ey))
                << "line " << n << ", area (" << sx << "," << sy << ")-(" << ex << "," << ey << "), unit " << Name(unit);
        }
    }
}

// ---- the table ------------------------------------------------------------------

// The nearest entry as the plain loop finds it: 32-bit sums, the first of
// equal distances.
int Nearest(const int16_t* q) {
    int32_t best = INT32_MAX;
    int index = -1;
    for (int i = 0; i < CharCount; ++i) {
        int32_t d = 0;
        for (int k = 0; k < CHR_FEATURE_SIZE; ++k) d += std::abs(int32_t(CHR[i]->features()[k]) - q[k]);
        if (d < best) {
            best = d;
            index = i;
        }
    }
    return index;
}

class Tables : public Drawings {
protected:
    void TearDown() override {
        TableUse(KernelChosen());
        MOJI_Reset();
    }

    // Values from a narrow range give many ties; the wide ranges leave the
    // byte lanes, and the widest saturate the 16-bit ones too.
    Vec Random(int range) {
        Vec v;
        for (int16_t& x : v) x = int16_t(Rand(-range, range));
        return v;
    }
};

TEST_F(Tables, SearchFindsThePlainLoopsEntryOnEveryVectorUnit) {
    const int ranges[] = {1, 3, 127, 129, 2000, 32767};
    for (Kernel unit : Units()) {
        ASSERT_TRUE(TableUse(unit));
        for (int range : ranges) {
            for (int round = 0; round < 12; ++round) {
                MOJI_Reset();
                const int entries = round == 0 ? CHR_MAX : Rand(1, CHR_MAX);
                for (int i = 0; i < entries; ++i) {
                    const Vec v = Random(Rand(0, 1) ? range : 2);
                    ASSERT_EQ(CharRegister(char('!' + i % 94), v.data()), 0);
                }
                for (int q = 0; q < 20; ++q) {
                    // Some queries repeat an entry, which must then win
                    // unless an earlier entry is as near.
                    Vec query = Random(range);
                    if (q % 4 == 0) std::copy_n(CHR[Rand(0, CharCount - 1)]->features(), CHR_FEATURE_SIZE, query.begin());
                    const int want = Nearest(query.data());
                    ASSERT_EQ(TableNearest(query.data()), want) << "range " << range << ", " << entries << " entries, unit " << KernelName(unit);
                    ASSERT_EQ(PlainNearest(query.data()), want);
                    ASSERT_EQ(matching(query.data()), CHR[want]->Char());
                }
            }
        }
    }
}

// The blocks of 64 at their edges, and a table that shrinks: a table of
// few characters, so that the blocks' ranges are narrow and whole blocks are
// passed over, searched after a full table of far entries was searched.
TEST_F(Tables, SearchHoldsAtTheBlocksEdgesAndAfterTheTableShrinks) {
    const int sizes[] = {1, 2, 63, 64, 65, 127, 128, 129, 960, 1023, 1024};
    for (Kernel unit : Units()) {
        ASSERT_TRUE(TableUse(unit));
        for (int size : sizes) {
            MOJI_Reset();
            for (int i = 0; i < CHR_MAX; ++i) {
                Vec far = Random(3);
                far[i % CHR_FEATURE_SIZE] = -100;
                ASSERT_EQ(CharRegister(char('a' + i % 26), far.data()), 0);
            }
            const Vec zero{};
            ASSERT_EQ(TableNearest(zero.data()), Nearest(zero.data()));
            MOJI_Reset();
            for (int i = 0; i < size; ++i) {
                Vec v = Random(4);
                v[0] = int16_t(i % 5 * 20);
                ASSERT_EQ(CharRegister(char('A' + i % 5), v.data()), 0);
            }
            for (int q = 0; q < 40; ++q) {
                Vec query = Random(4);
                query[0] = int16_t(Rand(-10, 90));
                if (q % 4 == 0) std::copy_n(CHR[Rand(0, CharCount - 1)]->features(), CHR_FEATURE_SIZE, query.begin());
                ASSERT_EQ(TableNearest(query.data()), Nearest(query.data())) << size << " entries, unit " << KernelName(unit);
            }
        }
    }
}

// Of two entries as near in different blocks, the one taught first wins
// whichever block is read first: entry 0 ('b') sits in the block after 64
// 'a's, which the search reads first when its range allows no less (their
// least distances equal) and second when a second 'b' widens the range to
// hold the drawing.
TEST_F(Tables, EqualDistancesInOtherBlocksGoToTheEntryTaughtFirst) {
    struct Case {
        const char* what;
        int16_t second;  // feature 0 of a second 'b', 0 for none
    };
    const Case cases[] = {{"the 'a's' block read first", 0}, {"the 'b's' block read first", -1}};
    for (Kernel unit : Units()) {
        ASSERT_TRUE(TableUse(unit));
        for (const Case& c : cases) {
            MOJI_Reset();
            Vec b{}, a{};
            b[0] = 1;
            a[1] = 1;
            ASSERT_EQ(CharRegister('b', b.data()), 0);
            for (int i = 0; i < 64; ++i) ASSERT_EQ(CharRegister('a', a.data()), 0);
            if (c.second) {
                b[0] = c.second;
                ASSERT_EQ(CharRegister('b', b.data()), 0);
            }
            const Vec zero{};
            EXPECT_EQ(TableNearest(zero.data()), 0) << c.what << ", unit " << KernelName(unit);
        }
    }
}

// A drawing's value that does not fit in a byte leaves the byte search to
// the wider one, in every place of the vector, the last two included; a
// value taken for a byte would wrap (32767 + 128 is negative in 16 bits)
// and pick the entries at the other end.
TEST_F(Tables, ValuesBeyondABytePassToTheWiderSearch) {
    const int places[] = {0, 7, 8, 15, 16, 23, 24, 25};
    const int16_t values[] = {INT16_MIN, -32641, -129, -128, 127, 128, 32640, INT16_MAX};
    for (Kernel unit : Units()) {
        ASSERT_TRUE(TableUse(unit));
        for (int k : places) {
            MOJI_Reset();
            for (int i = 0; i < 200; ++i) {
                Vec v = Random(3);
                v[k] = Rand(0, 1) ? -128 : 127;
                ASSERT_EQ(CharRegister(char('!' + i % 94), v.data()), 0);
            }
            for (int16_t value : values)
                for (int q = 0; q < 5; ++q) {
                    Vec query = Random(3);
                    query[k] = value;
                    ASSERT_EQ(TableNearest(query.data()), Nearest(query.data()))
                        << "feature " << k << " = " << value << ", unit " << KernelName(unit);
                }
        }
        // Every entry 255 or more from the drawing in bytes.
        MOJI_Reset();
        for (int i = 0; i < 100; ++i) {
            Vec v = Random(2);
            for (int16_t& x : v) x = int16_t(x - 126);
            ASSERT_EQ(CharRegister('x', v.data()), 0);
        }
        Vec query;
        query.fill(127);
        ASSERT_EQ(TableNearest(query.data()), Nearest(query.data())) << "unit " << KernelName(unit);
    }
}

TEST_F(Tables, TableFollowsTeachingAndReset) {
    Vec a{}, b{};
    a[3] = 2;
    b[3] = 1;
    ASSERT_EQ(CharRegister('a', a.data()), 0);
    const Vec zero{};
    EXPECT_EQ(matching(zero.data()), 'a');
    ASSERT_EQ(CharRegister('b', b.data()), 0);
    EXPECT_EQ(matching(zero.data()), 'b') << "an entry taught after a search takes part in the next";
    ASSERT_EQ(CharRegister('c', b.data()), 0);
    EXPECT_EQ(matching(zero.data()), 'b') << "an equal entry taught later never wins";
    MOJI_Reset();
    EXPECT_EQ(matching(zero.data()), -1);
    ASSERT_EQ(CharRegister('d', a.data()), 0);
    EXPECT_EQ(matching(zero.data()), 'd') << "a slot refilled after a reset holds its new vector";
}

// ---- characters drawn with the pen -----------------------------------------------

// The 36 characters of bench/glyphs.h and their variants, drawn with a
// 3-pixel pen as the drawing areas draw them, anywhere on the screen and up
// against its edges: what a hand gives the engine, where the random
// drawings above give it what a hand seldom does.
class PenDrawn : public Tables {
protected:
    void Pen(const std::vector<Stroke>& strokes, int ox, int oy) {
        for (const Stroke& s : strokes)
            for (std::size_t i = 0; i < s.size(); ++i) {
                const Point a = s[i], b = s[std::min(i + 1, s.size() - 1)];
                const int steps = std::max({std::abs(b.x - a.x), std::abs(b.y - a.y), 1});
                for (int k = 0; k <= steps; ++k) {
                    const int x = ox + a.x + (b.x - a.x) * k / steps, y = oy + a.y + (b.y - a.y) * k / steps;
                    for (int d = 0; d < 9; ++d) Dot(x + d % 3 - 1, y + d / 3 - 1, GetCHR_COLOR());
                }
            }
    }
};

TEST_F(PenDrawn, EveryUnitReadsThemAsDescribedAndPicksTheSameEntry) {
    SetCHR_COLOR(0);
    // A full table taught from variants 0 to 28 in one area.
    CHR_FEATURE f;
    for (unsigned v = 0; CharCount < CHR_MAX; ++v)
        for (int i = 0; i < 36 && CharCount < CHR_MAX; ++i) {
            Clear();
            Pen(Variant(GLYPHS[i], v), 40, 40);
            GetFeature(40, 40, 140, 140, f);
            ASSERT_EQ(CharRegister(GLYPHS[i].ch, f), 0);
        }
    // Unseen variants in areas anywhere, each read on every unit.
    for (int n = 0; n < 400; ++n) {
        Clear();
        const Glyph& g = GLYPHS[n % 36];
        const int sx = Rand(-20, screen::WIDTH - 80), sy = Rand(-20, screen::HEIGHT - 80);
        Pen(Variant(g, 1000 + unsigned(n)), sx, sy);
        const Vec want = Described(sx, sy, sx + 100, sy + 100);
        int first = -2;
        for (const Reading& unit : Readings()) {
            ASSERT_TRUE(Use(unit) && TableUse(unit.unit));
            Vec got;
            GetFeature(sx, sy, sx + 100, sy + 100, got.data());
            ASSERT_EQ(got, want) << "'" << g.ch << "' drawn at (" << sx << "," << sy << "), unit " << Name(unit);
            const int picked = TableNearest(got.data());
            ASSERT_EQ(picked, Nearest(got.data())) << "unit " << Name(unit);
            if (first == -2) first = picked;
            ASSERT_EQ(picked, first) << "unit " << Name(unit);
        }
    }
    InkBitsUse(KernelChosen());
    InkBitsGroupWalks(true);
}

}  // namespace
