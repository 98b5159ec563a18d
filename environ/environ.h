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
