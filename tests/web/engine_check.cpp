// The page's engine held to its plain loops: built by the web build and run
// under Node, it reads random drawings (areas of 1 to 140 columns, strokes,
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

namespace {

std::mt19937 rng{20270103};
int Rand(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }

void Dot(int x, int y, int c) {
    if (x >= 0 && y >= 0 && x < pcat::WIDTH && y < pcat::HEIGHT) pcat::picture().px[y * pcat::WIDTH + x] = uint8_t(c);
}

void Scribble(int sx, int sy, int ex, int ey, int ink) {
    for (int s = Rand(0, 6); s > 0; --s) {
        const int c = Rand(0, 4) == 0 ? Rand(0, 15) : ink;
        int x = Rand(sx - 8, ex + 8), y = Rand(sy - 8, ey + 8);
        const int kind = Rand(0, 2), len = Rand(1, 80);
        for (int i = 0; i < len; ++i) {
            if (kind == 0) {  // a wandering 3-pixel pen
                x += Rand(-1, 1);
                y += Rand(-1, 1);
                for (int d = -1; d <= 1; ++d) Dot(x + d, y, c), Dot(x, y + d, c);
            } else if (kind == 1) {  // a straight bar
                Dot(x + i, y, c);
            } else {
                Dot(Rand(sx - 3, ex + 3), Rand(sy - 3, ey + 3), c);
            }
        }
    }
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
            Scribble(sx, sy, ex, ey, ink);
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
