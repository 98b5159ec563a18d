// ACCELA: the BGI graphics interface of the PC-9801, over the GA library of
// the GA-1024 board, and the text console it draws on the board's screen
// while graphics are on. Coordinates passed in are relative to the viewport's
// top-left corner; colours are palette indices (0..15 in the PC order).
#pragma once

#include <cstdint>

#include "machine/pc98/ga.h"

enum graphics_errors {
    grOk = 0,
    grError = -11,
};

enum graphics_drivers { DETECT = 0 };

enum line_styles { SOLID_LINE = 0, DOTTED_LINE = 1, CENTER_LINE = 2, DASHED_LINE = 3, USERBIT_LINE = 4 };
enum line_widths { NORM_WIDTH = 1, THICK_WIDTH = 3 };
enum putimage_ops { COPY_PUT = 0, XOR_PUT = 1, OR_PUT = 2, AND_PUT = 3, NOT_PUT = 4 };
enum fill_patterns {
    EMPTY_FILL = 0,
    SOLID_FILL = 1,
    LINE_FILL = 2,
    LTSLASH_FILL = 3,
    SLASH_FILL = 4,
    BKSLASH_FILL = 5,
    LTBKSLASH_FILL = 6,
    HATCH_FILL = 7,
    XHATCH_FILL = 8,
    INTERLEAVE_FILL = 9,
    WIDE_DOT_FILL = 10,
    CLOSE_DOT_FILL = 11,
    USER_FILL = 12,
};

struct linesettingstype {
    int linestyle;
    unsigned upattern;
    int thickness;
};

struct fillsettingstype {
    int pattern;
    int color;
};

struct viewporttype {
    int left, top, right, bottom;
    int clip;
};

struct arccoordstype {
    int x, y;
    int xstart, ystart, xend, yend;
};

constexpr int MAXCOLORS = 15;
struct palettetype {
    unsigned char size;
    signed char colors[MAXCOLORS + 1];
};

// ---- the BGI interface ----------------------------------------------------------

void initgraph(int* graphdriver, int* graphmode, const char* pathtodriver);
void setgraphmode(int mode);
int getgraphmode();
void closegraph();
int graphresult();  // 0 or -11; reading it leaves it as it is
const char* grapherrormsg(int errorcode);
const char* getdrivername();
void graphdefaults();
void cleardevice();
void clearviewport();
void setviewport(int left, int top, int right, int bottom, int clip);
void getviewsettings(viewporttype* vp);
int getmaxx();
int getmaxy();

void setcolor(int color);
int getcolor();
void setbkcolor(int color);
int getbkcolor();

void putpixel(int x, int y, int color);
// The viewport's top-left corner on the screen, as setviewport last put it:
// pixel reads add it in place, without a call.
struct ACCELA_corner_t {
    int x, y;
};
extern ACCELA_corner_t ACCELA_corner;
// Reads the active plane's memory in place; 0 off the board.
inline unsigned getpixel(int x, int y) {
    const long long ax = (long long)ACCELA_corner.x + x, ay = (long long)ACCELA_corner.y + y;
    return ax >= 0 && ay >= 0 && ax < 1024 && ay < 768 ? unsigned(GAgetPixel(int(ax), int(ay))) : 0u;
}
// For readers that scan a row at a time: row y of the active plane, or null
// when it is off the board. Rows are handed out only while the viewport sits
// at the screen's corner (as the system always has it); otherwise readers go
// pixel by pixel through getpixel.
// Rows follow one another in memory, GRAPHICS_ROW_PIXELS bytes apart.
#define GRAPHICS_PIXEL_ROWS 1
constexpr int GRAPHICS_ROW_PIXELS = 1024;
inline const uint8_t* getpixelrow(int y) {
    if (ACCELA_corner.x || ACCELA_corner.y || y < 0 || y >= 768) return nullptr;
    return pc98::active_pixels + y * GRAPHICS_ROW_PIXELS;
}
void line(int x1, int y1, int x2, int y2);
void moveto(int x, int y);
void moverel(int dx, int dy);
void lineto(int x, int y);
void linerel(int dx, int dy);
int getx();
int gety();
void rectangle(int left, int top, int right, int bottom);
void drawpoly(int numpoints, const int* polypoints);
void fillpoly(int numpoints, const int* polypoints);
void circle(int x, int y, int radius);
void ellipse(int x, int y, int stangle, int endangle, int xradius, int yradius);
void arc(int x, int y, int stangle, int endangle, int radius);
void sector(int x, int y, int stangle, int endangle, int xradius, int yradius);
void pieslice(int x, int y, int stangle, int endangle, int radius);
void fillellipse(int x, int y, int xradius, int yradius);
void getarccoords(arccoordstype* ac);
void setaspectratio(int xasp, int yasp);
void getaspectratio(int* xasp, int* yasp);
void floodfill(int x, int y, int border);

// Style 4 (USERBIT_LINE): `upattern` repeats along the line from its start
// point, bit 0 for the first pixel; 0 bits leave the pixel alone. Thickness 3
// draws the line nine times, shifted by -1, 0, +1 in x and in y.
void setlinestyle(int linestyle, unsigned upattern, int thickness);
void getlinesettings(linesettingstype* ls);
void setfillstyle(int pattern, int color);
void setfillpattern(const char* upattern, int color);
void getfillpattern(char* pattern);
void getfillsettings(fillsettingstype* fs);
void bar(int left, int top, int right, int bottom);
void bar3d(int left, int top, int right, int bottom, int depth, int topflag);
// 0 copy, 1 (or any other) exclusive-or, for line.
void setwritemode(int mode);

void settextjustify(int horiz, int vert);
void outtext(const char* s);
void outtextxy(int x, int y, const char* s);
int textwidth(const char* s);
int textheight(const char* s);
void settextstyle(int font, int direction, int charsize);
int registerbgidriver(void (*driver)());
int registerbgifont(void (*font)());

// Bytes getimage stores: two 16-bit words (width - 1, height - 1) and what
// the board saves. Imagesize is exact; imagesize is that cut to 16 bits.
uint32_t Imagesize(int left, int top, int right, int bottom);
unsigned imagesize(int left, int top, int right, int bottom);
void getimage(int left, int top, int right, int bottom, void* bitmap);
void putimage(int left, int top, const void* bitmap, int op);  // op: always a copy

void setpalette(int colornum, int color);
void getpalette(palettetype* palette);
palettetype* getdefaultpalette();
void setrgbpalette(int colornum, int red, int green, int blue);   // components 0..15
void Setrgbpalette(int colornum, int red, int green, int blue);   // components 0..255
void Getrgbpalette(int colornum, int* red, int* green, int* blue);
int getpalettesize();
int32_t Getpalettesize();
int getmaxcolor();
int32_t Getmaxcolor();

void setvisualpage(int page);
int getvisualpage();
void setactivepage(int page);
int getactivepage();

// 1 while graphics are on (from a successful initgraph to closegraph).
int ACCELA_mode();

// 10000 * sin(a degrees).
int32_t SinDeg(int a);

// ---- the console on the board's screen ------------------------------------------

// Cells of 8x16 pixels, column and row from 1. Attribute bits: reverse and
// underline.
constexpr int ACCELA_REVERSE = 0x200;
constexpr int ACCELA_UNDERLINE = 0x400;

void ACCELA_locate(int x, int y);  // stored as given
int ACCELA_x();
int ACCELA_y();
void ACCELA_color(int c);
void ACCELA_bcolor(int c);
void ACCELA_attr(int a);
void ACCELA_cls();  // the screen to colour 0; the cursor stays
void ACCELA_ScUp();
void ACCELA_ScDown();
// One byte of console output, as INT 29h hands it over.
void ConsolePut(int c);
// One complete escape sequence, starting with ESC, zero-terminated.
void ConsoleEscape(const char* buffer);
