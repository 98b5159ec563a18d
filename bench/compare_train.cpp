// Writes the training data of Zinnia's model for bench/compare: every glyph
// and 19 variants of it, one S-expression a line, as zinnia_learn reads them.
#include <cstdio>

#include "glyphs.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: compare_train OUT\n");
        return 2;
    }
    FILE* out = std::fopen(argv[1], "w");
    if (!out) {
        std::perror(argv[1]);
        return 1;
    }
    for (const Glyph& g : GLYPHS)
        for (unsigned v = 0; v < 20; ++v) {
            std::fprintf(out, "(character (value %c) (width 100) (height 100) (strokes", g.ch);
            for (const Stroke& s : Variant(g, v)) {
                std::fprintf(out, " (");
                for (const Point& p : s) std::fprintf(out, "(%d %d)", p.x, p.y);
                std::fprintf(out, ")");
            }
            std::fprintf(out, "))\n");
        }
    return std::fclose(out) == 0 ? 0 : 1;
}
