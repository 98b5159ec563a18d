// The GA library of the GA-1024 graphics accelerator board, as its resident
// driver ("$GA-1024") serves it. Coordinates are absolute screen pixels from
// the top left, colours palette indices 0..255. GA mode 0 is 1024x768 in 256
// colours.
//
// The platform modules of the PC-9801 (ACCELA, GAMOUSE) draw only through
// these calls; the board itself (picture, palette, cursor) is in pc98.h.
#pragma once

#include <cstdint>

// GAgetVideoConfig: width, height, bytes per line, colours (0 meaning 65536).
struct GAvideoConfig {
    uint16_t width, height, pitch, colours;
};

// The clipping rectangle, both ends inclusive.
struct GAclipRgn {
    int16_t left, top, right, bottom;
};

// The board's drawing registers, as GAsaveHwRegister copies them out. What
// they hold is the board's own business; callers only keep the block.
struct GAhwRegister {
    uint8_t data[64];
};

// Board and modes. GAinit gives 0 when the board is there and set up.
int GAinit(int mode);
int GAterm(int mode);
int GAcrtSel(int n);  // 1: the board's picture on the display
int GAgetVideoConfig(GAvideoConfig* cfg);
void GAclrScreen();

// Palette entries of three bytes, R, G, B.
void GAsetPalette(const uint8_t rgb[3], int n);
void GAgetPalette(uint8_t rgb[3], int n);

// Pixels, lines, outlines. A pattern's 1 bits are drawn; colour -1 inverts.
void GAsetPixel(int x, int y, int c);
int GAgetPixel(int x, int y);
void GAline(int x1, int y1, int x2, int y2, int c, uint16_t pattern);
// The same line combined with the screen; the system passes (0, 6, 6),
// exclusive or.
void GAropLine(int x1, int y1, int x2, int y2, int c, uint16_t pattern, int a, int b, int rop);
void GAcircle(int x, int y, int r, int c, uint16_t pattern);
void GAbox(int x1, int y1, int x2, int y2, int c, uint16_t pattern);

// Fills. The tile is 64 bytes: 8 planes (colour bits 0..7) of 8 rows.
void GAboxFill(int x1, int y1, int x2, int y2, int c);
void GAsetTile(const uint8_t tile[64]);
void GAtiledBox(int x1, int y1, int x2, int y2);
void GAtriangleFill(int x1, int y1, int x2, int y2, int x3, int y3, int c);
void GApaint(int x, int y, int border, int c);

// Images. GAsaveImage with a null buffer only reports the size in bytes.
uint32_t GAsaveImage(int x1, int y1, int x2, int y2, int mode, void* buf);
void GArestoreImage(int x1, int y1, int x2, int y2, int mode, const void* buf);
void GAcopyImage(int x1, int y1, int x2, int y2, int dx, int dy);

// Clipping: left -1 selects the whole screen.
void GAclipControl(int left, int top, int right, int bottom, int on, int mode);
void GAsetClipRgn(const GAclipRgn* r);
void GAgetClipRgn(GAclipRgn* r);

// Text in 8x16 cells of the board's font; bg -1 draws no background.
void GAputStr(int x, int y, const char* s, int fg, int bg, int mode);

void GAsaveHwRegister(GAhwRegister* area);
void GArestoreHwRegister(const GAhwRegister* area);

// The input-method line: the bottom 16 rows from y, its 8 text colours.
void GAfepSet(int y, const uint8_t colours[8]);
void GAfepReset();

// Pages: the plane shown and the plane drawn.
void GAsetVisualPlane(int p);
int GAgetVisualPlane();
void GAsetActivePlane(int p);
int GAgetActivePlane();

// The hardware pointer: two masks of 32 rows of 4 bytes (leftmost pixel in
// the top bit of a row's first byte), laid over the picture without changing it.
void GAsetCursor(const uint8_t m1[128], const uint8_t m2[128]);
void GAdrawCursor(int x, int y);
void GAeraseCursor();
