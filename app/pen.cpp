// The pen and the rubbers of the drawing areas.
#include "pen.h"

#include "environ/environ.h"
#include "graphics.h"
#include "moji/moji.h"
#include "mouselib.h"

void PointerShape(FREE_AREA& area, EventType* evt)
{
    const int over = area.XyCheck(evt->MouseX, evt->MouseY);
    if (MouseCursorNo() == 0 && over)
        SetMouseCursor(2);
    else if (MouseCursorNo() == 2 && !over)
        SetMouseCursor(0);
}

static void PenPoint(PenState& pen, int x, int y)
{
    const int ink = GetCHR_COLOR();
    setcolor(ink);
    setfillstyle(SOLID_FILL, ink);
    mouseoff();
    if (pen.WriteFlag) {
        setlinestyle(SOLID_LINE, 0xFFFF, THICK_WIDTH);
        line(pen.Lx, pen.Ly, x, y);
        setlinestyle(SOLID_LINE, 0xFFFF, NORM_WIDTH);
    } else {
        bar(x - 1, y - 1, x + 1, y + 1);
        pen.WriteFlag = 1;
    }
    pen.UDflag = 1;
    mouseon();
    pen.Lx = x;
    pen.Ly = y;
}

// Both buttons: the ink is surrounded by the background colour 7, so filling
// up to 7 takes the whole connected stroke away; on background nothing changes.
static void RubStroke(PenState& pen, int x, int y)
{
    setcolor(7);
    setfillstyle(SOLID_FILL, 7);
    mouseoff();
    floodfill(x, y, 7);
    mouseon();
    setcolor(15);
    pen.UDflag = 1;
}

static void RubDot(PenState& pen, int x, int y)
{
    setcolor(7);
    setfillstyle(SOLID_FILL, 7);
    mouseoff();
    pieslice(x, y, 0, 360, 3);
    mouseon();
    setcolor(15);
    pen.UDflag = 1;
}

int PenProcedure(FREE_AREA& area, PenState& pen, EventType* evt)
{
    if (evt->code == EV_INACTIVE && pen.UDflag) {
        // The board loses the front: keep the drawing so that a redraw brings it back.
        area.ScSave();
        pen.UDflag = 0;
        return 0;
    }
    const int x = evt->MouseX, y = evt->MouseY;
    const bool inside = area.getBx() + 4 <= x && x <= area.getEx() - 4 &&
                        area.getBy() + 4 <= y && y <= area.getEy() - 4;
    if (!inside) {
        pen.WriteFlag = 0;  // a stroke that leaves the region ends there
        return 0;
    }
    if (evt->MouseLKey && !evt->MouseRKey && (evt->code == EV_LDOWN || evt->code == EV_MOVE)) {
        PenPoint(pen, x, y);
        return 0;
    }
    pen.WriteFlag = 0;
    if (evt->MouseLKey && evt->MouseRKey)
        RubStroke(pen, x, y);
    else if (evt->MouseRKey)
        RubDot(pen, x, y);
    return 0;
}

void PenClear(FREE_AREA& area, StrMessage& text, PenState& pen)
{
    area.Clear();
    text.SetStr("");
    pen.UDflag = 1;
}
