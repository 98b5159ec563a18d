// ENVIRON: the windowing environment. Events and their queue, screen
// objects, widgets, the board stack and main loop, start-up and shutdown.
#pragma once

#include <cstdint>

// ---- events -----------------------------------------------------------------

struct EventType {
    int16_t code;
    int16_t MouseLKey;
    int16_t MouseRKey;
    int16_t MouseX;
    int16_t MouseY;
};

constexpr int EV_NONE = 0;
constexpr int EV_LDOWN = -1;
constexpr int EV_LUP = -2;
constexpr int EV_RDOWN = -3;
constexpr int EV_RUP = -4;
constexpr int EV_MOVE = -5;
constexpr int EV_START = -257;
constexpr int EV_END = -258;
constexpr int EV_WRITE = -259;
constexpr int EV_ACTIVE = -513;
constexpr int EV_INACTIVE = -514;

inline int isMouseEvent(int code) { return code >= -5 && code <= -1; }
inline int isKeyEvent(int code) { return code >= 1 && code <= 255; }
inline int isActionEvent(int code) { return isMouseEvent(code) || isKeyEvent(code); }

// One node of the message ring.
class EVENT_QUEUE {
    EventType Event;
    EVENT_QUEUE* Next;

public:
    EVENT_QUEUE() : Next(nullptr) {}
    EVENT_QUEUE(EventType* evt, EVENT_QUEUE* next) : Event(*evt), Next(next) {}
    void SetEvent(EventType* evt) { Event = *evt; }
    void GetEvent(EventType* evt) { *evt = Event; }
    void SetNext(EVENT_QUEUE* next) { Next = next; }
    EVENT_QUEUE* GetNext() { return Next; }
};

extern EVENT_QUEUE* MsgIn;   // where the next event is stored
extern EVENT_QUEUE* MsgOut;  // the oldest queued event

unsigned char ScanCh();
void SetMsgQueue(EventType* evt);
void GetMsgQueue(EventType* evt);
void MakeEvent();

// ---- object tree ------------------------------------------------------------

constexpr int OBJ_MAX = 50;      // boards the stack can hold
constexpr int ENV_BK_COLOR = 3;  // the desktop

class OBJ;

// One node of a child list.
struct OBJList {
    OBJ* Obj;
    OBJList* Next;
};

// A screen object: a rectangle at an absolute position with children that
// move with it. Origins are absolute, so nothing ever adds up parents.
class OBJ {
protected:
    OBJList* pObj;  // first child node
    OBJList* endP;  // last child node; new children go behind it
    int16_t Bx;
    int16_t By;
    int16_t Xsize;  // offset of the right edge from Bx
    int16_t Ysize;  // offset of the bottom edge from By
    int16_t WriteFlag;

public:
    OBJ(int x, int y, int sx, int sy);
    // Frees the child list; the children themselves are left alone.
    ~OBJ();
    OBJ(const OBJ&) = delete;
    OBJ& operator=(const OBJ&) = delete;

    virtual void Write();
    virtual void Erase();
    virtual int XyCheck(int x, int y);
    virtual int Procedure(EventType* evt);

    int ChildProcedure(EventType* evt);
    void Paste(OBJ* child, int x, int y);
    void SetPoint(int x, int y) { MovePoint(x - Bx, y - By); }
    void MovePoint(int dx, int dy);
    int getBx() { return Bx; }
    int getBy() { return By; }
    int GetWriteFlag() { return WriteFlag; }

    // Drawing relative to the object's origin. They leave the pointer to
    // the caller.
    void bar(int x1, int y1, int x2, int y2);
    void box(int x1, int y1, int x2, int y2);
    void sBox(int x1, int y1, int x2, int y2);
    void cBox(int x1, int y1, int x2, int y2);
    void getimage(int x1, int y1, int x2, int y2, void* buf);
    void putimage(int x, int y, void* buf, int op);
    void gtextxy(int x, int y, const char* text);
};

// Frames in screen coordinates. box keeps the current colour; sBox (raised)
// leaves it at 0 and cBox (sunken) at 15.
void box(int x1, int y1, int x2, int y2);
void sBox(int x1, int y1, int x2, int y2);
void cBox(int x1, int y1, int x2, int y2);

// ---- widgets ----------------------------------------------------------------

using ProcFunc = int (*)(EventType*);

// A flat grey area with a white edge, an optional procedure and an optional
// saved image of itself that comes back whenever it is drawn.
class FREE_AREA : public OBJ {
protected:
    ProcFunc Proc;
    int16_t CallProcMode;  // nonzero: Proc is spared the empty events
    void* screen;          // the saved image, edge included

public:
    FREE_AREA(int bx, int by, int sx, int sy);
    ~FREE_AREA();
    void SetProc(ProcFunc proc) { Proc = proc; }
    void SetProcMode(int mode) { CallProcMode = static_cast<int16_t>(mode); }

    void Write() override;
    void Erase() override;
    int XyCheck(int x, int y) override;
    int Procedure(EventType* evt) override;

    void Clear();
    void SetSize(int sx, int sy);
    void ScSave();
    void ScLoad();
    void PutImage(int x, int y);
    int getSx() { return Xsize; }
    int getSy() { return Ysize; }
    int getEx() { return Bx + Xsize; }
    int getEy() { return By + Ysize; }
};

class FREE_AREAs : public FREE_AREA {
public:
    FREE_AREAs(int bx, int by, int sx, int sy) : FREE_AREA(bx, by, sx, sy) {}
    void Write() override;
};

class FREE_AREAc : public FREE_AREA {
public:
    FREE_AREAc(int bx, int by, int sx, int sy) : FREE_AREA(bx, by, sx, sy) {}
    void Write() override;
};

// A top-level window with a title bar; the board stack moves it about.
class BOARD : public FREE_AREAs {
protected:
    char Title[80];
    int16_t TitleColor;

public:
    BOARD(int bx, int by, int sx, int sy, const char* title);
    void Write() override;
    void WriteTitle();
    void SetTitle(const char* title);
    void SetTitleColor(int color);
    int XyCheckTitle(int x, int y);
};

// A 70 by 16 push button. Its procedure runs after State and the look have
// caught up with the event, so FreeMoment tells it the button was let go.
class BUTTON : public FREE_AREA {
protected:
    char Name[7];
    int16_t State;      // left button down with the pointer on the button
    int16_t LastState;  // State before the latest event

public:
    BUTTON(int x, int y, const char* name);
    void SetName(const char* name);
    void Write() override;  // released
    void Write2();          // pressed
    int Procedure(EventType* evt) override;
    int FreeMoment() { return LastState != 0 && State == 0; }
};

// One line of text in a sunken frame.
class StrMessage : public FREE_AREAc {
protected:
    char Str[80];

public:
    StrMessage(int x, int y, int len, const char* str);
    void SetStr(const char* str);
    void Write() override;
};

// ---- board stack and main loop ----------------------------------------------

extern BOARD* MAIN_OBJ[OBJ_MAX];  // [0] is the active board, on top
extern int O_Count;

void RegistObj(BOARD* board);
void DeleteActiveObj();
void SysControl();
void SetActiveObj(int num);
void MoveActiveObj(int x, int y);
void ObjWrite(int start, int end);
void ObjErase();
void ActiveObjWrite();
void ActiveCheck(EventType* evt);
void BoardOutline(int x1, int y1, int x2, int y2);
void BOARDMoveCheck(EventType* evt);

// ---- the environment as a whole ---------------------------------------------

void InitEnvironment(const char* BGI);
void TermEnvironment();
void Message(const char* msg);
void SetMouseCursor(int m);
int MouseCursorNo();
void SysSetInit();
int SysSetProc(EventType* evt);
int MouseUpProc(EventType* evt);
int MouseDownProc(EventType* evt);
