// Shared by the environment's tests: a host that plays a script of input one
// change per keyboard check, a board that records what it is told, and the
// screen as a person sees it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "environ/environ.h"
#include "graphics.h"
#include "machine/dos/dos.h"
#include "machine/pcat/pcat.h"
#include "mouselib.h"

namespace envtest {

using Screen = std::vector<uint8_t>;

inline Screen screen()
{
    const pcat::Picture& p = pcat::picture();
    return Screen(p.px, p.px + pcat::WIDTH * pcat::HEIGHT);
}

inline uint8_t px(int x, int y) { return pcat::picture().get(x, y); }

inline int differences(const Screen& a, const Screen& b)
{
    int n = 0;
    for (size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
    return n;
}

// Plays its steps one per keyboard check, as a replayed script does; when
// they run out it asks the environment to end, like the end of a script.
struct ScriptHost : dos::Host {
    std::vector<std::function<void()>> steps;
    size_t next = 0;
    long idle_polls = 0;
    bool display = true;
    uint32_t clock = 0;
    std::vector<std::function<void()>> on_delay;  // one per Interval, in turn
    size_t delays = 0;
    std::function<void()> on_graphics_off;

    void poll(bool) override
    {
        if (next < steps.size()) {
            steps[next++]();
            return;
        }
        dos::request_close();
        // A loop that never ends would hang the test run.
        if (++idle_polls > 100000) {
            std::fprintf(stderr, "script host: the program does not end\n");
            std::abort();
        }
    }
    void delay(unsigned ms) override
    {
        clock += ms;
        if (delays < on_delay.size()) on_delay[delays]();
        ++delays;
    }
    uint32_t now_ms() override { return clock; }
    bool graphics_on() override { return display; }
    void graphics_off() override
    {
        if (on_graphics_off) on_graphics_off();
    }

    void move(int x, int y) { steps.push_back([=] { mousedrv::mouse_move_to(x, y); }); }
    void down() { steps.push_back([] { mousedrv::mouse_button(0, true); }); }
    void up() { steps.push_back([] { mousedrv::mouse_button(0, false); }); }
    void rdown() { steps.push_back([] { mousedrv::mouse_button(1, true); }); }
    void rup() { steps.push_back([] { mousedrv::mouse_button(1, false); }); }
    void key(char c) { steps.push_back([=] { pcat::key_push(uint16_t(uint8_t(c))); }); }
    void click(int x, int y)
    {
        move(x, y);
        down();
        up();
    }
    // A few polls with no input, so that everything queued is dispatched.
    void settle(int n = 8)
    {
        for (int i = 0; i < n; ++i) steps.push_back([] {});
    }
    void then(std::function<void()> f) { steps.push_back(std::move(f)); }
};

struct Note {
    std::string who;
    int code;
    int x, y;
};

inline const char* CodeName(int code)
{
    switch (code) {
    case EV_START: return "start";
    case EV_END: return "end";
    case EV_WRITE: return "write";
    case EV_ACTIVE: return "active";
    case EV_INACTIVE: return "inactive";
    case EV_LDOWN: return "ldown";
    case EV_LUP: return "lup";
    case EV_RDOWN: return "rdown";
    case EV_RUP: return "rup";
    case EV_MOVE: return "move";
    default: return "key";
    }
}

// A board that writes down every nonempty event it is handed and answers
// what the test tells it.
struct RecBoard : BOARD {
    std::string name;
    std::vector<Note>* log;
    std::function<int(EventType*)> answer;

    RecBoard(const char* n, int x, int y, int sx, int sy, std::vector<Note>* l)
        : BOARD(x, y, sx, sy, n), name(n), log(l)
    {
    }
    int Procedure(EventType* evt) override
    {
        if (evt->code != EV_NONE) log->push_back({name, evt->code, evt->MouseX, evt->MouseY});
        int own = answer ? answer(evt) : 0;
        int kids = BOARD::Procedure(evt);
        return own > kids ? own : kids;
    }
    int16_t title_color() const { return TitleColor; }
};

// "A:write B:active ..." of the notes with the given codes (all when empty).
inline std::string Trace(const std::vector<Note>& log, std::vector<int> codes = {})
{
    std::string s;
    for (const Note& n : log) {
        bool keep = codes.empty();
        for (int c : codes) keep = keep || c == n.code;
        if (!keep) continue;
        if (!s.empty()) s += ' ';
        s += n.who + ':' + CodeName(n.code);
    }
    return s;
}

// Drains the queue and brings the poller up to the devices, so that a test
// starts from a quiet machine.
inline void QuietPoller()
{
    EventType e = {};
    do GetMsgQueue(&e);
    while (e.code != EV_NONE);
    MakeEvent();
    do GetMsgQueue(&e);
    while (e.code != EV_NONE);
}

// Graphics on, the desktop painted, the pointer driver started (pointer
// hidden), no board registered, a quiet queue.
inline void FreshMachine(dos::Host* host = nullptr)
{
    dos::set_host(nullptr);
    dos::farheap_fail_after(-1);
    pcat::reset(pcat::MouseDriver::ms);
    int gd = DETECT, gm = 0;
    initgraph(&gd, &gm, "");
    setfillstyle(SOLID_FILL, ENV_BK_COLOR);
    bar(0, 0, getmaxx(), getmaxy());
    initmouse();
    O_Count = 0;
    QuietPoller();
    while (dos::take_close_request()) {
    }
    dos::set_host(host);
}

// Runs `f` with the program's standard output going to a file, and returns
// what was written.
inline std::string Stdout(const std::function<void()>& f)
{
    testing::internal::CaptureStdout();
    f();
    return testing::internal::GetCapturedStdout();
}

}  // namespace envtest
