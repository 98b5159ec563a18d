// The environment as a whole: start-up and shutdown, the message box, the
// System Setting board and the pointer shapes.
#include <cstring>

#include "environ.h"
#include "graphics.h"
#include "gtext/gtext.h"
#include "machine/dos/dos.h"
#include "mouselib.h"
#include "plio.h"

// Constructed in this order before the program runs, destroyed in reverse.
static BUTTON MOUSE_UP_B(0, 0, "Up");
static BUTTON MOUSE_DOWN_B(0, 0, "Down");
static BOARD SysSet(0, 0, 200, 150, "System Setting");

static int MOUSE_SPEED = 5;  // the driver is always given one more

static unsigned mp_pen[16] = {0xF000, 0xC800, 0x9400, 0xB200, 0x4900, 0x2480, 0x1240, 0x0920,
                              0x0490, 0x0248, 0x0124, 0x0092, 0x004C, 0x0028, 0x0010, 0x0000};
static unsigned* const MOUSE_CURSOR[3] = {mp_nomal, mp_bunsyo, mp_pen};
static int MouseCursor = 0;

static void UserBreak(int)
{
    TermEnvironment();
    dos::printf("User Break.\a\n");
    dos::printf("compel stop ... Environment System \"KORVALIS\"");
    dos::exit(1);
}

void InitEnvironment(const char* BGI)
{
    dos::signal(dos::SIGINT_, UserBreak);
    int gdriver = DETECT, gmode = 0, errorcode;
    initgraph(&gdriver, &gmode, BGI);
    errorcode = graphresult();
    if (errorcode != grOk) {
        dos::printf("Graphics Error\a\n");
        dos::exit(1);
    }
    setfillstyle(SOLID_FILL, ENV_BK_COLOR);
    bar(0, 0, getmaxx(), getmaxy());
    initmouse();
    SysSetInit();
    mouseon();
    InitKb();
}

void TermEnvironment()
{
    mouseoff();
    cleardevice();
    closegraph();
    TermKb();
}

void Message(const char* msg)
{
    static void* BackScreen = nullptr;
    if (BackScreen == nullptr) {
        BackScreen = PLIO_malloc(imagesize(0, 0, 240, 32));
        if (BackScreen == nullptr) {
            dos::printf("\a");  // no box; the next message asks again
            return;
        }
    }
    const int bx = getmaxx() / 2 - 120, by = getmaxy() / 2 - 16;
    mouseoff();
    getimage(bx, by, bx + 240, by + 32, BackScreen);
    setfillstyle(SOLID_FILL, 7);
    bar(bx, by, bx + 240, by + 32);
    sBox(bx, by, bx + 240, by + 32);
    sBox(bx + 1, by + 1, bx + 239, by + 31);
    cBox(bx + 3, by + 3, bx + 237, by + 29);

    char str[29];
    std::strncpy(str, msg != nullptr ? msg : "", 28);
    str[28] = '\0';
    setgtextjustify(1, 1);
    setcolor(0);
    gtextxy(getmaxx() / 2, getmaxy() / 2, str);
    mouseon();
    dos::printf("\a");

    // Nothing is polled meanwhile: keys wait in the keyboard buffer.
    Interval(1400);

    setgtextjustify(0, 2);
    mouseoff();
    putimage(bx, by, BackScreen, COPY_PUT);
    mouseon();
    dos::printf("\a");
}

void SetMouseCursor(int m)
{
    if (m < 0 || m > 2) return;
    MouseCursor = m;
    setmousecursor(MOUSE_CURSOR[m]);
}

int MouseCursorNo() { return MouseCursor; }

// ---- System Setting -----------------------------------------------------------

static void MouseSpeedWrite()
{
    mouseoff();
    setcolor(0);
    gtextxy(SysSet.getBx() + 16, SysSet.getBy() + 20, "mouse speed");
    SysSet.box(49, 59, 151, 81);
    setfillstyle(SOLID_FILL, 7);
    SysSet.bar(50, 60, 150, 80);
    const int level = MOUSE_SPEED < 3 ? 12 : MOUSE_SPEED < 7 ? 10 : 9;
    setfillstyle(SOLID_FILL, level);
    SysSet.bar(50, 60, 150 - 10 * MOUSE_SPEED, 80);
    mouseon();
}

void SysSetInit()
{
    // The buttons go onto the board once, even if the environment is
    // started again in the same run.
    static bool Assembled = false;
    SysSet.SetProc(SysSetProc);
    if (!Assembled) {
        SysSet.Paste(&MOUSE_UP_B, 100, 100);
        SysSet.Paste(&MOUSE_DOWN_B, 20, 100);
        Assembled = true;
    }
    MOUSE_UP_B.SetProc(MouseUpProc);
    MOUSE_DOWN_B.SetProc(MouseDownProc);
    RegistObj(&SysSet);
    mousespeed(MOUSE_SPEED + 1);
}

int SysSetProc(EventType* evt)
{
    if (evt->code == EV_WRITE) MouseSpeedWrite();
    return 0;
}

// "Up" lowers the driver's value: fewer mickeys per 8 pixels, a faster pointer.
int MouseUpProc(EventType*)
{
    if (MOUSE_UP_B.FreeMoment() && MOUSE_SPEED > 0) {
        --MOUSE_SPEED;
        mousespeed(MOUSE_SPEED + 1);
        MouseSpeedWrite();
    }
    return 0;
}

int MouseDownProc(EventType*)
{
    if (MOUSE_DOWN_B.FreeMoment() && MOUSE_SPEED < 10) {
        ++MOUSE_SPEED;
        mousespeed(MOUSE_SPEED + 1);
        MouseSpeedWrite();
    }
    return 0;
}
