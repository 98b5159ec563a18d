// ACCELA's text console on the board's screen: while graphics are on, every
// byte of console output comes here through INT 29h and is drawn in 8x16
// cells with the PC-9801 console's escape sequences, an underline cursor and
// scrolling.
#include <algorithm>
#include <climits>
#include <cstring>

#include "graphics.h"
#include "machine/dos/dos.h"
#include "machine/pc98/ga.h"

namespace {

constexpr int ESC = 27;
constexpr int ESC_MAX = 80;

struct Saved {
    int col = 1, row = 1, fg = 7, bg = 0, attr = 0;
};

struct Console {
    Saved cur;
    Saved saved;
    bool cursor_visible = false;
    bool cursor_drawn = false;
    int drawn_col = 0, drawn_row = 0;
    bool escape = false;
    bool overlong = false;  // past the buffer: swallowed up to its end
    char buf[ESC_MAX + 1] = {};
    int len = 0;
    bool busy = false;
    char one[2] = {};
};

Console con;

int columns() { return getmaxx() > 0 ? getmaxx() / 8 : 0; }
int rows() { return getmaxy() > 0 ? getmaxy() / 16 : 0; }
// ACCELA_locate stores any column and row: a cell far off the grid is put
// far off the board, but never so far that a cell's own pixels overflow.
constexpr long long FAR = 1 << 24;
int cell_x(int col) { return int(std::clamp(8 * ((long long)col - 1), -FAR, FAR)); }
int cell_y(int row) { return int(std::clamp(16 * ((long long)row - 1), -FAR, FAR)); }
// A column or row moved by d, held to what an int holds.
int moved(int v, long long d) { return int(std::clamp<long long>(v + d, INT_MIN, INT_MAX)); }

void sound(unsigned hz, unsigned ms) { dos::beep(hz, ms); }

// The cursor is the cell's bottom pixel row, inverted: drawing it twice
// removes it.
void invert_cursor(int col, int row) {
    const int x = cell_x(col), y = cell_y(row) + 15;
    GAline(x, y, x + 7, y, -1, 0xFFFF);
}

void draw_cursor() {
    if (!con.cursor_visible) return;
    invert_cursor(con.cur.col, con.cur.row);
    con.cursor_drawn = true;
    con.drawn_col = con.cur.col;
    con.drawn_row = con.cur.row;
}

void remove_cursor() {
    if (!con.cursor_drawn) return;
    invert_cursor(con.drawn_col, con.drawn_row);
    con.cursor_drawn = false;
}

void clear_cells(int x1, int y1, int x2, int y2) {
    if (x1 > x2 || y1 > y2) return;
    GAboxFill(x1, y1, x2, y2, 0);
}

void clamp_cursor() {
    const int nc = columns() < 1 ? 1 : columns(), nr = rows() < 1 ? 1 : rows();
    if (con.cur.row < 1) con.cur.row = 1;
    if (con.cur.row > nr) con.cur.row = nr;
    if (con.cur.col < 1) con.cur.col = 1;
    if (con.cur.col > nc) con.cur.col = nc;
}

void line_down() {
    con.cur.row = moved(con.cur.row, 1);
    if (con.cur.row > rows()) {
        con.cur.row = rows();
        ACCELA_ScUp();
    }
}

// A decimal number at *p, saturating so that a long run of digits cannot
// overflow; `*given` says whether there was any digit at all.
int number(const char*& p, bool* given = nullptr) {
    int n = 0;
    bool any = false;
    while (*p >= '0' && *p <= '9') {
        if (n < 10000) n = n * 10 + (*p - '0');
        any = true;
        ++p;
    }
    if (given) *given = any;
    return n;
}

// Console colours 30..37 as palette indices.
const int SGR_COLOURS[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void attributes(const char* p) {
    con.cur.fg = 7;
    con.cur.bg = 0;
    con.cur.attr = 0;
    for (;;) {
        const int n = number(p);
        if (n == 0) {
            con.cur.fg = 7;
            con.cur.bg = 0;
            con.cur.attr = 0;
        } else if (n == 4) {
            con.cur.attr |= ACCELA_UNDERLINE;
        } else if (n == 7) {
            con.cur.attr |= ACCELA_REVERSE;
        } else if (n >= 30 && n <= 37) {
            con.cur.fg = SGR_COLOURS[n - 30];
        } else if (n >= 17 && n <= 23) {  // the PC-9801's own colour numbers
            static const int old[7] = {4, 1, 5, 2, 6, 3, 7};
            con.cur.fg = old[n - 17];
        } else if (n >= 40 && n <= 47) {
            con.cur.fg = SGR_COLOURS[n - 40];
            con.cur.attr = ACCELA_REVERSE;
        }
        if (*p == 'm' || *p == 0) return;
        ++p;  // the one separating byte
    }
}

void erase_display(char which) {
    const int maxx = getmaxx(), bottom = 16 * rows() - 1;
    const int x = cell_x(con.cur.col), y = cell_y(con.cur.row);
    if (which == '0') {
        clear_cells(x, y, maxx, y + 15);
        clear_cells(0, y + 16, maxx, bottom);
    } else if (which == '1') {
        clear_cells(0, y, x + 7, y + 15);
        clear_cells(0, 0, maxx, y - 1);
    } else if (which == '2') {
        GAclrScreen();
        con.cur.col = con.cur.row = 1;
    }
}

void erase_line(char which) {
    const int maxx = getmaxx();
    const int x = cell_x(con.cur.col), y = cell_y(con.cur.row);
    if (which == '0')
        clear_cells(x, y, maxx, y + 15);
    else if (which == '1')
        clear_cells(0, y, x + 7, y + 15);
    else if (which == '2')
        clear_cells(0, y, maxx, y + 15);
}

// ESC [ ...: the bytes after the '['.
void control_sequence(const char* p) {
    if (!std::strcmp(p, ">5l")) {
        con.cursor_visible = true;
        return;
    }
    if (!std::strcmp(p, ">5h")) {
        con.cursor_visible = false;
        remove_cursor();
        return;
    }
    const size_t n = std::strlen(p);
    const char final = n ? p[n - 1] : 0;
    // J and K look at the one byte after the '[' and at nothing else.
    if (final == 'J') {
        erase_display(p[0]);
        return;
    }
    if (final == 'K') {
        erase_line(p[0]);
        return;
    }
    if (final == 'm') {
        attributes(p);
        return;
    }
    if (final == 's' && n == 1) {
        con.saved = con.cur;
        return;
    }
    if (final == 'u' && n == 1) {
        con.cur = con.saved;
        return;
    }
    const char* q = p;
    bool given = false;
    const int a = number(q, &given);
    const int count = given ? a : 1;
    switch (final) {
    case 'A':
    case 'B':
    case 'C':
    case 'D':
        if (q != p + n - 1) return;  // anything but one number: not ours
        if (final == 'A') con.cur.row = moved(con.cur.row, -count);
        if (final == 'B') con.cur.row = moved(con.cur.row, count);
        if (final == 'C') con.cur.col = moved(con.cur.col, count);
        if (final == 'D') con.cur.col = moved(con.cur.col, -count);
        return;
    case 'H':
    case 'f': {
        int r = given ? a : 1, c = 1;
        if (*q == ';') {
            ++q;
            bool cgiven = false;
            const int v = number(q, &cgiven);
            if (cgiven) c = v;
        }
        if (q != p + n - 1) return;
        con.cur.row = r;
        con.cur.col = c;
        return;
    }
    default:
        return;
    }
}

bool letter(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// A sequence is complete at a letter, at '*', at its fourth byte after
// "ESC =" and its third after "ESC )", whichever comes first (so a letter
// as the first byte of a position ends "ESC =" there). Character-set
// designations ("ESC (", "ESC )") end at the byte after the '(' or ')';
// after '>', an 'l' belongs to the sequence's parameters.
bool complete() {
    const int c = uint8_t(con.buf[con.len - 1]);
    const int prev = con.len >= 2 ? uint8_t(con.buf[con.len - 2]) : 0;
    if (con.len == 1) return false;  // the ESC itself
    if ((con.buf[1] == '=' && con.len == 4) || (con.buf[1] == ')' && con.len == 3)) return true;
    if (c == 'l' && prev == '>') return false;
    if (letter(c) || c == '*') return true;
    return con.len >= 3 && (prev == '(' || prev == ')');
}

void escape_byte(int c) {
    if (con.overlong || con.len >= ESC_MAX) {
        // Longer than the buffer, so longer than any sequence the console
        // knows: dropped whole, up to the byte that ends it.
        con.overlong = true;
        if (letter(c) || c == '*') {
            con.overlong = false;
            con.escape = false;
            con.len = 0;
        }
        return;
    }
    con.buf[con.len++] = char(c);
    if (!complete()) return;
    con.buf[con.len] = 0;
    ConsoleEscape(con.buf);
    con.len = 0;
    con.escape = false;
}

void draw_byte(int c) {
    if ((c >= 0x20 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC)) {
        const bool rev = con.cur.attr & ACCELA_REVERSE;
        const int fg = rev ? con.cur.bg : con.cur.fg, bg = rev ? con.cur.fg : con.cur.bg;
        const int x = cell_x(con.cur.col), y = cell_y(con.cur.row);
        con.one[0] = char(c);
        con.one[1] = 0;
        GAputStr(x, y, con.one, fg, bg, 0);
        if (con.cur.attr & ACCELA_UNDERLINE) GAline(x, y + 15, x + 7, y + 15, fg, 0xFFFF);
        con.cur.col = moved(con.cur.col, 1);
    } else if (c == 7) {
        sound(2000, 50);
    } else if (c == 8) {
        if (con.cur.col > 1) {
            --con.cur.col;
            const int x = cell_x(con.cur.col), y = cell_y(con.cur.row);
            GAboxFill(x, y, x + 7, y + 15, 0);
        } else if (con.cur.row > 1) {
            --con.cur.row;
            con.cur.col = columns();
        }
    } else if (c == 9) {
        con.cur.col = moved(con.cur.col, 8 - con.cur.col % 8);
    } else if (c == 13) {
        con.cur.col = 1;
    } else if (c == 10) {
        con.cur.row = moved(con.cur.row, 1);
    }
    if (con.cur.col > columns()) {
        con.cur.col = 1;
        con.cur.row = moved(con.cur.row, 1);
    }
    if (con.cur.row > rows()) {
        con.cur.row = rows();
        ACCELA_ScUp();
    }
}

}  // namespace

void ConsolePut(int c) {
    c &= 0xFF;
    if (con.busy) {
        sound(4000, 50);
        return;
    }
    con.busy = true;
    remove_cursor();
    if (c == 13 || c == 10) {
        con.escape = false;
        con.overlong = false;
        con.len = 0;
    } else if (c == ESC && !con.overlong) {
        con.escape = true;
    }
    if (con.escape) {
        escape_byte(c);
        draw_cursor();
        con.busy = false;
        return;
    }
    GAhwRegister regs;
    GAsaveHwRegister(&regs);
    GAclipRgn clip;
    GAgetClipRgn(&clip);
    GAclipControl(-1, 0, 0, 0, 1, 0);
    draw_byte(c);
    GAsetClipRgn(&clip);
    draw_cursor();
    GArestoreHwRegister(&regs);
    con.busy = false;
}

// INT 29h: the byte in AL.
void ConsoleVector(dos::REGS& r, dos::SREGS& s) {
    (void)s;
    ConsolePut(r.ax & 0xFF);
}

void ConsoleEscape(const char* buffer) {
    if (!buffer || uint8_t(buffer[0]) != ESC) return;
    switch (buffer[1]) {
    case '*':
        GAclrScreen();
        con.cur.col = con.cur.row = 1;
        break;
    case 'D':
        line_down();
        break;
    case 'E':
        con.cur.col = 1;
        line_down();
        break;
    case 'M':
        con.cur.row = moved(con.cur.row, -1);
    if (con.cur.row < 1) {
            con.cur.row = 1;
            ACCELA_ScDown();
        }
        break;
    case '=':
        // Row, then column, each a byte 20h above its 0-based value.
        if (buffer[2] && buffer[3]) {
            con.cur.row = uint8_t(buffer[2]) - 0x20 + 1;
            con.cur.col = uint8_t(buffer[3]) - 0x20 + 1;
        }
        break;
    case '[':
        control_sequence(buffer + 2);
        break;
    default:
        break;
    }
    clamp_cursor();
}

void ACCELA_locate(int x, int y) {
    con.cur.col = x;
    con.cur.row = y;
}

int ACCELA_x() { return con.cur.col; }
int ACCELA_y() { return con.cur.row; }
void ACCELA_color(int c) { con.cur.fg = c; }
void ACCELA_bcolor(int c) { con.cur.bg = c; }
void ACCELA_attr(int a) { con.cur.attr = a; }
// Clearing and scrolling move what is on the screen, so a cursor drawn
// there is taken off first and drawn again after; left in place it would be
// inverted back at a cell that no longer holds it.
void ACCELA_cls() {
    const bool drawn = con.cursor_drawn;
    remove_cursor();
    GAclrScreen();
    if (drawn) draw_cursor();
}

void ACCELA_ScUp() {
    const bool drawn = con.cursor_drawn;
    remove_cursor();
    GAcopyImage(0, 16, getmaxx(), getmaxy(), 0, 0);
    GAboxFill(0, getmaxy() - 15, getmaxx(), getmaxy(), 0);
    if (drawn) draw_cursor();
    dos::delay(1);
}

void ACCELA_ScDown() {
    const bool drawn = con.cursor_drawn;
    remove_cursor();
    GAcopyImage(0, 0, getmaxx(), getmaxy() - 15, 0, 16);
    GAboxFill(0, 0, getmaxx(), 15, 0);
    if (drawn) draw_cursor();
    dos::delay(1);
}
