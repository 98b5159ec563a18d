// The area's bits turned, rows into columns, for the walks that go one pixel
// a column: every word of the result checked against the bits it was turned
// from, on every vector unit the processor has and on the plain loop.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "graphics.h"
#include "inkbits.h"
#include "kernel.h"
#include "mouselib.h"
#include "pcat.h"

namespace {

// Bits of an area with rows `stride` words apart, in words that go on past
// it: the rows below it and the bits right of it are junk the transpose
// must leave out.
struct Area {
    std::vector<uint64_t> words;
    InkBits bits{};
};

enum class Ink { random, sparse, dense, full, none };

uint64_t Word(std::mt19937_64& rng, Ink ink) {
    switch (ink) {
    case Ink::random: return rng();
    case Ink::sparse: return rng() & rng() & rng();
    case Ink::dense: return rng() | rng();
    case Ink::full: return ~uint64_t(0);
    case Ink::none: return 0;
    }
    return 0;
}

Area Make(std::mt19937_64& rng, int x0, int y0, int w, int h, int stride, Ink ink) {
    Area a;
    a.words.resize(std::size_t(h + 9) * std::size_t(stride));
    for (std::size_t i = 0; i < a.words.size(); ++i) {
        const int row = int(i) / stride, word = int(i) % stride;
        const uint64_t v = Word(rng, ink), junk = rng();
        const int inside = row >= h ? 0 : std::min(64, std::max(0, w - 64 * word));
        const uint64_t mask = inside == 64 ? ~uint64_t(0) : (uint64_t(1) << inside) - 1;
        a.words[i] = (v & mask) | (junk & ~mask);
    }
    a.bits = {x0, y0, x0 + w - 1, y0 + h - 1, stride, a.words.data()};
    return a;
}

// Empty when out is in turned, else where it is not.
std::string Turned(const InkBits& in, const InkBits& out) {
    const int w = in.x1 - in.x0 + 1, h = in.y1 - in.y0 + 1;
    if (out.x0 != in.y0 || out.y0 != in.x0 || out.x1 != in.y1 || out.y1 != in.x1) return "corners not swapped";
    if (out.stride != (h + 63) / 64) return "stride " + std::to_string(out.stride);
    for (int r = 0; r < w; ++r)
        for (int word = 0; word < out.stride; ++word) {
            uint64_t want = 0;
            for (int b = 0; b < 64 && 64 * word + b < h; ++b)
                if (in.at(in.x0 + r, in.y0 + 64 * word + b)) want |= uint64_t(1) << b;
            const uint64_t got = out.bits[r * out.stride + word];
            if (got != want) {
                char line[120];
                std::snprintf(line, sizeof line, "row %d word %d: %016llx, not %016llx", r, word,
                              static_cast<unsigned long long>(got), static_cast<unsigned long long>(want));
                return line;
            }
        }
    for (int i = 0; i < 16; ++i)
        if (out.bits[w * out.stride + i] != 0) return "spare word " + std::to_string(i) + " after the last row set";
    return "";
}

std::string Name(int w, int h, int stride) {
    return std::to_string(w) + " by " + std::to_string(h) + ", rows " + std::to_string(stride) + " words apart";
}

class Transpose : public ::testing::Test {
protected:
    std::mt19937_64 rng{20270103};

    void TearDown() override {
        InkBitsTransposePlain(false);
        InkBitsUse(KernelChosen());
    }

    int Rand(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }

    // Every vector unit the processor has, and each of them with the plain
    // loop forced.
    template <class Check>
    void OnEveryWay(Check check) {
        int n = 0;
        const Kernel* k = KernelsAvailable(n);
        for (int i = 0; i < n; ++i)
            for (bool plain : {false, true}) {
                ASSERT_TRUE(InkBitsUse(k[i]));
                InkBitsTransposePlain(plain);
                check(std::string(KernelName(k[i])) + (plain ? ", plain forced" : ""));
                if (HasFailure()) return;
            }
    }

    // A transpose of all ones over the rows of the next one, so that rows
    // or spare words it fails to write show.
    void Soil(int w, int h) {
        Area a = Make(rng, 0, 0, w, h, (w + 63) / 64, Ink::full);
        InkBits out;
        ASSERT_TRUE(TransposeInkBits(a.bits, out));
    }

    void Expect(const Area& a, const std::string& way) {
        const int w = a.bits.x1 - a.bits.x0 + 1, h = a.bits.y1 - a.bits.y0 + 1;
        Soil(std::min(128, w + 20), 128);
        InkBits out;
        ASSERT_TRUE(TransposeInkBits(a.bits, out)) << Name(w, h, a.bits.stride);
        ASSERT_EQ(Turned(a.bits, out), "") << Name(w, h, a.bits.stride) << ", " << way;
    }
};

TEST_F(Transpose, TheBlocksAreTakenWhereTheProcessorHasThem) {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init();
    const bool gfni = __builtin_cpu_supports("gfni") && __builtin_cpu_supports("avx512vbmi");
#else
    const bool gfni = false;
#endif
    int n = 0;
    const Kernel* k = KernelsAvailable(n);
    for (int i = 0; i < n; ++i) {
        ASSERT_TRUE(InkBitsUse(k[i]));
        EXPECT_EQ(InkBitsTransposeInBlocks(), gfni && k[i] == Kernel::avx512) << KernelName(k[i]);
        InkBitsTransposePlain(true);
        EXPECT_FALSE(InkBitsTransposeInBlocks()) << KernelName(k[i]);
        InkBitsTransposePlain(false);
    }
}

TEST_F(Transpose, EverySizeUpTo128AroundTheBlocksEdges) {
    const int sides[] = {1, 2, 7, 8, 9, 31, 33, 56, 63, 64, 65, 72, 100, 101, 120, 127, 128};
    OnEveryWay([&](const std::string& way) {
        for (int w : sides)
            for (int h : sides) {
                const Area a = Make(rng, Rand(-200, 700), Rand(-200, 500), w, h, (w + 63) / 64, Ink::random);
                Expect(a, way);
                if (HasFailure()) return;
            }
    });
}

TEST_F(Transpose, RandomAreasUpTo128) {
    const Ink inks[] = {Ink::random, Ink::sparse, Ink::dense, Ink::full, Ink::none};
    OnEveryWay([&](const std::string& way) {
        for (int n = 0; n < 600; ++n) {
            const int w = Rand(1, 128), h = Rand(1, 128);
            // Rows longer than they need be, as a caller may keep them.
            const int stride = (w + 63) / 64 + (n % 5 == 0 ? Rand(1, 2) : 0);
            const Area a = Make(rng, Rand(-200, 700), Rand(-200, 500), w, h, stride, inks[n % 5]);
            Expect(a, way);
            if (HasFailure()) return;
        }
    });
}

TEST_F(Transpose, BiggerAreasGoThePlainWay) {
    OnEveryWay([&](const std::string& way) {
        for (int n = 0; n < 12; ++n) {
            // Up to the largest a reading takes, one side or both past 128.
            const int w = n == 0 ? INK_BITS_MAX_SIDE : Rand(n % 3 == 1 ? 1 : 129, n % 2 ? 300 : INK_BITS_MAX_SIDE);
            const int h = n == 0 ? INK_BITS_MAX_SIDE : Rand(n % 3 == 2 ? 1 : 129, n % 2 ? 300 : INK_BITS_MAX_SIDE);
            const Area a = Make(rng, Rand(-50, 50), Rand(-50, 50), w, h, (w + 63) / 64, Ink::random);
            // Soiled first to their full size.
            Area soil = Make(rng, 0, 0, w + 16, h, (w + 16 + 63) / 64, Ink::full);
            InkBits out;
            ASSERT_TRUE(TransposeInkBits(soil.bits, out) || w + 16 > INK_BITS_MAX_SIDE);
            ASSERT_TRUE(TransposeInkBits(a.bits, out));
            ASSERT_EQ(Turned(a.bits, out), "") << Name(w, h, a.bits.stride) << ", " << way;
        }
    });
}

TEST_F(Transpose, RefusedAreasChangeNothing) {
    std::vector<uint64_t> words(16 * 1026, 0);
    const InkBits ok{10, 20, 30, 40, 1, words.data()};
    const struct {
        const char* what;
        InkBits in;
    } cases[] = {
        {"inside out across", {30, 20, 10, 40, 1, words.data()}},
        {"inside out down", {10, 40, 30, 20, 1, words.data()}},
        {"wider than a reading", {0, 0, INK_BITS_MAX_SIDE, 5, 17, words.data()}},
        {"taller than a reading", {0, 0, 5, INK_BITS_MAX_SIDE, 1, words.data()}},
        {"rows too short for it", {0, 0, 64, 5, 1, words.data()}},
    };
    for (const auto& c : cases) {
        InkBits out = ok;
        EXPECT_FALSE(TransposeInkBits(c.in, out)) << c.what;
        EXPECT_EQ(out.bits, ok.bits) << c.what;
        EXPECT_EQ(out.x1, ok.x1) << c.what;
    }
    // Its own result cannot be turned back in place.
    InkBits once, twice = ok;
    ASSERT_TRUE(TransposeInkBits(ok, once));
    EXPECT_FALSE(TransposeInkBits(once, twice));
    EXPECT_EQ(twice.bits, ok.bits);
}

// The transpose of a real reading of the PC/AT's picture, which leaves rows
// of earlier, larger readings in its store past the rows it reads.
TEST_F(Transpose, ReadingsOfThePictureTurnAsGetpixelSeesThem) {
    pcat::reset(pcat::MouseDriver::ms);
    OnEveryWay([&](const std::string& way) {
        for (int n = 0; n < 60; ++n) {
            std::memset(pcat::picture().px, 7, std::size_t(pcat::WIDTH) * pcat::HEIGHT);
            for (int d = 0; d < 4000; ++d) pcat::picture().set(Rand(0, pcat::WIDTH - 1), Rand(0, pcat::HEIGHT - 1), uint8_t(Rand(0, 1) ? 0 : 3));
            InkBits big;
            ASSERT_TRUE(ReadInkBits(0, 0, 300, 300, 0, big));
            const int w = Rand(1, n % 4 ? 128 : 400), h = Rand(1, n % 4 ? 128 : 400);
            const int x0 = Rand(0, pcat::WIDTH - w), y0 = Rand(0, pcat::HEIGHT - h);
            InkBits in, out;
            ASSERT_TRUE(ReadInkBits(x0, y0, x0 + w - 1, y0 + h - 1, 0, in));
            ASSERT_TRUE(TransposeInkBits(in, out));
            for (int x = x0; x <= x0 + w - 1; ++x)
                for (int y = y0; y <= y0 + h - 1; ++y)
                    ASSERT_EQ(out.at(y, x), getpixel(x, y) == 0) << "pixel (" << x << "," << y << ") of " << Name(w, h, in.stride) << ", " << way;
            ASSERT_EQ(Turned(in, out), "") << Name(w, h, in.stride) << ", " << way;
        }
    });
}

}  // namespace
