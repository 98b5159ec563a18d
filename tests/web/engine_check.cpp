// The page's engine held to its plain loops: built by the web build and run
// under Node, it reads random drawings (areas of 1 to 141 columns, strokes,
// bars and stray pixels, some in colours that are not ink) and the 36 pen-
// drawn characters on the page's vector unit and on the plain loops of the
// same module, and stops at the first feature or nearest entry that differs.
// Prints one line; status 0 when every reading agreed, 1 at a difference.
#include <cstdio>
#include <cstring>
#include <random>

#include "drawn.h"
#include "inkbits.h"
#include "kernel.h"
#include "table.h"
#include "tests/support/scribble.h"

namespace {

std::mt19937 rng{20270103};
int Rand(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }

void Dot(int x, int y, int c) {
    if (x >= 0 && y >= 0 && x < pcat::WIDTH && y < pcat::HEIGHT) pcat::picture().px[y * pcat::WIDTH + x] = uint8_t(c);
}

struct Read {
    int16_t f[CHR_FEATURE_SIZE];
    int nearest;
};

Read On(Kernel k, int sx, int sy, int ex, int ey) {
    InkBitsUse(k);
    TableUse(k);
    Read r;
    GetFeature(sx, sy, ex, ey, r.f);
    r.nearest = matching(r.f);
    return r;
}

bool Agree(const Read& a, const Read& b) { return std::memcmp(a.f, b.f, sizeof a.f) == 0 && a.nearest == b.nearest; }

}  // namespace

int main() {
    const Kernel unit = KernelChosen();
    drawn::TeachTable();
    const int drawings = 20000;
    for (int n = 0; n < drawings + drawn::CHARS; ++n) {
        int sx, sy, ex, ey;
        std::memset(pcat::picture().px, drawn::PAPER, sizeof pcat::picture().px);
        if (n < drawings) {
            const int ink = Rand(0, 3) == 0 ? 15 : 0;
            SetCHR_COLOR(ink);
            const int w = Rand(0, 140), h = Rand(1, 140);
            sx = Rand(0, pcat::WIDTH - 1 - w);
            sy = Rand(0, pcat::HEIGHT - 1 - h);
            ex = sx + w;
            ey = sy + h;
            scribble::Draw(sx, sy, ex, ey, ink, Rand, Dot);
        } else {
            SetCHR_COLOR(drawn::INK);
            const drawn::Area a = drawn::AreaOf(n - drawings);
            drawn::Pen(drawn::Read(n - drawings, false), a.sx, a.sy);
            sx = a.sx, sy = a.sy, ex = a.ex, ey = a.ey;
        }
        pcat::picture().touch();
        const Read got = On(unit, sx, sy, ex, ey), want = On(Kernel::plain, sx, sy, ex, ey);
        if (!Agree(got, want)) {
            std::printf("engine_check: drawing %d, area (%d,%d)-(%d,%d): %s and plain differ\n", n, sx, sy, ex, ey,
                        KernelName(unit));
            for (int i = 0; i < CHR_FEATURE_SIZE; ++i)
                if (got.f[i] != want.f[i]) std::printf("  feature %d: %d against %d\n", i, got.f[i], want.f[i]);
            if (got.nearest != want.nearest) std::printf("  nearest %d against %d\n", got.nearest, want.nearest);
            return 1;
        }
    }
    std::printf("engine_check: %d drawings and the %d characters read alike on %s and plain\n", drawings, drawn::CHARS,
                KernelName(unit));
    return 0;
}
