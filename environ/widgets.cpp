// The widgets: plain, raised and sunken areas, boards, buttons, text lines.
#include <cstring>

#include "environ.h"
#include "graphics.h"
#include "gtext/gtext.h"
#include "machine/dos/dos.h"
#include "mouselib.h"
#include "plio.h"

// Copies at most `max` characters and always ends the copy.
static void CopyCut(char* to, const char* from, int max)
{
    // A null `from` leaves n at 0 and gives an empty copy. `to` needs room for max + 1 characters,
    // as the 80-byte text in StrMessage::Write has for its limit of 79.
    int n = 0;
    if (from != nullptr)
        while (n < max && from[n] != '\0') {
            to[n] = from[n];
            ++n;
        }
    to[n] = '\0';
}

// ---- FREE_AREA ----------------------------------------------------------------

FREE_AREA::FREE_AREA(int bx, int by, int sx, int sy) : OBJ(bx, by, sx, sy), Proc(nullptr), screen(nullptr)
{
    SetProcMode(1);
}

FREE_AREA::~FREE_AREA()
{
    if (screen != nullptr) PLIO_free(screen);
}

// Paints from the back forward: grey ground and frame, then the saved image if there is one, then
// the children through OBJ::Write, which also sets WriteFlag to 1.
void FREE_AREA::Write()
{
    setfillstyle(SOLID_FILL, 7);
    setlinestyle(SOLID_LINE, 0xFFFF, NORM_WIDTH);
    setcolor(15);
    mouseoff();
    bar(0, 0, Xsize, Ysize);
    box(0, 0, Xsize, Ysize);
    mouseon();
    ScLoad();
    OBJ::Write();
}

// The children go first, then the background colour covers this whole rectangle. A saved image is
// kept, so the next Write brings it back.
void FREE_AREA::Erase()
{
    OBJ::Erase();
    setfillstyle(SOLID_FILL, ENV_BK_COLOR);
    mouseoff();
    bar(0, 0, Xsize, Ysize);
    mouseon();
}

// Both edges count: with Bx 10 and Xsize 70, x from 10 to 80 hits. An area not drawn is never hit,
// while a button's WriteFlag of 2 counts as drawn.
int FREE_AREA::XyCheck(int x, int y)
{
    return WriteFlag != 0 && Bx <= x && x <= Bx + Xsize && By <= y && y <= By + Ysize;
}

// The children answer before Proc runs, and the larger result goes up. With CallProcMode nonzero,
// Proc is not called for events of code 0.
int FREE_AREA::Procedure(EventType* evt)
{
    int children = OBJ::Procedure(evt);
    int own = 0;
    if (Proc != nullptr && (CallProcMode == 0 || evt->code != 0)) own = Proc(evt);
    return own > children ? own : children;
}

void FREE_AREA::Clear()
{
    if (WriteFlag == 0) return;
    mouseoff();
    setfillstyle(SOLID_FILL, 7);
    bar(1, 1, Xsize - 1, Ysize - 1);
    // An existing saved image is taken again, or the next Write would put the cleared contents
    // back.
    if (screen != nullptr) ScSave();
    mouseon();
}

// The saved image keeps the size of its first ScSave.
void FREE_AREA::SetSize(int sx, int sy)
{
    // Erase sets WriteFlag to 0, so it is remembered here; it must also run before the size
    // changes, to cover the old rectangle.
    int wasDrawn = WriteFlag;
    if (wasDrawn) Erase();
    Xsize = static_cast<int16_t>(sx < 50 ? 50 : sx);
    Ysize = static_cast<int16_t>(sy < 32 ? 32 : sy);
    if (wasDrawn) Write();
}

void FREE_AREA::ScSave()
{
    if (screen == nullptr) {
#ifdef TALM_PC98
        screen = PLIO_malloc(Imagesize(0, 0, Xsize, Ysize));
#else
        screen = PLIO_malloc(imagesize(0, 0, Xsize, Ysize));
#endif
    }
    if (screen == nullptr) {
        dos::printf("\a");  // nothing saved; the next ScSave asks again
        return;
    }
    mouseoff();
    getimage(0, 0, Xsize, Ysize, screen);
    mouseon();
}

void FREE_AREA::ScLoad()
{
    if (screen == nullptr) return;
    mouseoff();
    putimage(0, 0, screen, COPY_PUT);
    mouseon();
}

// Here x and y are screen coordinates: the global putimage is called, not the member that adds Bx
// and By.
void FREE_AREA::PutImage(int x, int y)
{
    if (screen == nullptr) return;
    mouseoff();
    ::putimage(x, y, screen, COPY_PUT);
    mouseon();
}

void FREE_AREAs::Write()
{
    // The bevel has to follow the plain frame, which is drawn on the same edges and would cover
    // it.
    FREE_AREA::Write();
    mouseoff();
    sBox(0, 0, Xsize, Ysize);
    mouseon();
}

void FREE_AREAc::Write()
{
    FREE_AREA::Write();
    mouseoff();
    cBox(0, 0, Xsize, Ysize);
    mouseon();
}

// ---- BOARD --------------------------------------------------------------------

BOARD::BOARD(int bx, int by, int sx, int sy, const char* title) : FREE_AREAs(bx, by, sx, sy), TitleColor(9)
{
    Title[0] = '\0';
    // WriteFlag is still 0 during construction, so this call and the next only store their values.
    SetTitle(title);
    SetTitleColor(9);
}

void BOARD::Write()
{
    FREE_AREAs::Write();
    mouseoff();
    sBox(1, 17, Xsize - 1, Ysize - 1);
    cBox(4, 20, Xsize - 4, Ysize - 4);
    mouseon();
    WriteTitle();
}

void BOARD::WriteTitle()
{
    setlinestyle(SOLID_LINE, 0xFFFF, NORM_WIDTH);
    setfillstyle(SOLID_FILL, TitleColor);
    setgtextjustify(1, 1);
    mouseoff();
    bar(0, 0, Xsize, 16);
    sBox(0, 0, Xsize, 16);
    sBox(1, 1, Xsize - 1, 15);
    // The black copy lies one pixel right and down as a shadow, and the white one goes over it:
    // for Xsize 200, at (101, 9) and then (100, 8).
    setcolor(0);
    gtextxy(Xsize / 2 + 1, 9, Title);
    setcolor(15);
    gtextxy(Xsize / 2, 8, Title);
    mouseon();
    setgtextjustify(0, 2);
}

void BOARD::SetTitle(const char* title)
{
    CopyCut(Title, title, 79);
    if (WriteFlag) WriteTitle();
}

void BOARD::SetTitleColor(int color)
{
    TitleColor = static_cast<int16_t>(color);
    if (WriteFlag) WriteTitle();
}

int BOARD::XyCheckTitle(int x, int y) { return Bx <= x && x <= Bx + Xsize && By <= y && y <= By + 15; }

// ---- BUTTON -------------------------------------------------------------------

BUTTON::BUTTON(int x, int y, const char* name) : FREE_AREA(x, y, 70, 16), State(0), LastState(0)
{
    SetName(name);
}

// Six characters at an advance of 8 take 48 of the button's 70 pixels. A drawn button shows the
// new name only at its next Write.
void BUTTON::SetName(const char* name) { CopyCut(Name, name, 6); }

void BUTTON::Write()
{
    FREE_AREA::Write();
    setgtextjustify(1, 1);
    mouseoff();
    setcolor(15);
    gtextxy(Xsize / 2 + 1, Ysize / 2 + 1, Name);
    setcolor(0);
    gtextxy(Xsize / 2, Ysize / 2, Name);
    sBox(0, 0, Xsize, Ysize);
    sBox(1, 1, Xsize - 1, Ysize - 1);
    mouseon();
    setgtextjustify(0, 2);
    WriteFlag = 1;
}

void BUTTON::Write2()
{
    FREE_AREA::Write();
    setgtextjustify(1, 1);
    mouseoff();
    setcolor(15);
    gtextxy(Xsize / 2 + 2, Ysize / 2 + 2, Name);
    setcolor(1);
    gtextxy(Xsize / 2 + 1, Ysize / 2 + 1, Name);
    cBox(0, 0, Xsize, Ysize);
    mouseon();
    setgtextjustify(0, 2);
    // Replaces the 1 that OBJ::Write has just set; Procedure tells a pressed face, 2, from a
    // raised one, 1, by this value.
    WriteFlag = 2;
}

int BUTTON::Procedure(EventType* evt)
{
    LastState = State;
    // Other events leave State alone. Releasing the left button or moving off the face while
    // holding it gives 0.
    if (isMouseEvent(evt->code)) State = evt->MouseLKey != 0 && XyCheck(evt->MouseX, evt->MouseY) == 1;
    if (evt->code != 0) {
        // Redraws only when the face shown disagrees with State, so holding the button down does
        // not repaint it at every event.
        if (State != 0 && WriteFlag == 1)
            Write2();
        else if (State == 0 && WriteFlag == 2)
            Write();
    }
    return FREE_AREA::Procedure(evt);
}

// ---- StrMessage ---------------------------------------------------------------

StrMessage::StrMessage(int x, int y, int len, const char* str) : FREE_AREAc(x, y, len, 16)
{
    Str[0] = '\0';
    SetStr(str);
}

void StrMessage::SetStr(const char* str)
{
    CopyCut(Str, str, 79);
    if (WriteFlag) Write();
}

void StrMessage::Write()
{
    // What fits between margins of 8 at an advance of 8; a frame too narrow
    // for one character shows none.
    int n = (Xsize - 16) / 8;
    // A width of 200 gives (200 - 16) / 8 = 23 characters; 79 is the most that text can hold with
    // its NUL.
    if (n > 79) n = 79;
    if (n < 0) n = 0;
    char text[80];
    CopyCut(text, Str, n);

    FREE_AREAc::Write();
    setgtextjustify(0, 1);
    mouseoff();
    setcolor(15);
    gtextxy(8, Ysize / 2, text);
    setcolor(0);
    gtextxy(9, Ysize / 2 + 1, text);
    mouseon();
    setgtextjustify(0, 2);
}
