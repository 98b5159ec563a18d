// GTEXT: the built-in bitmap font (94 glyphs, 7x16 at an advance of 8) and
// text output in it.
#pragma once

#include <cstdint>

extern const uint16_t gfont[94 * 7];

// Draws `text` in the current colour, placed at (x, y) by the justification:
// h 0 left, 1 centre, 2 right; v 0 bottom, 1 centre, 2 top. The caller's line
// settings are as before afterwards.
void gtextxy(int x, int y, const char* text);
void setgtextjustify(int h, int v);
void gcharxy(int x, int y, char c);
