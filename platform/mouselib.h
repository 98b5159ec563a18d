// Mouse services of the system over the INT 33h driver (MOUSELIB on the
// PC/AT, GAMOUSE on the PC-9801: same operations under the same names).
#pragma once

extern unsigned mp_nomal[16];
extern unsigned mp_bunsyo[16];

void initmouse();
void mouseon();
void mouseoff();
void getmousexy(int* x, int* y);
int mouselkey();
int mouserkey();
void setmousecursor(unsigned* buf);
void mousespeed(int n);
int mouse(int x);
int mouse_maker();
void setmouserangex(int x1, int x2);
void setmouserangey(int y1, int y2);
void mousexy(int x, int y);
int mouselcount();
int ismouse();
// PC-9801: the movement handler's removal, run at program exit.
void TermMouse();
