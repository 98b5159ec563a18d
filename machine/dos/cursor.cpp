// The DOS text screen's cursor, moved by every byte written to the console
// as the console device moves it: 80 columns by 25 rows, tab stops every 8
// columns, "\n" a new line (text mode writes it as CR LF), a new line on
// the last row scrolling, and of the escape
// sequences the cursor positioning (ESC [ r ; c H or f) and the clear screen
// (ESC [ 2 J, which homes the cursor).
#include "machine/dos/dos.h"

namespace dos {

namespace {

constexpr int COLUMNS = 80, ROWS = 25;
constexpr int SEQ_MAX = 32;

struct Cursor {
    int col = 1, row = 1;
    bool escape = false;
    char seq[SEQ_MAX + 1] = {};  // the bytes after ESC
    int len = 0;
};

Cursor cur;

int number(const char*& p, int fallback) {
    if (*p < '0' || *p > '9') return fallback;
    int n = 0;
    while (*p >= '0' && *p <= '9') {
        if (n < 1000) n = n * 10 + (*p - '0');
        ++p;
    }
    return n;
}

int clamp(int v, int hi) { return v < 1 ? 1 : v > hi ? hi : v; }

void sequence_done() {
    cur.seq[cur.len] = 0;
    const char final = cur.seq[cur.len - 1];
    if (cur.seq[0] == '[') {
        const char* p = cur.seq + 1;
        if (final == 'H' || final == 'f') {
            const int r = number(p, 1);
            int c = 1;
            if (*p == ';') c = number(++p, 1);
            cur.row = clamp(r, ROWS);
            cur.col = clamp(c, COLUMNS);
        } else if (final == 'J' && number(p, 0) == 2) {
            cur.row = cur.col = 1;
        }
    }
    cur.escape = false;
    cur.len = 0;
}

void track(unsigned char c) {
    if (cur.escape) {
        if (cur.len < SEQ_MAX) cur.seq[cur.len++] = char(c);
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        if (letter && cur.len > 1) sequence_done();
        else if (cur.len == 1 && c != '[') sequence_done();  // a two-byte sequence
        return;
    }
    switch (c) {
    case 27: cur.escape = true; return;
    case '\r': cur.col = 1; return;
    case '\n':  // the C run time's text mode writes it as CR LF
        cur.col = 1;
        if (cur.row < ROWS) ++cur.row;
        return;
    case '\b': if (cur.col > 1) --cur.col; return;
    case '\t': cur.col = (cur.col - 1) / 8 * 8 + 9; break;
    default:
        if (c < 32) return;
        ++cur.col;
    }
    if (cur.col > COLUMNS) {
        cur.col = 1;
        if (cur.row < ROWS) ++cur.row;
    }
}

}  // namespace

void track_console(const char* s, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) track(static_cast<unsigned char>(s[i]));
}

void text_cursor(int* col, int* row) {
    *col = cur.col;
    *row = cur.row;
}

void reset_text_cursor() { cur = Cursor{}; }

}  // namespace dos
