// echo_events: starts graphics, writes a few words in the built-in font and
// echoes every event the poller queues, one line "code lkey rkey x y" each.
//
// Key 'g' gathers: for the next GATHER_PASSES passes the devices are only
// polled raw, without reading a key, and then MakeEvent runs once, so that
// everything the hand did meanwhile is found by that one poll. Key 'q' or a
// close request ends the program with status 0.
#include "environ.h"
#include "graphics.h"
#include "gtext.h"
#include "machine/dos/dos.h"
#include "mouselib.h"
#include "plio.h"

namespace {

constexpr int GATHER_PASSES = 80;

void start() {
    int driver = DETECT, mode = 0;
    initgraph(&driver, &mode, "");
    if (graphresult() != grOk) {
        dos::printf("Graphics Error\a\n");
        dos::exit(1);
    }
    setfillstyle(SOLID_FILL, 3);
    bar(0, 0, getmaxx(), getmaxy());
    setcolor(15);
    gtextxy(20, 20, "Talm echo");
    gtextxy(100, 50, "AB");
    initmouse();
    mouseon();
}

void poll_raw() {
    KbHit();
    int x, y;
    getmousexy(&x, &y);
    mouselkey();
    mouserkey();
}

// Echoes what is queued; false when the program is to end.
bool drain(int* gather) {
    EventType e = {};
    for (GetMsgQueue(&e); e.code != EV_NONE; GetMsgQueue(&e)) {
        dos::printf("%d %d %d %d %d\n", e.code, e.MouseLKey, e.MouseRKey, e.MouseX, e.MouseY);
        if (e.code == 'q') return false;
        if (e.code == 'g') *gather = GATHER_PASSES;
    }
    return true;
}

}  // namespace

int main(int, char**) {
    start();
    int gather = 0;
    for (;;) {
        if (gather > 0) {
            poll_raw();
            if (--gather > 0) continue;  // a close request waits as well
        }
        MakeEvent();
        if (!drain(&gather) || PLIO_CloseRequest()) break;
    }
    mouseoff();
    closegraph();
    dos::exit(0);
}
