// The BGI graphics library of the PC/AT, over the VGA picture (640x480, 16
// colours). Coordinates are screen pixels from the top left; the viewport is
// always the whole screen. Every operation draws into the machine's picture.
#pragma once

#include <cstdint>

#include "machine/pcat/picture.h"

enum graphics_errors {
    grOk = 0,
    grNoInitGraph = -1,
    grNotDetected = -2,
    grFileNotFound = -3,
    grInvalidDriver = -4,
    grNoLoadMem = -5,
};

enum graphics_drivers { DETECT = 0, EGA = 3, VGA = 9 };
enum graphics_modes { VGALO = 0, VGAMED = 1, VGAHI = 2 };

enum line_styles { SOLID_LINE = 0, DOTTED_LINE = 1, CENTER_LINE = 2, DASHED_LINE = 3, USERBIT_LINE = 4 };
enum line_widths { NORM_WIDTH = 1, THICK_WIDTH = 3 };
enum putimage_ops { COPY_PUT = 0, XOR_PUT = 1, OR_PUT = 2, AND_PUT = 3, NOT_PUT = 4 };
enum fill_patterns { EMPTY_FILL = 0, SOLID_FILL = 1 };

struct linesettingstype {
    int linestyle;
    unsigned upattern;
    int thickness;
};

struct fillsettingstype {
    int pattern;
    int color;
};

void initgraph(int* graphdriver, int* graphmode, const char* pathtodriver);
int graphresult();  // the code of the last operation that set one; reading resets it to grOk
const char* grapherrormsg(int errorcode);
void closegraph();
void cleardevice();

int getmaxx();
int getmaxy();

void setcolor(int color);
int getcolor();
void setbkcolor(int color);
int getbkcolor();

// Style 4 (USERBIT_LINE): `upattern` repeats along the line from its start
// point, bit 0 for the first pixel; 0 bits leave the pixel alone. Thickness 3
// draws the line nine times, shifted by -1, 0, +1 in x and in y.
void setlinestyle(int linestyle, unsigned upattern, int thickness);
void getlinesettings(linesettingstype* ls);
// 0 copy, 1 exclusive-or (for line only).
void setwritemode(int mode);

void putpixel(int x, int y, int color);
// Reads the picture's memory in place; 0 off the screen.
inline unsigned getpixel(int x, int y) { return pcat::Picture::inside(x, y) ? pcat::picture().get(x, y) : 0u; }
// For readers that scan a row at a time: row y of the picture's memory,
// getmaxx() + 1 pixels, or null for a row off the screen. Pixels off the
// screen read as getpixel gives them.
// Rows follow one another in memory, GRAPHICS_ROW_PIXELS bytes apart.
#define GRAPHICS_PIXEL_ROWS 1
constexpr int GRAPHICS_ROW_PIXELS = pcat::WIDTH;
inline const uint8_t* getpixelrow(int y) { return y >= 0 && y < pcat::HEIGHT ? pcat::picture().px + y * pcat::WIDTH : nullptr; }
void line(int x1, int y1, int x2, int y2);
void moveto(int x, int y);
void lineto(int x, int y);
int getx();
int gety();
void rectangle(int left, int top, int right, int bottom);

void setfillstyle(int pattern, int color);
void getfillsettings(fillsettingstype* fs);
void bar(int left, int top, int right, int bottom);
void circle(int x, int y, int radius);
void pieslice(int x, int y, int stangle, int endangle, int radius);
void floodfill(int x, int y, int border);

// Bytes getimage stores for the rectangle: two 16-bit words (width - 1,
// height - 1) and the pixels; 65535 for a block that needs more.
unsigned imagesize(int left, int top, int right, int bottom);
void getimage(int left, int top, int right, int bottom, void* bitmap);
void putimage(int left, int top, const void* bitmap, int op);

void settextjustify(int horiz, int vert);
