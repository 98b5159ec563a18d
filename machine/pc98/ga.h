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

// The board's drawing registers, as GAsaveHwRegister copies them out: the
// clip region and its switch, the active plane and the tile. What they hold
// is the board's own business; callers only keep the block. (The block is 128
// bytes, not 64, so that the tile fits in it.) Restoring a block that was never
// saved changes nothing.
struct GAhwRegister {
    uint8_t data[128];
};

namespace pc98 {
// The active plane's pixels, 1024 per row, for GAgetPixel below.
extern uint8_t* active_pixels;
}

// Board and modes. GAinit gives 0 when the board is there and set up: mode 0
// only, and only when the machine can show graphics (a window or a replay);
// it clears both planes, the clip region to the whole screen, the tile, the
// cursor and the input-method line, and loads a grey ramp into the palette.
// GAterm hands the display back. GAcrtSel(1) puts the board's picture on the
// display, GAcrtSel(0) the machine's own.
int GAinit(int mode);
int GAterm(int mode);
int GAcrtSel(int n);  // 1: the board's picture on the display
int GAgetVideoConfig(GAvideoConfig* cfg);
void GAclrScreen();

// Palette entries of three bytes, R, G, B.
void GAsetPalette(const uint8_t rgb[3], int n);
void GAgetPalette(uint8_t rgb[3], int n);

// Pixels, lines, outlines. Every write is clipped to the clip region (and so
// to the board); colour -1 inverts (xor 255). A pattern's 1 bits are drawn,
// starting again at the first point of each call: pixel t of a line takes bit
// t ^ 7 of (t mod 16), so the pattern's low byte comes first, each byte from
// its top bit (a BGI pattern, drawn from its bit 0, becomes this one by
// reversing the bits within each byte).
void GAsetPixel(int x, int y, int c);
// The active plane's pixel; 0 off the board. The clip region limits writes
// only. A plain memory read, so reading the screen costs what reading memory
// costs.
inline int GAgetPixel(int x, int y) {
    return unsigned(x) < 1024u && unsigned(y) < 768u ? pc98::active_pixels[y * 1024 + x] : 0;
}
void GAline(int x1, int y1, int x2, int y2, int c, uint16_t pattern);
// The same line combined with the screen; the system passes (0, 6, 6),
// exclusive or. rop is a truth table: bit (s << 1 | d) of it is the result
// bit for source bit s and screen bit d (6 exclusive or, 12 copy, 14 or, 8
// and); a and b are not used by this board.
void GAropLine(int x1, int y1, int x2, int y2, int c, uint16_t pattern, int a, int b, int rop);
void GAcircle(int x, int y, int r, int c, uint16_t pattern);
void GAbox(int x1, int y1, int x2, int y2, int c, uint16_t pattern);

// Fills. The tile is 64 bytes: 8 planes (colour bits 0..7) of 8 rows; a 1
// bit in plane i sets colour bit i. It is laid from the screen's top left:
// pixel (x, y) takes row y mod 8, bit 7 - x mod 8 of each plane.
void GAboxFill(int x1, int y1, int x2, int y2, int c);
void GAsetTile(const uint8_t tile[64]);
void GAtiledBox(int x1, int y1, int x2, int y2);
void GAtriangleFill(int x1, int y1, int x2, int y2, int x3, int y3, int c);
void GApaint(int x, int y, int border, int c);

// Images. GAsaveImage with a null buffer only reports the size in bytes. The
// format: one byte a pixel (its colour index), row after row from the top,
// nothing else, so the size is width * height (corners in either order;
// pixels off the board are stored as 0 and never put back). Copies may
// overlap.
uint32_t GAsaveImage(int x1, int y1, int x2, int y2, int mode, void* buf);
void GArestoreImage(int x1, int y1, int x2, int y2, int mode, const void* buf);
void GAcopyImage(int x1, int y1, int x2, int y2, int dx, int dy);

// Clipping: left -1 selects the whole screen.
void GAclipControl(int left, int top, int right, int bottom, int on, int mode);
void GAsetClipRgn(const GAclipRgn* r);
void GAgetClipRgn(GAclipRgn* r);

// Text in 8x16 cells of the board's font, one cell a byte from (x, y); bg -1
// draws no background. 21h..7Eh are the usual characters; 80h..FCh each show
// as a box holding the byte's two hex digits; other bytes are blank cells.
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
// The first mask is ANDed (1 keeps the pixel), the second exclusive-ored (1
// inverts it); (x, y) is the top left of the 32x32 cell.
void GAdrawCursor(int x, int y);
void GAeraseCursor();
