// MOJI's own helpers, visible to its tests: the two probes the features are
// made of, and a way back to the state the program starts in.
#pragma once

// Separate ink runs met along the digital segment between the two points.
int LineCheck(int sx, int sy, int ex, int ey);
// How far the ink of row y spreads between sx and ex, in thirds of ex - sx.
int BWHCheck(int sx, int y, int ex);

// Frees every entry and puts CharCount, LoadCount, DataFile and CHR_COLOR
// back as they are at program start.
void MOJI_Reset();
