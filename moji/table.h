// The taught vectors side by side, feature by feature, so that matching
// reads them at the memory's pace. Kept in step with CHR and CharCount.
#pragma once

#include <cstdint>

#include "kernel.h"

// An entry's vector was set; the table is brought up to date at the next
// search.
void TableChanged();
// The index in CHR of the entry nearest to data (the first of equal
// distances), or -1 when CharCount is 0.
int TableNearest(const int16_t* data);
// The vector unit the search runs on: KernelChosen()'s unless told
// otherwise; false (and nothing changed) when the processor lacks that one.
bool TableUse(Kernel k);
// The same search as a plain loop over CHR, for what the table cannot
// settle and for tests.
int PlainNearest(const int16_t* data);
