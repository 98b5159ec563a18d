// What reading a character cannot go below: every byte of its drawing area
// looked at once, and the table of taught vectors read once. Both run on the
// widest vector unit the processor has, chosen when the program starts.
#pragma once

#include <cstddef>
#include <cstdint>

// The vector unit the floors run on: "avx512bw", "avx2" or "sse2".
const char* FloorUnit();
// How many of the w by h pixels at px (rows stride bytes apart) are ink.
int AreaInk(const uint8_t* px, std::ptrdiff_t stride, int w, int h, uint8_t ink);
// The sum of n bytes (n a multiple of 64).
uint64_t TableSum(const uint8_t* bytes, std::size_t n);
