// A rectangle of the screen read once into bits, a bit a pixel, 1 for the
// ink colour: the features and the line's columns are then counted from
// words instead of pixels. Rows are `stride` words apart; bit b of word w
// of row r is the pixel (x0 + 64 * w + b, y0 + r).
#pragma once

#include <cstdint>

#include "kernel.h"

struct InkBits {
    int x0, y0, x1, y1;  // the rectangle, both corners in it
    int stride;
    const uint64_t* bits;
    // Found in the same reading: every row's words put together (bit c set
    // when column x0 + c has ink), and the first and last rows with ink.
    const uint64_t* columns = nullptr;
    bool inked = false;
    int firstInk = 0, lastInk = 0;

    bool covers(int x, int y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
    const uint64_t* row(int y) const { return bits + (y - y0) * stride; }
    bool at(int x, int y) const {
        const int c = x - x0;
        return (row(y)[c >> 6] >> (c & 63)) & 1;
    }
};

// Reads (x0, y0)-(x1, y1) as getpixel gives it into storage of its own,
// which the next read replaces; false (and nothing read) for a rectangle
// inside out or wider or taller than MAX_SIDE.
constexpr int INK_BITS_MAX_SIDE = 1024;
bool ReadInkBits(int x0, int y0, int x1, int y1, int ink, InkBits& out);

// The same reading into the caller's words (INK_BITS_MAX_SIDE / 64 of them
// at most), for one row: bit c is the pixel (x0 + c, y).
void ReadInkRow(int x0, int x1, int y, int ink, uint64_t* words);

// Separate runs of set bits met along the digital segment between two
// pixels the bits cover, as LineCheck walks it: one pixel a step along the
// longer side, the shorter one moved by the truncated quotient.
int InkRuns(const InkBits& ink, int sx, int sy, int ex, int ey);

// The runs along many segments at once, runs[i] those of segs[i] as
// InkRuns counts them, or as InkRowRuns does along a row: a vector unit may
// walk several segments in one pass.
struct InkSegment {
    int sx, sy, ex, ey;
};
void InkRunsMany(const InkBits& ink, const InkSegment* segs, int n, int* runs);
// Whether InkRunsMany walks segments side by side on this unit; else it
// walks each alone, and segments handed one by one to InkRuns are walked
// sooner, their ends never stored and read back.
bool InkRunsTogether();

// Runs of set bits among bits lo..hi of a row's words, as a segment along
// the row meets them: a row of the last ReadInkBits, whose storage can
// always be read a word past the row.
int InkRowRuns(const uint64_t* row, int lo, int hi);

// The bits of `in` with x and y swapped, into storage of its own which the
// next call replaces: out covers (in.y0, in.x0)-(in.y1, in.x1), and
// out.at(y, x) is in.at(x, y) (bit y - in.y0 of its row x - in.x0). Its bits
// past the rectangle are 0, and so are the 16 words after its last row, so
// the walks can read it as they read a reading's store. Its columns, inked,
// firstInk and lastInk are left at their defaults. False (and nothing
// changed) for a rectangle inside out or bigger than MAX_SIDE, rows too
// short for it, or bits that are this storage's own.
bool TransposeInkBits(const InkBits& in, InkBits& out);
// For the tests: the transpose one bit at a time on every vector unit,
// which otherwise takes GFNI and VBMI's blocks where the processor has them
// and the chosen unit is AVX-512's.
void InkBitsTransposePlain(bool plain);
// Whether it now takes those blocks (for areas up to 128 by 128).
bool InkBitsTransposeInBlocks();

// The vector unit the reading and the walks run on: KernelChosen()'s
// unless told otherwise; false (and nothing changed) when the processor
// lacks that one.
bool InkBitsUse(Kernel k);

// For the tests: whether AVX-512 walks steep segments eight at a time where
// the processor can (the default), or each alone as a processor without
// AVX512_BITALG does; false when asked for what this processor cannot.
bool InkBitsGroupWalks(bool on);
