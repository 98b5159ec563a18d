// What reading a character cannot go below: every byte of its drawing area
// looked at once, and the table of taught vectors read once. Each runs on
// the engine's kernel (TALM_KERNEL, else the widest the processor has), as
// fast as its vector unit allows: every load the unit can issue, and sums
// in independent registers so that no add waits on the one before.
#pragma once

#include <cstddef>
#include <cstdint>

// The kernel the floors run on, as TALM_KERNEL names it.
const char* FloorUnit();
// How many of the w by h pixels at px (rows stride bytes apart) are ink.
int AreaInk(const uint8_t* px, std::ptrdiff_t stride, int w, int h, uint8_t ink);
// Every byte of n (a multiple of 64, 64-byte aligned) folded into one word
// by exclusive or: a result that depends on each byte, for the least work
// that reads them all.
uint64_t TableRead(const uint8_t* bytes, std::size_t n);
