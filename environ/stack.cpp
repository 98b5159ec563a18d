// The board stack, the main loop and dragging a board by its title bar.
#include "environ.h"
#include "graphics.h"
#include "mouselib.h"
#include "plio.h"

BOARD* MAIN_OBJ[OBJ_MAX];
int O_Count = 0;

// Notifications carry only their code.
static void Notify(BOARD* board, int code)
{
    EventType evt = {};
    evt.code = static_cast<int16_t>(code);
    board->Procedure(&evt);
}

void ObjWrite(int start, int end)
{
    if (end > O_Count) end = O_Count;
    for (int i = end - 1; i >= start; --i) {
        MAIN_OBJ[i]->Write();
        Notify(MAIN_OBJ[i], EV_WRITE);
    }
}

void ObjErase()
{
    for (int i = 0; i < O_Count; ++i) MAIN_OBJ[i]->Erase();
}

void ActiveObjWrite()
{
    if (O_Count <= 0) return;
    MAIN_OBJ[0]->Write();
    Notify(MAIN_OBJ[0], EV_WRITE);
}

void SetActiveObj(int num)
{
    if (num < 0 || num >= O_Count) return;
    BOARD* Work = MAIN_OBJ[num];
    Notify(MAIN_OBJ[0], EV_INACTIVE);
    MAIN_OBJ[0]->SetTitleColor(7);
    for (int i = num - 1; i >= 0; --i) MAIN_OBJ[i + 1] = MAIN_OBJ[i];
    MAIN_OBJ[0] = Work;
    ActiveObjWrite();
    MAIN_OBJ[0]->SetTitleColor(9);
    Notify(MAIN_OBJ[0], EV_ACTIVE);
}

void MoveActiveObj(int x, int y)
{
    if (O_Count <= 0) return;
    BOARD* AcObj = MAIN_OBJ[0];
    Notify(AcObj, EV_INACTIVE);
    AcObj->Erase();
    ObjWrite(1, OBJ_MAX);
    AcObj->SetPoint(x, y);
    ActiveObjWrite();
    Notify(AcObj, EV_ACTIVE);
}

void RegistObj(BOARD* board)
{
    for (int i = 0; i < O_Count; ++i)
        if (MAIN_OBJ[i] == board) {
            SetActiveObj(i);
            return;
        }
    if (O_Count >= OBJ_MAX) return;
    ++O_Count;
    for (int i = O_Count - 2; i >= 0; --i) MAIN_OBJ[i + 1] = MAIN_OBJ[i];
    MAIN_OBJ[0] = board;
    board->SetTitleColor(9);
    if (O_Count >= 2) {
        MAIN_OBJ[1]->SetTitleColor(7);
        // Before the main loop has drawn anything nothing is drawn here.
        if (MAIN_OBJ[1]->GetWriteFlag()) ActiveObjWrite();
    }
}

void DeleteActiveObj()
{
    if (O_Count <= 0) return;
    Notify(MAIN_OBJ[0], EV_INACTIVE);
    int WriteFlag = 0;
    if (MAIN_OBJ[0]->GetWriteFlag()) {
        ObjErase();
        WriteFlag = 1;
    }
    for (int i = 0; i + 1 < O_Count; ++i) MAIN_OBJ[i] = MAIN_OBJ[i + 1];
    --O_Count;
    // With the last board gone there is nothing to draw or to make active.
    if (O_Count <= 0) return;
    if (WriteFlag) ObjWrite(0, OBJ_MAX);
    MAIN_OBJ[0]->SetTitleColor(9);
    Notify(MAIN_OBJ[0], EV_ACTIVE);
}

void ActiveCheck(EventType* evt)
{
    if (evt->code != EV_LDOWN && evt->code != EV_RDOWN) return;
    for (int i = 0; i < O_Count; ++i)
        if (MAIN_OBJ[i]->XyCheck(evt->MouseX, evt->MouseY)) {
            if (i != 0) SetActiveObj(i);
            return;
        }
}

void BoardOutline(int x1, int y1, int x2, int y2)
{
    int Xmax = getmaxx(), Ymax = getmaxy();
    int Xoffset = 0, Yoffset = 0;
    // Shifted, never clipped: the outline keeps the board's size. For one
    // larger than the screen the left and top edges win.
    if (x1 < 0)
        Xoffset = -x1;
    else if (x2 > Xmax)
        Xoffset = Xmax - x2;
    if (y1 < 0)
        Yoffset = -y1;
    else if (y2 > Ymax)
        Yoffset = Ymax - y2;
    box(x1 + Xoffset, y1 + Yoffset, x2 + Xoffset, y2 + Yoffset);
}

namespace {

// The outline of the board grabbed at (OffX, OffY) with the pointer at (x, y).
struct Drag {
    int OffX, OffY, Sx, Sy;
    void Outline(int x, int y, uint16_t mask) const
    {
        setlinestyle(USERBIT_LINE, mask, NORM_WIDTH);
        BoardOutline(x - OffX, y - OffY, x - OffX + Sx, y - OffY + Sy);
    }
};

uint16_t RotateRight(uint16_t mask) { return static_cast<uint16_t>(mask >> 1 | (mask & 1) << 15); }

}  // namespace

void BOARDMoveCheck(EventType* evt)
{
    if (O_Count <= 0) return;
    BOARD* AcObj = MAIN_OBJ[0];
    uint16_t LineMask = 0xF0F0;
    if (!AcObj->XyCheckTitle(evt->MouseX, evt->MouseY) || evt->code != EV_LDOWN) return;

    const Drag d = {evt->MouseX - AcObj->getBx(), evt->MouseY - AcObj->getBy(), AcObj->getSx(), AcObj->getSy()};
    const int initX = evt->MouseX, initY = evt->MouseY;
    int lx = initX, ly = initY;

    // Exclusive-or: drawing the same outline again takes it off, so nothing
    // beneath has to be saved while the pointer moves.
    setwritemode(1);
    setcolor(9);
    mouseoff();
    d.Outline(evt->MouseX, evt->MouseY, LineMask);
    mouseon();
    while (evt->MouseLKey != 0) {
        mouseoff();
        d.Outline(lx, ly, LineMask);
        LineMask = RotateRight(LineMask);
        d.Outline(evt->MouseX, evt->MouseY, LineMask);
        mouseon();
        lx = evt->MouseX;
        ly = evt->MouseY;
        // Every event taken here belongs to the drag, keys included.
        GetMsgQueue(evt);
        if (evt->code == EV_NONE) {
            MakeEvent();
            GetMsgQueue(evt);
        }
        Interval(25);
    }
    mouseoff();
    d.Outline(lx, ly, LineMask);
    mouseon();
    setlinestyle(SOLID_LINE, LineMask, NORM_WIDTH);
    setwritemode(0);

    // Keep the board on the screen; for one larger than the screen the right
    // and bottom edges win.
    if (evt->MouseX - d.OffX < 0) evt->MouseX = static_cast<int16_t>(d.OffX);
    if (evt->MouseY - d.OffY < 0) evt->MouseY = static_cast<int16_t>(d.OffY);
    if (evt->MouseX - d.OffX + d.Sx > getmaxx()) evt->MouseX = static_cast<int16_t>(getmaxx() + d.OffX - d.Sx);
    if (evt->MouseY - d.OffY + d.Sy > getmaxy()) evt->MouseY = static_cast<int16_t>(getmaxy() + d.OffY - d.Sy);

    if (evt->MouseX != initX || evt->MouseY != initY) MoveActiveObj(evt->MouseX - d.OffX, evt->MouseY - d.OffY);
}

void SysControl()
{
    EventType Evt = {};
    int MaxRetcode = 0, retcode = 0;

    if (O_Count <= 0) return;  // no board could ever ask to end
    ObjWrite(0, OBJ_MAX);
    Notify(MAIN_OBJ[0], EV_ACTIVE);
    Evt.code = static_cast<int16_t>(EV_START);
    SetMsgQueue(&Evt);

    for (;;) {
        if (O_Count <= 0) return;  // a procedure removed the last board
        GetMsgQueue(&Evt);
        ActiveCheck(&Evt);
        BOARDMoveCheck(&Evt);
        MaxRetcode = MAIN_OBJ[0]->Procedure(&Evt);
        // Only the active board sees the mouse and the keys; the others keep
        // the position and buttons so that they can follow the pointer.
        if (isActionEvent(Evt.code)) Evt.code = EV_NONE;
        for (int i = 1; i < O_Count; ++i) {
            retcode = MAIN_OBJ[i]->Procedure(&Evt);
            if (retcode > MaxRetcode) MaxRetcode = retcode;
        }
        // A closed window asks to end as "Exit" does; a board's 2 still wins.
        if (PLIO_CloseRequest() && MaxRetcode < 1) MaxRetcode = 1;
        if (MaxRetcode != 1) {
            MakeEvent();
            continue;
        }
        Evt.code = static_cast<int16_t>(EV_END);
        for (int i = 0; i < O_Count; ++i) {
            retcode = MAIN_OBJ[i]->Procedure(&Evt);
            if (retcode > MaxRetcode) MaxRetcode = retcode;
        }
        if (MaxRetcode == 2) continue;  // called off; the next event waits
        ObjErase();
        return;
    }
}
