// PLIO: keyboard, text console and host utilities of the system, over DOS.
// One header for both machines; plio_at.cpp is the PC/AT form.
#pragma once

#include <cstdio>

void InitKb();
void TermKb();
// One key code 0..255, waiting if none is there. Function keys give two
// codes (28 or 29, then A..J); arrows 1, 4, 5, 24; Home 17, End 18, PgUp 23,
// PgDn 26, Ins 15, Del 7; other two-byte keys 0.
int GetCh();
int KbHit();

void Locate(int x, int y);
void Color(int col);
void Cls();
int GetX();
int GetY();
int GetMaxX();
int GetMaxY();

void Interval(unsigned ms);

// The directory part of argv0: everything before the last '/' or '\', a
// drive's root keeping its backslash, empty without a separator. ExecDir
// must hold strlen(argv0) + 1 bytes.
void Argv0ToExecdir(const char* argv0, char* ExecDir);

FILE* PLIO_fopen(const char* fname, const char* mode);
void* PLIO_malloc(unsigned long n);
void PLIO_free(void* buf);

// Host rule: the window was closed (or a replayed script ended). Nonzero
// once per request.
int PLIO_CloseRequest();
