// The message queue and the poller.
#include <new>

#include "environ.h"
#include "mouselib.h"
#include "plio.h"

EVENT_QUEUE* MsgIn = nullptr;
EVENT_QUEUE* MsgOut = nullptr;

unsigned char ScanCh()
{
    if (KbHit()) return static_cast<unsigned char>(GetCh());
    return 0;
}

void SetMsgQueue(EventType* evt)
{
    if (MsgIn == nullptr) {
        EVENT_QUEUE* first = new (std::nothrow) EVENT_QUEUE();
        if (first == nullptr) return;  // dropped; the next event tries again
        first->SetNext(first);
        MsgIn = MsgOut = first;
    }
    MsgIn->SetEvent(evt);
    if (MsgIn->GetNext() == MsgOut) {
        // Full: grow by one node right behind the one just written, so that
        // advancing never makes the queue look empty.
        EVENT_QUEUE* node = new (std::nothrow) EVENT_QUEUE(evt, nullptr);
        if (node == nullptr) return;  // the event is dropped; the slot is reused
        node->SetNext(MsgOut);
        MsgIn->SetNext(node);
    }
    MsgIn = MsgIn->GetNext();
}

void GetMsgQueue(EventType* evt)
{
    if (MsgOut == MsgIn) {
        evt->code = EV_NONE;  // the other fields stay as the caller had them
        return;
    }
    MsgOut->GetEvent(evt);
    MsgOut = MsgOut->GetNext();
}

void MakeEvent()
{
    static EventType Evt = {0, 0, 0, 0, 0};
    static EventType LastEvt = {0, 0, 0, 0, 0};

    LastEvt = Evt;

    Evt.code = ScanCh();
    if (Evt.code != 0) SetMsgQueue(&Evt);

    int x, y;
    getmousexy(&x, &y);
    Evt.MouseX = static_cast<int16_t>(x);
    Evt.MouseY = static_cast<int16_t>(y);
    if (Evt.MouseX != LastEvt.MouseX || Evt.MouseY != LastEvt.MouseY) {
        Evt.code = EV_MOVE;
        SetMsgQueue(&Evt);
    }

    Evt.MouseLKey = static_cast<int16_t>(mouselkey());
    if (Evt.MouseLKey != LastEvt.MouseLKey) {
        Evt.code = Evt.MouseLKey ? EV_LDOWN : EV_LUP;
        SetMsgQueue(&Evt);
    }

    Evt.MouseRKey = static_cast<int16_t>(mouserkey());
    if (Evt.MouseRKey != LastEvt.MouseRKey) {
        Evt.code = Evt.MouseRKey ? EV_RDOWN : EV_RUP;
        SetMsgQueue(&Evt);
    }
}
