// The board stack and the main loop: who is told what, in which order, what
// the screen shows, and dragging a board by its title bar.
#include "environ_support.h"

using namespace envtest;

namespace {

struct Stack : testing::Test {
    ScriptHost host;
    std::vector<Note> log;
    RecBoard A{"A", 50, 50, 200, 150, &log};
    RecBoard B{"B", 150, 100, 200, 150, &log};
    void SetUp() override { FreshMachine(&host); }
    void TearDown() override { dos::set_host(nullptr); }
    // Both drawn, B on top, nothing noted yet.
    void Shown()
    {
        RegistObj(&A);
        RegistObj(&B);
        ObjWrite(0, OBJ_MAX);
        log.clear();
    }
    // The same boards drawn from scratch on a bare desktop.
    Screen Fresh(std::vector<OBJ*> back_to_front)
    {
        Screen now = screen();
        setfillstyle(SOLID_FILL, ENV_BK_COLOR);
        bar(0, 0, getmaxx(), getmaxy());
        for (OBJ* o : back_to_front) o->Write();
        Screen s = screen();
        std::copy(now.begin(), now.end(), pcat::picture().px);
        return s;
    }
    // The trace of the main loop after its start.
    std::string AfterStart(std::vector<int> codes = {})
    {
        size_t i = 0;
        while (i < log.size() && log[i].code != EV_START) ++i;
        while (i < log.size() && log[i].code == EV_START) ++i;
        return Trace(std::vector<Note>(log.begin() + long(i), log.end()), codes);
    }
};

}  // namespace

// ---- registering and removing ----------------------------------------------------

TEST_F(Stack, RegisteringBeforeTheLoopDrawsNothing)
{
    Screen before = screen();
    RegistObj(&A);
    RegistObj(&B);
    EXPECT_EQ(differences(before, screen()), 0);
    EXPECT_TRUE(log.empty());
    ASSERT_EQ(O_Count, 2);
    EXPECT_EQ(MAIN_OBJ[0], &B);
    EXPECT_EQ(B.title_color(), 9);
    EXPECT_EQ(A.title_color(), 7);
}

TEST_F(Stack, TheFiftyFirstBoardIsIgnored)
{
    std::vector<std::unique_ptr<RecBoard>> boards;
    for (int i = 0; i < 51; ++i) boards.push_back(std::make_unique<RecBoard>("x", 0, 0, 10, 10, &log));
    for (auto& b : boards) RegistObj(b.get());
    EXPECT_EQ(O_Count, 50);
    for (int i = 0; i < O_Count; ++i) EXPECT_NE(MAIN_OBJ[i], boards[50].get());
    // A registered one is raised even on a full stack.
    RegistObj(boards[0].get());
    EXPECT_EQ(O_Count, 50);
    EXPECT_EQ(MAIN_OBJ[0], boards[0].get());
}

TEST_F(Stack, RegisteringTheActiveBoardRedrawsIt)
{
    Shown();
    RegistObj(&B);
    EXPECT_EQ(Trace(log), "B:inactive B:write B:active");
    EXPECT_EQ(MAIN_OBJ[0], &B);
    EXPECT_EQ(MAIN_OBJ[1], &A);
}

TEST_F(Stack, RegisteringWhileShownDrawsTheNewBoardOnTopUntold)
{
    RegistObj(&A);
    ObjWrite(0, OBJ_MAX);
    log.clear();
    RegistObj(&B);
    EXPECT_EQ(Trace(log), "B:write");
    EXPECT_EQ(px(160, 108), 9);  // B's title bar over A
    EXPECT_EQ(px(100, 58), 7);   // A's title, pushed back
    EXPECT_EQ(differences(screen(), Fresh({&A, &B})), 0);
}

TEST_F(Stack, PressRaisesTheUppermostBoardUnderThePointer)
{
    struct Case {
        int code, x, y;
        RecBoard* top;
        const char* trace;
    } cases[] = {
        {EV_LDOWN, 60, 200, &A, "B:inactive A:write A:active"},  // A only
        {EV_RDOWN, 60, 200, &A, "B:inactive A:write A:active"},
        {EV_LDOWN, 200, 150, &B, ""},  // both: B is on top already
        {EV_LDOWN, 600, 400, &B, ""},  // bare desktop
        {EV_LUP, 60, 200, &B, ""},
        {EV_MOVE, 60, 200, &B, ""},
    };
    for (const Case& c : cases) {
        FreshMachine(&host);
        Shown();
        EventType e = {int16_t(c.code), 1, 0, int16_t(c.x), int16_t(c.y)};
        ActiveCheck(&e);
        EXPECT_EQ(Trace(log), c.trace) << c.x << "," << c.y;
        EXPECT_EQ(MAIN_OBJ[0], c.top);
        RecBoard* back = c.top == &A ? &B : &A;
        EXPECT_EQ(differences(screen(), Fresh({back, c.top})), 0);
        EXPECT_EQ(c.top->title_color(), 9);
        EXPECT_EQ(back->title_color(), 7);
        O_Count = 0;
    }
}

TEST_F(Stack, DeletingTheActiveBoardRedrawsTheRest)
{
    Shown();
    DeleteActiveObj();
    EXPECT_EQ(Trace(log), "B:inactive A:write A:active");
    ASSERT_EQ(O_Count, 1);
    EXPECT_EQ(MAIN_OBJ[0], &A);
    EXPECT_EQ(A.title_color(), 9);
    EXPECT_EQ(differences(screen(), Fresh({&A})), 0);
}

TEST_F(Stack, DeletingABoardNotShownDrawsNothing)
{
    RegistObj(&A);
    RegistObj(&B);
    Screen before = screen();
    DeleteActiveObj();
    EXPECT_EQ(Trace(log), "B:inactive A:active");
    EXPECT_EQ(differences(before, screen()), 0);
}

TEST_F(Stack, DeletingTheOnlyBoardLeavesTheDesktop)
{
    RegistObj(&A);
    ObjWrite(0, OBJ_MAX);
    log.clear();
    DeleteActiveObj();
    EXPECT_EQ(Trace(log), "A:inactive");
    EXPECT_EQ(O_Count, 0);
    EXPECT_EQ(differences(screen(), Fresh({})), 0);
    DeleteActiveObj();  // nothing left: nothing happens
    EXPECT_EQ(Trace(log), "A:inactive");
}

// ---- the main loop ------------------------------------------------------------------

TEST_F(Stack, LoopDrawsStartsAndEndsInOrder)
{
    RegistObj(&A);
    RegistObj(&B);
    SysControl();
    EXPECT_EQ(Trace(log), "A:write B:write B:active B:start A:start B:end A:end");
    EXPECT_EQ(differences(screen(), Fresh({})), 0);  // every board erased
    EXPECT_EQ(O_Count, 2);                           // and all still registered
    EXPECT_EQ(MAIN_OBJ[0], &B);
}

TEST_F(Stack, OnlyTheActiveBoardSeesMouseAndKeys)
{
    std::vector<EventType> seen_by_A;
    A.answer = [&](EventType* e) {
        if (e->code == EV_NONE) seen_by_A.push_back(*e);
        return 0;
    };
    RegistObj(&A);
    RegistObj(&B);
    host.click(600, 400);
    host.key('k');
    SysControl();
    EXPECT_EQ(AfterStart({}), "B:move B:ldown B:lup B:key B:end A:end");
    bool followed = false;
    for (const EventType& e : seen_by_A) followed = followed || (e.MouseX == 600 && e.MouseY == 400 && e.MouseLKey);
    EXPECT_TRUE(followed);  // A keeps the position and buttons
}

TEST_F(Stack, PassResultsCombineByMaximum)
{
    struct Case {
        int b, a;  // answers to EV_START
        bool ends_at_start;
    } cases[] = {{1, 0, true}, {0, 1, true}, {1, 2, false}, {2, 1, false}, {3, 0, false}, {0, 0, false}};
    for (const Case& c : cases) {
        FreshMachine(&host);
        host = ScriptHost();
        log.clear();
        A.answer = [&](EventType* e) { return e->code == EV_START ? c.a : 0; };
        B.answer = [&](EventType* e) { return e->code == EV_START ? c.b : 0; };
        RegistObj(&A);
        RegistObj(&B);
        host.move(10, 10);
        SysControl();
        EXPECT_EQ(AfterStart(), c.ends_at_start ? "B:end A:end" : "B:move B:end A:end") << c.b << " " << c.a;
        O_Count = 0;
    }
    A.answer = B.answer = nullptr;
}

TEST_F(Stack, EndPhaseAnswers)
{
    struct Case {
        int answer;  // A's first answer to EV_END
        const char* after_start;
    } cases[] = {
        {0, "B:end A:end"},
        {3, "B:end A:end"},
        {2, "B:end A:end B:move B:end A:end"},  // called off, then the next event
    };
    for (const Case& c : cases) {
        FreshMachine(&host);
        host = ScriptHost();
        log.clear();
        int ends = 0;
        A.answer = [&](EventType* e) { return e->code == EV_END && ends++ == 0 ? c.answer : 0; };
        B.answer = [&](EventType* e) { return e->code == EV_START ? 1 : 0; };
        RegistObj(&A);
        RegistObj(&B);
        host.move(10, 10);
        SysControl();
        EXPECT_EQ(AfterStart(), c.after_start) << c.answer;
        O_Count = 0;
    }
    A.answer = B.answer = nullptr;
}

TEST_F(Stack, CloseRequestEndsLikeExitAndATwoStillRefuses)
{
    int refusals = 0;
    A.answer = [&](EventType* e) { return e->code == EV_END && refusals++ == 0 ? 2 : 0; };
    RegistObj(&A);
    RegistObj(&B);
    SysControl();
    // The first close is refused; the next one, a pass later, ends it.
    EXPECT_EQ(AfterStart(), "B:end A:end B:end A:end");
}

// ---- dragging ------------------------------------------------------------------------

namespace {

// B's title bar, 50 pixels in from its corner (150, 100).
constexpr int GRAB_X = 200, GRAB_Y = 105;

void Drag(ScriptHost& h, int x1, int y1, int x2, int y2)
{
    h.move(x1, y1);
    h.down();
    // Moves of at most 4 pixels, as a hand would make them.
    int x = x1, y = y1;
    while (x != x2 || y != y2) {
        x += std::clamp(x2 - x, -4, 4);
        y += std::clamp(y2 - y, -4, 4);
        h.move(x, y);
    }
    h.up();
    h.settle();
}

}  // namespace

TEST_F(Stack, DragMovesTheBoardAndLeavesNoOutline)
{
    RecBoard C{"C", 400, 250, 150, 100, &log};
    RegistObj(&A);
    RegistObj(&C);
    RegistObj(&B);
    Drag(host, GRAB_X, GRAB_Y, 260, 165);
    Screen after;
    host.then([&] { after = screen(); });
    SysControl();

    EXPECT_EQ(B.getBx(), 210);
    EXPECT_EQ(B.getBy(), 160);
    EXPECT_EQ(AfterStart({EV_WRITE, EV_ACTIVE, EV_INACTIVE, EV_LDOWN, EV_LUP, EV_MOVE}),
              "B:move B:inactive A:write C:write B:write B:active B:lup");
    // The last event of the drag reaches the boards.
    const Note& lup = *std::find_if(log.begin(), log.end(), [](const Note& n) { return n.code == EV_LUP; });
    EXPECT_EQ(lup.x, 260);
    EXPECT_EQ(lup.y, 165);
    EXPECT_EQ(differences(after, Fresh({&A, &C, &B})), 0);
}

TEST_F(Stack, DragEndingWhereItBeganRedrawsNothing)
{
    RegistObj(&A);
    RegistObj(&B);
    Screen before;
    host.then([&] { before = screen(); });
    host.move(GRAB_X, GRAB_Y);
    host.down();
    host.move(GRAB_X + 40, GRAB_Y + 30);
    host.move(GRAB_X, GRAB_Y);
    host.up();
    host.settle();
    Screen after;
    host.then([&] { after = screen(); });
    SysControl();
    EXPECT_EQ(AfterStart({EV_WRITE, EV_ACTIVE, EV_INACTIVE}), "");
    EXPECT_EQ(differences(before, after), 0);
    EXPECT_EQ(B.getBx(), 150);
}

TEST_F(Stack, DragIsKeptOnTheScreen)
{
    // Grabbed 50 right of and 5 below the corner; the board spans 201 by 151.
    struct Case {
        int bx, by;  // where the board starts
        int to_x, to_y;
        int expect_x, expect_y;
    } cases[] = {
        {150, 100, 20, 105, 0, 100},      // past the left edge
        {150, 100, 639, 105, 439, 100},   // past the right: right edge on 639
        {150, 100, 200, 0, 150, 0},       // past the top
        {150, 100, 200, 479, 150, 329},   // past the bottom: bottom edge on 479
        {-30, 100, 20, 105, 0, 100},      // lay partly off: pressed and let go in place
    };
    for (const Case& c : cases) {
        FreshMachine(&host);
        host = ScriptHost();
        log.clear();
        B.SetPoint(c.bx, c.by);
        RegistObj(&A);
        RegistObj(&B);
        Drag(host, c.bx + 50, c.by + 5, c.to_x, c.to_y);
        SysControl();
        EXPECT_EQ(B.getBx(), c.expect_x) << c.to_x << "," << c.to_y;
        EXPECT_EQ(B.getBy(), c.expect_y) << c.to_x << "," << c.to_y;
        // The boards are told the corrected position.
        const Note& lup = *std::find_if(log.begin(), log.end(), [](const Note& n) { return n.code == EV_LUP; });
        EXPECT_EQ(lup.x, c.expect_x + 50);
        EXPECT_EQ(lup.y, c.expect_y + 5);
        O_Count = 0;
    }
}

TEST_F(Stack, KeysTypedDuringADragAreLost)
{
    RegistObj(&A);
    RegistObj(&B);
    host.move(GRAB_X, GRAB_Y);
    host.down();
    host.key('a');
    host.move(GRAB_X + 8, GRAB_Y);
    host.up();
    host.settle();
    host.key('b');
    host.settle();
    SysControl();
    std::string keys;
    for (const Note& n : log)
        if (isKeyEvent(n.code)) keys += n.who + char(n.code);
    EXPECT_EQ(keys, "Bb");
}

TEST_F(Stack, RightPressOnATitleRaisesWithoutDragging)
{
    RegistObj(&B);
    RegistObj(&A);  // A on top; B's title bar lies partly bare
    host.move(300, 105);
    host.rdown();
    host.move(320, 200);
    host.rup();
    host.settle();
    SysControl();
    EXPECT_EQ(MAIN_OBJ[0], &B);
    EXPECT_EQ(B.getBx(), 150);
    EXPECT_EQ(B.getBy(), 100);
}

TEST_F(Stack, PressOnABackTitleRaisesAndDragsAtOnce)
{
    RegistObj(&B);
    RegistObj(&A);
    Drag(host, 300, 105, 320, 125);
    SysControl();
    EXPECT_EQ(MAIN_OBJ[0], &B);
    EXPECT_EQ(B.getBx(), 170);
    EXPECT_EQ(B.getBy(), 120);
}

// The outline: exclusive-or in colour 9, dashes of 0xF0F0 moved on by one
// pixel at every 25-millisecond step, also while the pointer stands still.
TEST_F(Stack, OutlineTurnsOneBitEveryStep)
{
    RegistObj(&A);
    RegistObj(&B);
    Screen before;
    std::vector<Screen> steps;
    host.then([&] { before = screen(); });
    host.move(GRAB_X, GRAB_Y);
    host.down();
    host.settle(5);
    host.up();
    host.settle();
    for (int i = 0; i < 5; ++i) host.on_delay.push_back([&] { steps.push_back(screen()); });
    SysControl();
    ASSERT_EQ(steps.size(), 5u);
    uint16_t mask = 0xF0F0;
    for (size_t k = 0; k < steps.size(); ++k) {
        mask = uint16_t(mask >> 1 | (mask & 1) << 15);
        // Top edge of the outline, from the board's corner to the right.
        for (int i = 1; i < 200; ++i) {
            const size_t at = size_t(100 * pcat::WIDTH + 150 + i);
            const uint8_t expect = (mask >> (i % 16) & 1) ? before[at] ^ 9 : before[at];
            ASSERT_EQ(steps[k][at], expect) << "step " << k << " pixel " << i;
        }
    }
}
