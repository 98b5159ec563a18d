// Random drawings for the engine's tests: strokes, blots and stray pixels in
// and around an area, some of them in colours that are not ink. rand(lo, hi)
// gives a number from lo to hi; dot(x, y, c) sets a pixel, wherever it is.
#pragma once

namespace scribble {

template <class Rand, class Dot>
void Draw(int sx, int sy, int ex, int ey, int ink, Rand&& rand, Dot&& dot) {
    const int shapes = rand(0, 6);
    for (int s = 0; s < shapes; ++s) {
        const int c = rand(0, 4) == 0 ? rand(0, 15) : ink;
        int x = rand(sx - 8, ex + 8), y = rand(sy - 8, ey + 8);
        const int kind = rand(0, 2), len = rand(1, 60);
        for (int i = 0; i < len; ++i) {
            if (kind == 0) {  // a wandering 3-pixel pen
                x += rand(-1, 1);
                y += rand(-1, 1);
                for (int d = -1; d <= 1; ++d) dot(x + d, y, c), dot(x, y + d, c);
            } else if (kind == 1) {  // a straight bar
                dot(x + i, y, c);
            } else {  // a stray pixel
                dot(rand(sx - 3, ex + 3), rand(sy - 3, ey + 3), c);
            }
        }
    }
}

}  // namespace scribble
