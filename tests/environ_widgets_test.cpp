// Screen objects and widgets as a person sees them: the pixels they leave,
// the tree that carries them, and the button's protocol.
#include <cstdlib>
#include <memory>
#include <new>

#include "environ_support.h"
#include "gtext/gtext.h"

using namespace envtest;

// ---- nothrow allocations that a test can make fail ----------------------------------
//
// The whole program's new and delete go to malloc and free here, so that
// pairs stay matched under the sanitizer.

static bool g_fail_nothrow_new = false;

// Zero bytes are asked for as one, because malloc(0) may return null and that would be taken for
// running out of memory. The flag is not looked at here, so strings, vectors and the test library
// keep allocating while a test has the nothrow form failing.
[[gnu::noinline]] void* operator new(std::size_t n)
{
    void* p = std::malloc(n ? n : 1);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}
// Only allocations written with std::nothrow come here, and they must be ready for a null result.
// While g_fail_nothrow_new is set each of them gets null.
[[gnu::noinline]] void* operator new(std::size_t n, const std::nothrow_t&) noexcept
{
    return g_fail_nothrow_new ? nullptr : std::malloc(n ? n : 1);
}
// Out of line: inlined where the memory came from, a delete's free would look
// to the optimiser like the wrong match for that new.
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }
// The language calls this form only when a constructor throws inside a nothrow new. It is here so
// that memory from malloc goes back to free on that path too.
[[gnu::noinline]] void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

struct Widgets : testing::Test {
    void SetUp() override { FreshMachine(); }
    // Clearing the flag here as well keeps a test that stops early at an ASSERT from leaving the
    // allocations of later tests failing.
    void TearDown() override { g_fail_nothrow_new = false; }
};

// An object that counts how often it is drawn and erased.
struct Counted : OBJ {
    int writes = 0, erases = 0;
    Counted(int x, int y) : OBJ(x, y, 10, 10) {}
    void Write() override
    {
        ++writes;
        OBJ::Write();
    }
    void Erase() override
    {
        ++erases;
        OBJ::Erase();
    }
};

// An object whose procedure answers a fixed value and counts its calls.
struct Answers : OBJ {
    // Procedure does not pass the event on to OBJ::Procedure, so calls counts just the events
    // handed to this object, and value is the whole of its answer.
    int value, calls = 0;
    explicit Answers(int v) : OBJ(0, 0, 0, 0), value(v) {}
    int Procedure(EventType*) override
    {
        ++calls;
        return value;
    }
};

}  // namespace

// ---- frames ---------------------------------------------------------------------------

TEST_F(Widgets, BevelsPutTheirCornersAndLeaveTheColour)
{
    struct Case {
        void (*frame)(int, int, int, int);
        int topleft, farcorners, bottomright, colour_after;
    } cases[] = {{sBox, 15, 0, 0, 0}, {cBox, 0, 15, 15, 15}};
    for (const Case& c : cases) {
        // 5 is neither of the colours expected afterwards, so the getcolor check below shows that
        // the frame itself set the colour it leaves.
        setcolor(5);
        c.frame(10, 20, 40, 50);
        EXPECT_EQ(px(10, 20), c.topleft);
        EXPECT_EQ(px(25, 20), c.topleft);
        EXPECT_EQ(px(10, 35), c.topleft);
        // The top right and bottom left corners each belong to two edges. In both bevels they take
        // the colour of the bottom and right edges: 0 for sBox, 15 for cBox.
        EXPECT_EQ(px(40, 20), c.farcorners);
        EXPECT_EQ(px(10, 50), c.farcorners);
        EXPECT_EQ(px(40, 50), c.bottomright);
        EXPECT_EQ(px(25, 50), c.bottomright);
        EXPECT_EQ(px(40, 35), c.bottomright);
        EXPECT_EQ(px(25, 35), ENV_BK_COLOR);
        EXPECT_EQ(getcolor(), c.colour_after);
    }
}

TEST_F(Widgets, BoxKeepsTheColourAndDrawsOnlyTheEdge)
{
    setcolor(12);
    // Both corners are part of the box, so this one is 5 pixels wide and 4 high, and (102, 101)
    // lies inside the edge.
    box(100, 100, 104, 103);
    for (int x = 100; x <= 104; ++x) EXPECT_EQ(px(x, 100), 12) << x;
    for (int y = 100; y <= 103; ++y) EXPECT_EQ(px(104, y), 12) << y;
    EXPECT_EQ(px(102, 101), ENV_BK_COLOR);
    EXPECT_EQ(getcolor(), 12);
}

// ---- the object tree ----------------------------------------------------------------------

TEST_F(Widgets, PasteAndMoveKeepOriginsAbsolute)
{
    OBJ parent(200, 50, 100, 100);
    OBJ child(0, 0, 20, 20), grandchild(0, 0, 5, 5);
    OBJ late_child(0, 0, 20, 20), late_grandchild(0, 0, 5, 5);
    // The two chains are joined in opposite orders and must end alike. Here the grandchild first
    // stands at (5, 5), and pasting the child at 200 + 10, 50 + 20 has to carry it along to (215,
    // 75).
    child.Paste(&grandchild, 5, 5);  // built before it is placed
    parent.Paste(&child, 10, 20);
    parent.Paste(&late_child, 10, 20);
    late_child.Paste(&late_grandchild, 5, 5);  // placed after its parent
    EXPECT_EQ(child.getBx(), 210);
    EXPECT_EQ(child.getBy(), 70);
    EXPECT_EQ(grandchild.getBx(), 215);
    EXPECT_EQ(grandchild.getBy(), 75);
    EXPECT_EQ(late_grandchild.getBx(), 215);
    EXPECT_EQ(late_grandchild.getBy(), 75);

    // Moving the root by (-200, -50) has to shift every level below it: the grandchild goes from
    // (215, 75) to (15, 25).
    parent.SetPoint(0, 0);
    EXPECT_EQ(grandchild.getBx(), 15);
    EXPECT_EQ(grandchild.getBy(), 25);
}

TEST_F(Widgets, MovingADrawnParentErasesAndDrawsTheSubtreeOnce)
{
    Counted parent(100, 100), child(0, 0), grandchild(0, 0);
    parent.Paste(&child, 1, 1);
    child.Paste(&grandchild, 1, 1);
    parent.Write();
    Counted* all[] = {&parent, &child, &grandchild};
    // Write has already raised the counters, so they go back to zero and what is counted next
    // comes from the move alone.
    for (Counted* c : all) c->writes = c->erases = 0;

    // The children must not be drawn once by the parent's redraw and again by their own move, so
    // each count has to be exactly one. The grandchild goes from (102, 102) to (105, 106).
    parent.MovePoint(3, 4);
    for (Counted* c : all) {
        EXPECT_EQ(c->erases, 1);
        EXPECT_EQ(c->writes, 1);
        EXPECT_NE(c->GetWriteFlag(), 0);
    }
    EXPECT_EQ(grandchild.getBx(), 105);
    EXPECT_EQ(grandchild.getBy(), 106);

    // Once the tree is erased, a move still has to update the origins (105 + 3 = 108) but may not
    // draw or erase anything.
    parent.Erase();
    for (Counted* c : all) c->writes = c->erases = 0;
    parent.MovePoint(3, 4);
    for (Counted* c : all) EXPECT_EQ(c->writes + c->erases, 0);
    EXPECT_EQ(grandchild.getBx(), 108);
}

TEST_F(Widgets, PastingIntoADrawnParentDrawsTheChildAtOnce)
{
    Counted shown(0, 0), hidden(0, 0), kid1(0, 0), kid2(0, 0);
    shown.Write();
    shown.Paste(&kid1, 0, 0);
    hidden.Paste(&kid2, 0, 0);
    EXPECT_EQ(kid1.writes, 1);
    EXPECT_EQ(kid2.writes, 0);
}

TEST_F(Widgets, ProcedureCombinesChildrenByMaximumAndAsksThemAll)
{
    struct Case {
        // The maximum starts from 0, so children that answer only negative values give 0, as does
        // a parent with no children. In {2, 1, 0} the first answer is already the greatest, yet
        // the other two must still be asked.
        std::vector<int> answers;
        int expected;
    } cases[] = {{{}, 0}, {{0, 2}, 2}, {{-1, 0}, 0}, {{2, 1, 0}, 2}, {{-5}, 0}};
    for (const Case& c : cases) {
        OBJ parent(0, 0, 10, 10);
        // The parent is given the kids' addresses. Held by value, the kids would move when the
        // vector grows and those addresses would go stale.
        std::vector<std::unique_ptr<Answers>> kids;
        for (int a : c.answers) {
            kids.push_back(std::make_unique<Answers>(a));
            parent.Paste(kids.back().get(), 0, 0);
        }
        EventType e = {EV_LDOWN, 1, 0, 0, 0};
        EXPECT_EQ(parent.Procedure(&e), c.expected);
        for (auto& k : kids) EXPECT_EQ(k->calls, 1);
    }
}

TEST_F(Widgets, ObjHitTestIsTheOriginOnly)
{
    OBJ o(100, 50, 10, 10);
    // The object is 10 by 10, but its size plays no part in the base class's test: one pixel to
    // the right or below already misses.
    EXPECT_EQ(o.XyCheck(100, 50), 1);
    EXPECT_EQ(o.XyCheck(101, 50), 0);
    EXPECT_EQ(o.XyCheck(100, 51), 0);
}

TEST_F(Widgets, DestroyingAParentLeavesItsChildren)
{
    OBJ child(0, 0, 5, 5);
    {
        // The child is placed at 30 + 1, 40 + 2. When the parent goes out of scope the child must
        // keep that origin and its drawn flag, so the parent's destructor may neither delete, move
        // nor erase it.
        OBJ parent(30, 40, 10, 10);
        parent.Paste(&child, 1, 2);
        parent.Write();
    }
    EXPECT_EQ(child.getBx(), 31);
    EXPECT_EQ(child.getBy(), 42);
    EXPECT_EQ(child.GetWriteFlag(), 1);
}

TEST_F(Widgets, PasteWithoutMemoryLeavesEverythingAsItWas)
{
    OBJ parent(200, 50, 100, 100);
    Answers kid(2);
    // The flag is up just for the Paste call. A half-done paste would show either as a moved
    // origin or as the kid's answer of 2 coming back through the parent.
    g_fail_nothrow_new = true;
    parent.Paste(&kid, 10, 20);
    g_fail_nothrow_new = false;
    EXPECT_EQ(kid.getBx(), 0);
    EXPECT_EQ(kid.getBy(), 0);
    EventType e = {EV_LDOWN, 1, 0, 0, 0};
    EXPECT_EQ(parent.Procedure(&e), 0);
    EXPECT_EQ(kid.calls, 0);
}

TEST_F(Widgets, QueueWithoutMemoryDropsEventsAndStaysWhole)
{
    g_fail_nothrow_new = true;
    // Each event carries its number both as code and as MouseX, so a lost, swapped or mixed-up
    // event shows when they are read back.
    for (int code = 1; code <= 100; ++code) {
        EventType e = {int16_t(code), 0, 0, int16_t(code), 0};
        SetMsgQueue(&e);
    }
    g_fail_nothrow_new = false;
    // What the ring held comes out in order; the rest was dropped.
    EventType out = {};
    int got = 0;
    for (GetMsgQueue(&out); out.code != EV_NONE; GetMsgQueue(&out)) {
        ++got;
        ASSERT_EQ(out.code, got);
        ASSERT_EQ(out.MouseX, got);
    }
    // Fewer than 100 events proves that some were dropped. As those read back count up from 1
    // without a gap, it is the later ones that were lost, not the oldest.
    EXPECT_LT(got, 100);
    EventType later = {65, 0, 0, 0, 0};
    // With memory back, the queue must take events again. Only one is read here; whatever is still
    // queued is drained by QuietPoller in the next test's SetUp.
    SetMsgQueue(&later);
    SetMsgQueue(&later);
    GetMsgQueue(&out);
    EXPECT_EQ(out.code, 65);
}

// ---- areas ----------------------------------------------------------------------------------

TEST_F(Widgets, AreaHitTestIsItsDrawnRectangle)
{
    FREE_AREA a(100, 50, 10, 5);
    EXPECT_EQ(a.XyCheck(100, 50), 0);  // not drawn
    a.Write();
    struct Case {
        // The size is added to the origin and the far edge counts as inside: x runs from 100 to
        // 110 and y from 50 to 55, so 111 and 56 are the first misses.
        int x, y, hit;
    } cases[] = {{110, 55, 1}, {100, 50, 1}, {111, 55, 0}, {110, 56, 0}, {99, 50, 0}, {100, 49, 0}};
    for (const Case& c : cases) EXPECT_EQ(a.XyCheck(c.x, c.y), c.hit) << c.x << "," << c.y;
    a.Erase();
    EXPECT_EQ(a.XyCheck(105, 52), 0);
}

TEST_F(Widgets, AreasAreGreyWithTheirEdge)
{
    FREE_AREA flat(10, 10, 30, 20);
    FREE_AREAs raised(60, 10, 30, 20);
    FREE_AREAc sunken(110, 10, 30, 20);
    flat.Write();
    raised.Write();
    sunken.Write();
    struct Case {
        // The flat area has the same white on all sides, the raised one is light at the top left
        // and dark at the bottom right, and the sunken one is the reverse.
        int x0, topleft, bottomright;
    } cases[] = {{10, 15, 15}, {60, 15, 0}, {110, 0, 15}};
    for (const Case& c : cases) {
        EXPECT_EQ(px(c.x0, 10), c.topleft);
        EXPECT_EQ(px(c.x0, 20), c.topleft);
        EXPECT_EQ(px(c.x0 + 30, 30), c.bottomright);
        EXPECT_EQ(px(c.x0 + 15, 30), c.bottomright);
        EXPECT_EQ(px(c.x0 + 15, 20), 7);
        EXPECT_EQ(px(c.x0 + 31, 20), ENV_BK_COLOR);
    }
}

TEST_F(Widgets, EraseLeavesDesktopEvenOverAnotherBoard)
{
    // Nothing beneath an erased area is restored: the square from 50 to 70, far edges included,
    // turns to desktop even though it lies on the lower area, whose pixels at 49 and 71 stay grey.
    FREE_AREA under(0, 0, 200, 200), over(50, 50, 20, 20);
    under.Write();
    over.Write();
    over.Erase();
    for (int y = 50; y <= 70; ++y)
        for (int x = 50; x <= 70; ++x) ASSERT_EQ(px(x, y), ENV_BK_COLOR);
    EXPECT_EQ(px(49, 60), 7);
    EXPECT_EQ(px(71, 60), 7);
}

TEST_F(Widgets, SavedImageComesBackOnRedrawAndClearKeepsTheEdge)
{
    FREE_AREAc area(100, 100, 40, 30);
    area.Write();
    setfillstyle(SOLID_FILL, 4);
    bar(110, 110, 120, 120);  // a drawing on the area
    area.ScSave();
    // The erase wipes the drawing off the screen, so the colour 4 found after the next Write can
    // come only from the image ScSave took.
    area.Erase();
    area.Write();
    EXPECT_EQ(px(115, 115), 4);
    EXPECT_EQ(px(100, 100), 0);  // sunken edge drawn over the image
    EXPECT_EQ(px(140, 130), 15);

    // The image goes to the screen position given, not to the area's own: what was at (115, 115)
    // in an area at (100, 100) lands on (15, 15).
    area.PutImage(0, 0);  // wherever the area is
    EXPECT_EQ(px(15, 15), 4);
    EXPECT_EQ(px(0, 0), 0);

    // Clear may repaint only the inside, so the top and bottom edge rows are compared with this
    // copy, in which pixel (x, y) is at y * WIDTH + x.
    Screen edge_before = screen();
    area.Clear();
    EXPECT_EQ(px(115, 115), 7);
    EXPECT_EQ(px(101, 101), 7);
    for (int x = 100; x <= 140; ++x) {
        EXPECT_EQ(px(x, 100), edge_before[100 * pcat::WIDTH + x]);
        EXPECT_EQ(px(x, 130), edge_before[130 * pcat::WIDTH + x]);
    }
    area.Erase();
    area.Write();  // the cleared picture is the saved one now
    EXPECT_EQ(px(115, 115), 7);
}

TEST_F(Widgets, ClearOfAnAreaNotDrawnChangesNothing)
{
    FREE_AREA area(100, 100, 40, 30);
    area.Write();
    setfillstyle(SOLID_FILL, 4);
    bar(110, 110, 120, 120);
    area.ScSave();
    area.Erase();
    Screen before = screen();
    // An area that is not drawn must neither paint on the screen nor replace its saved image,
    // which the Write below then brings back.
    area.Clear();
    EXPECT_EQ(differences(before, screen()), 0);
    area.Write();
    EXPECT_EQ(px(115, 115), 4);  // the saved image is still the old one
}

TEST_F(Widgets, ScSaveWithoutMemoryBeepsAndTriesAgain)
{
    FREE_AREA area(100, 100, 40, 30);
    area.Write();
    setfillstyle(SOLID_FILL, 4);
    bar(110, 110, 120, 120);
    // The failed save must be heard as a bell on standard output and must leave no image behind,
    // so the next Write paints plain grey over the square.
    dos::farheap_fail_after(0);
    EXPECT_EQ(Stdout([&] { area.ScSave(); }), "\a");
    area.Write();
    EXPECT_EQ(px(115, 115), 7);  // nothing saved: plain grey
    dos::farheap_fail_after(-1);
    setfillstyle(SOLID_FILL, 4);
    // The Write above painted over the square, so it is drawn again before the second attempt,
    // which now finds memory and saves it without a beep.
    bar(110, 110, 120, 120);
    EXPECT_EQ(Stdout([&] { area.ScSave(); }), "");
    area.Write();
    EXPECT_EQ(px(115, 115), 4);
}

TEST_F(Widgets, SetSizeHasAFloor)
{
    FREE_AREA a(0, 0, 100, 100);
    // Each side has its own minimum, 50 across and 32 down. The constructor does not apply it:
    // other tests here build areas as small as 10 by 5 and find them at that size.
    a.SetSize(10, 10);
    EXPECT_EQ(a.getSx(), 50);
    EXPECT_EQ(a.getSy(), 32);
}

// ---- boards ---------------------------------------------------------------------------------

TEST_F(Widgets, BoardHasTitleBarFramesAndAShadowedTitle)
{
    BOARD b(100, 100, 200, 150, "I");
    b.Write();
    auto at = [&](int x, int y) { return px(100 + x, 100 + y); };
    // Title bar in its colour with a two-pixel raised bevel.
    EXPECT_EQ(at(30, 8), 9);
    EXPECT_EQ(at(0, 0), 15);
    EXPECT_EQ(at(1, 1), 15);
    EXPECT_EQ(at(200, 16), 0);
    EXPECT_EQ(at(199, 15), 0);
    EXPECT_EQ(at(2, 2), 9);
    // The raised frame from row 17 and the sunken one from row 20.
    EXPECT_EQ(at(1, 17), 15);
    EXPECT_EQ(at(199, 149), 0);
    EXPECT_EQ(at(4, 20), 0);
    EXPECT_EQ(at(196, 146), 15);
    EXPECT_EQ(at(50, 80), 7);
    // Outer raised edge.
    EXPECT_EQ(at(0, 100), 15);
    EXPECT_EQ(at(200, 100), 0);
    // "I" centred on (100, 8): its stem in column 99, rows 3 to 12, white;
    // the shadow one pixel right and below, black.
    for (int y = 3; y <= 12; ++y) EXPECT_EQ(at(99, y), 15) << y;
    // The shadow is the stem moved by (1, 1), so it fills column 100 in rows 4 to 13. Row 13 shows
    // its lower end, and column 101 is title bar again.
    EXPECT_EQ(at(100, 13), 0);
    EXPECT_EQ(at(100, 6), 0);
    EXPECT_EQ(at(101, 6), 9);

    b.SetTitleColor(7);  // redraws the bar only
    EXPECT_EQ(at(30, 8), 7);
    EXPECT_EQ(at(99, 6), 15);
}

// The band that answers is 16 rows high, here 20 to 35, and takes in both side edges, 10 and 110.
// It depends on position alone, unlike XyCheck, which needs the area to be drawn.
TEST_F(Widgets, TitleBandAndTextLimits)
{
    BOARD b(10, 20, 100, 50, "x");
    EXPECT_EQ(b.XyCheckTitle(10, 35), 1);  // not drawn, still answers
    EXPECT_EQ(b.XyCheckTitle(110, 20), 1);
    EXPECT_EQ(b.XyCheckTitle(10, 36), 0);
    EXPECT_EQ(b.XyCheckTitle(111, 20), 0);

    // A 100-character title keeps 79: centred on the bar, its left end lies
    // 79 * 4 pixels left of the centre.
    std::string longtitle(100, 'I');
    BOARD wide(400, 100, 100, 50, longtitle.c_str());
    wide.Write();
    // This gives 134, so the first stem stands at 137 and one character cell further left, at 129,
    // there is still desktop. With 80 characters the text would start at 130 and its stems at 133
    // and 141, missing 137.
    const int left = 400 + 50 - 79 * 4;
    EXPECT_EQ(px(left + 3, 100 + 6), 15);
    EXPECT_EQ(px(left + 3 - 8, 100 + 6), ENV_BK_COLOR);
}

// ---- buttons --------------------------------------------------------------------------------

TEST_F(Widgets, ButtonLooksReleasedAndPressed)
{
    BUTTON b(100, 100, "I");
    b.Write();
    auto at = [&](int x, int y) { return px(100 + x, 100 + y); };
    // The write flag also tells the looks apart: 1 is released, 2 is pressed, and 0 is not drawn.
    EXPECT_EQ(b.GetWriteFlag(), 1);
    EXPECT_EQ(at(0, 0), 15);
    EXPECT_EQ(at(1, 1), 15);
    EXPECT_EQ(at(70, 16), 0);
    EXPECT_EQ(at(69, 15), 0);
    EXPECT_EQ(at(70, 0), 0);
    // "I" centred on (35, 8): black stem in column 34, white shadow in 35.
    for (int y = 3; y <= 12; ++y) EXPECT_EQ(at(34, y), 0) << y;
    EXPECT_EQ(at(35, 13), 15);
    EXPECT_EQ(at(35, 6), 15);
    EXPECT_EQ(at(36, 6), 7);

    b.Write2();
    EXPECT_EQ(b.GetWriteFlag(), 2);
    EXPECT_EQ(at(0, 0), 0);
    EXPECT_EQ(at(70, 16), 15);
    // The pressed bevel is one pixel thick where the released one has two, so the second ring has
    // to be grey again. A bevel left over from Write would show here.
    EXPECT_EQ(at(1, 1), 7);
    EXPECT_EQ(at(69, 15), 7);
    // Blue, one pixel right and down, white shadow one further.
    for (int y = 4; y <= 13; ++y) EXPECT_EQ(at(35, y), 1) << y;
    EXPECT_EQ(at(34, 6), 7);
    EXPECT_EQ(at(36, 14), 15);
}

TEST_F(Widgets, ButtonNameKeepsSixCharacters)
{
    BUTTON b(100, 100, "IIIIIII");
    b.Write();
    // Six characters centred on 35 start at 11: black stems at 14 + 8k.
    // Seven would start at 7.
    EXPECT_EQ(px(100 + 14, 106), 0);
    EXPECT_EQ(px(100 + 54, 106), 0);
    // Column 62 is where a seventh stem would follow the six, and column 10 is where the first of
    // seven would stand if all were centred. Both must be plain grey.
    EXPECT_EQ(px(100 + 62, 106), 7);
    EXPECT_EQ(px(100 + 10, 106), 7);
}

namespace {

struct Step {
    int code, lkey, x, y;
    int state, free, look;  // after the event
};

// Events handed to a drawn button at (100, 100); its procedure notes
// FreeMoment as it sees it.
struct Press : Widgets {
    BUTTON b{100, 100, "Go"};
    std::vector<int> seen;
    // The procedures given to SetProc capture nothing, so the one below finds the running fixture
    // through this static pointer, which SetUp renews for each test.
    static Press* self;
    void SetUp() override
    {
        // This has to come first: it starts graphics and paints the desktop, which would wipe out
        // a button drawn before it.
        Widgets::SetUp();
        self = this;
        b.SetProc([](EventType*) {
            self->seen.push_back(self->b.FreeMoment());
            return 0;
        });
        b.Write();
    }
    // The steps act on one and the same button, so each expectation rests on the steps before it.
    // Events go straight to Procedure, without the queue, and the looks are checked both by flag
    // and by pixel.
    void Run(const std::vector<Step>& steps)
    {
        int i = 0;
        for (const Step& s : steps) {
            EventType e = {int16_t(s.code), int16_t(s.lkey), 0, int16_t(s.x), int16_t(s.y)};
            b.Procedure(&e);
            EXPECT_EQ(b.FreeMoment(), s.free) << "step " << i;
            EXPECT_EQ(b.GetWriteFlag(), s.look) << "step " << i;
            // The pressed look shows a sunken top-left corner.
            EXPECT_EQ(px(100, 100), s.look == 2 ? 0 : 15) << "step " << i;
            ++i;
        }
    }
};
Press* Press::self = nullptr;

}  // namespace

TEST_F(Press, ReleaseOverTheButtonIsTheFreeMoment)
{
    Run({
        {EV_MOVE, 0, 120, 108, 0, 0, 1},
        {EV_LDOWN, 1, 120, 108, 1, 0, 2},
        {EV_LUP, 0, 120, 108, 0, 1, 1},
        {EV_NONE, 0, 120, 108, 0, 0, 1},
    });
    // The last entry is 1, so the free moment is already set when the procedure is called for the
    // release. It lasts for that one event and is gone at the next, even an empty one.
    EXPECT_EQ(seen, (std::vector<int>{0, 0, 1}));  // no call for the empty event
}

TEST_F(Press, LeavingWithTheButtonHeldIsAFreeMomentAndComingBackPresses)
{
    // The button covers x from 100 to 170 and y from 100 to 116. 171 is the first column outside,
    // which ends the press; (170, 116) is the far corner and still inside, and as the mouse button
    // is held, moving there presses again without a new EV_LDOWN.
    Run({
        {EV_LDOWN, 1, 120, 108, 1, 0, 2},
        {EV_MOVE, 1, 171, 108, 0, 1, 1},
        {EV_MOVE, 1, 175, 108, 0, 0, 1},
        {EV_MOVE, 1, 170, 116, 1, 0, 2},
        {EV_LUP, 0, 170, 116, 0, 1, 1},
    });
}

TEST_F(Press, PressBesideAndSlideOnPresses)
{
    // The press at x = 90 misses, but the move to column 100, the button's first, arrives with the
    // mouse button still held, and that is enough to press.
    Run({
        {EV_LDOWN, 1, 90, 108, 0, 0, 1},
        {EV_MOVE, 1, 100, 108, 1, 0, 2},
        {EV_LUP, 0, 100, 108, 0, 1, 1},
    });
}

TEST_F(Press, EmptyEventsNeverRedrawAndKeysBringTheLookInStep)
{
    Run({{EV_LDOWN, 1, 120, 108, 1, 0, 2}});
    b.Write();  // a parent's redraw shows the released look
    // After the redraw the button is still pressed but looks released. The empty event leaves this
    // as it is, and the key puts the pressed look back although its own position and button fields
    // are all 0. The next mouse event, with the left button up, ends the press.
    Run({
        {EV_NONE, 1, 120, 108, 1, 0, 1},
        {'a', 0, 0, 0, 1, 0, 2},  // keys leave State alone
        {EV_RDOWN, 0, 120, 108, 0, 1, 1},
        {EV_NONE, 0, 120, 108, 0, 0, 1},
    });
}

TEST_F(Press, ButtonNotDrawnIsNeverHit)
{
    // Both events below lie within the button's rectangle, so only its not being drawn can keep it
    // from reacting. The press must not draw it, and the release must not count as a free moment.
    b.Erase();
    EventType e = {EV_LDOWN, 1, 0, 120, 108};
    b.Procedure(&e);
    EXPECT_EQ(b.GetWriteFlag(), 0);
    e.code = EV_LUP;
    e.MouseLKey = 0;
    b.Procedure(&e);
    EXPECT_EQ(b.FreeMoment(), 0);
}

TEST_F(Widgets, ProcModeDecidesWhetherEmptyEventsReachTheProcedure)
{
    static int calls;
    FREE_AREA area(0, 0, 10, 10);
    Answers kid(0);
    area.Paste(&kid, 0, 0);
    area.SetProc([](EventType*) {
        ++calls;
        return 0;
    });
    EventType none = {EV_NONE, 0, 0, 0, 0};
    // The counter is static so that the lambda can use it without a capture. It therefore outlives
    // the test and has to be set to zero on every run.
    calls = 0;
    area.Procedure(&none);
    EXPECT_EQ(calls, 0);
    // By default the empty event is kept from the area's own procedure but still goes down to its
    // children. Mode 0 lets it through to both.
    EXPECT_EQ(kid.calls, 1);
    area.SetProcMode(0);
    area.Procedure(&none);
    EXPECT_EQ(calls, 1);
}

TEST_F(Widgets, AreaResultIsTheGreaterOfChildrenAndOwn)
{
    struct Case {
        // Either side may win, and a negative answer of the area's own procedure does not pull the
        // result below 0: with 0 and -3 the result is 0.
        int kid, own, expected;
    } cases[] = {{0, 1, 1}, {2, 1, 2}, {0, -3, 0}, {1, 0, 1}};
    for (const Case& c : cases) {
        static int own;
        own = c.own;
        FREE_AREA area(0, 0, 10, 10);
        Answers kid(c.kid);
        area.Paste(&kid, 0, 0);
        area.SetProc([](EventType*) { return own; });
        EventType e = {EV_MOVE, 0, 0, 0, 0};
        EXPECT_EQ(area.Procedure(&e), c.expected);
    }
}

// ---- text lines -----------------------------------------------------------------------------

TEST_F(Widgets, StrMessageShowsWhatFitsWithItsRim)
{
    // The counts follow width / 8 - 2 in whole numbers: 140 / 8 = 17 gives 15, 31 / 8 = 3 gives 1,
    // and one pixel more gives 2. At 23 pixels no character is shown.
    struct Case {
        int width, shown;
    } cases[] = {{400, 48}, {140, 15}, {23, 0}, {31, 1}, {32, 2}};
    const std::string text(79, 'I');
    for (const Case& c : cases) {
        FreshMachine();
        StrMessage s(10, 100, c.width, text.c_str());
        s.Write();
        // Black stems of "I" at 8 + 8k + 3 + 1, row 6 (the rim is white one
        // pixel up and left).
        int stems = 0;
        // The first and last columns of the line are left out, so a dark edge cannot be counted as
        // a stem.
        for (int x = 11; x < 10 + c.width; ++x) stems += px(x, 106) == 0;
        EXPECT_EQ(stems, c.shown) << c.width;
        if (c.shown > 0) {
            EXPECT_EQ(px(10 + 12, 106), 0);
            EXPECT_EQ(px(10 + 11, 103), 15);
            EXPECT_EQ(px(10 + 12, 113), 0);
        }
    }
}

TEST_F(Widgets, SetStrRedrawsAShownLine)
{
    StrMessage s(10, 100, 140, "");
    s.Write();
    // Column 22 is 10 + 12, where the first stem of an "I" stands. It must turn black and grey
    // again through SetStr alone, with no Write by the test.
    EXPECT_EQ(px(22, 106), 7);
    s.SetStr("I");
    EXPECT_EQ(px(22, 106), 0);
    s.SetStr("");
    EXPECT_EQ(px(22, 106), 7);
}

// ---- the pointer ------------------------------------------------------------------------------

// Each drawing step with the pointer shown right over it must come out as
// with the pointer hidden, and leave the pointer as shown as before.
TEST_F(Widgets, EveryDrawingStepHidesThePointer)
{
    struct Case {
        const char* what;
        std::function<void()> draw;
        OBJ* over;  // the pointer stands at this object's corner plus (dx, dy)
        int dx, dy;
    };
    static BOARD board(100, 100, 200, 150, "Board");
    static BUTTON button(0, 0, "Go");
    static StrMessage line(0, 0, 140, "text");
    static FREE_AREAc area(0, 0, 60, 40);
    static bool pasted = false;
    // The widgets are static and outlive the test, so a second run in the same process must not
    // paste them into the board again.
    if (!pasted) {
        board.Paste(&button, 20, 30);
        board.Paste(&line, 20, 60);
        board.Paste(&area, 20, 90);
        pasted = true;
    }
    // The order matters: each step draws on the screen the previous one left, and erase is last
    // because it takes the whole board away. Both rounds go through the same sequence, so their
    // screens can be compared one by one.
    std::vector<Case> cases = {
        {"board", [] { board.Write(); }, &board, 190, 140},
        {"title", [] { board.SetTitleColor(7); }, &board, 80, 2},
        {"pressed", [] { button.Write2(); }, &button, 28, 2},
        {"released", [] { button.Write(); }, &button, 28, 2},
        {"line", [] { line.SetStr("other"); }, &line, 8, 2},
        {"save", [] { area.ScSave(); }, &area, 50, 30},
        {"clear", [] { area.Clear(); }, &area, 2, 2},
        {"put", [] { area.PutImage(130, 200); }, nullptr, 130, 200},
        {"erase", [] { board.Erase(); }, &board, 100, 100},
    };
    std::vector<Screen> hidden;
    // The first round runs with the pointer hidden and records the screen after each step. The
    // second repeats the steps with the pointer shown and compares.
    for (int shown = 0; shown < 2; ++shown) {
        FreshMachine();
        // The widgets carry their state over from the round before, which ends with title colour 7
        // and the text "other". Both are put back so that the two rounds start from the same
        // picture.
        board.Erase();
        board.SetTitleColor(9);
        line.SetStr("text");
        board.Write();
        if (shown) {
            mouseon();
            ASSERT_EQ(pcat::mouse_hide_count(), 0);
        }
        for (size_t i = 0; i < cases.size(); ++i) {
            // Right over what is drawn next.
            const Case& c = cases[i];
            mousedrv::mouse_move_to((c.over ? c.over->getBx() : 0) + c.dx, (c.over ? c.over->getBy() : 0) + c.dy);
            cases[i].draw();
            if (shown) {
                // A hide count still at 0 means the step has undone each hiding of its own.
                EXPECT_EQ(pcat::mouse_hide_count(), 0) << cases[i].what;
                // The pointer is taken off before the comparison so that its own pixels do not
                // count. If a step had drawn beneath a visible pointer, stale pixels put back here
                // would show as differences.
                mouseoff();
                EXPECT_EQ(differences(screen(), hidden[i]), 0) << cases[i].what;
                mouseon();
            } else {
                hidden.push_back(screen());
            }
        }
    }
}
