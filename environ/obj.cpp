// Screen objects: the child tree, moving, and drawing relative to an origin.
#include <new>

#include "environ.h"
#include "graphics.h"
#include "gtext/gtext.h"

OBJ::OBJ(int x, int y, int sx, int sy)
    : pObj(nullptr), endP(nullptr), Bx(x), By(y), Xsize(sx), Ysize(sy), WriteFlag(0)
{
}

OBJ::~OBJ()
{
    OBJList* node = pObj;
    while (node != nullptr) {
        OBJList* next = node->Next;
        delete node;
        node = next;
    }
}

void OBJ::Write()
{
    WriteFlag = 1;
    for (OBJList* n = pObj; n != nullptr; n = n->Next) n->Obj->Write();
}

void OBJ::Erase()
{
    WriteFlag = 0;
    for (OBJList* n = pObj; n != nullptr; n = n->Next) n->Obj->Erase();
}

int OBJ::XyCheck(int x, int y) { return x == Bx && y == By; }

int OBJ::Procedure(EventType* evt) { return pObj == nullptr ? 0 : ChildProcedure(evt); }

int OBJ::ChildProcedure(EventType* evt)
{
    int max = 0;
    // Every child sees every event, whatever the others answered.
    for (OBJList* n = pObj; n != nullptr; n = n->Next) {
        int r = n->Obj->Procedure(evt);
        if (r > max) max = r;
    }
    return max;
}

void OBJ::Paste(OBJ* child, int x, int y)
{
    OBJList* node = new (std::nothrow) OBJList;
    if (node == nullptr) return;  // the tree stays as it was
    if (pObj == nullptr)
        pObj = node;
    else
        endP->Next = node;
    endP = node;
    node->Obj = child;
    node->Next = nullptr;
    child->SetPoint(Bx + x, By + y);
    if (WriteFlag) child->Write();
}

void OBJ::MovePoint(int dx, int dy)
{
    int wasDrawn = WriteFlag;
    // Erasing takes the whole subtree off at once, so the children below
    // move without drawing themselves one by one.
    if (wasDrawn) Erase();
    Bx = static_cast<int16_t>(Bx + dx);
    By = static_cast<int16_t>(By + dy);
    for (OBJList* n = pObj; n != nullptr; n = n->Next) n->Obj->MovePoint(dx, dy);
    if (wasDrawn) Write();
}

void OBJ::bar(int x1, int y1, int x2, int y2) { ::bar(Bx + x1, By + y1, Bx + x2, By + y2); }
void OBJ::box(int x1, int y1, int x2, int y2) { ::box(Bx + x1, By + y1, Bx + x2, By + y2); }
void OBJ::sBox(int x1, int y1, int x2, int y2) { ::sBox(Bx + x1, By + y1, Bx + x2, By + y2); }
void OBJ::cBox(int x1, int y1, int x2, int y2) { ::cBox(Bx + x1, By + y1, Bx + x2, By + y2); }

void OBJ::getimage(int x1, int y1, int x2, int y2, void* buf)
{
    ::getimage(Bx + x1, By + y1, Bx + x2, By + y2, buf);
}

void OBJ::putimage(int x, int y, void* buf, int op) { ::putimage(Bx + x, By + y, buf, op); }

void OBJ::gtextxy(int x, int y, const char* text) { ::gtextxy(Bx + x, By + y, text); }

void box(int x1, int y1, int x2, int y2)
{
    line(x1, y1, x2, y1);
    line(x2, y1, x2, y2);
    line(x2, y2, x1, y2);
    line(x1, y2, x1, y1);
}

// Top and left go first, so the corners (x2, y1) and (x1, y2) take the
// colour of the bottom and right edges.
static void bevel(int x1, int y1, int x2, int y2, int first, int second)
{
    setcolor(first);
    line(x1, y1, x2, y1);
    line(x1, y1, x1, y2);
    setcolor(second);
    line(x2, y2, x1, y2);
    line(x2, y2, x2, y1);
}

void sBox(int x1, int y1, int x2, int y2) { bevel(x1, y1, x2, y2, 15, 0); }
void cBox(int x1, int y1, int x2, int y2) { bevel(x1, y1, x2, y2, 0, 15); }
