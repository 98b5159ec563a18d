// The message queue and the poller: the ring and its growth, what one poll
// queues and with which fields.
#include <gtest/gtest.h>

#include <vector>

#include "environ/environ.h"
#include "machine/dos/dos.h"
#include "machine/pcat/pcat.h"
#include "mouselib.h"

namespace {

// Counts nodes by following GetNext from MsgOut until it comes back there, so it relies on the
// list being closed into a circle. Before anything has been queued MsgOut is null and the size is
// 0.
int RingSize()
{
    if (MsgOut == nullptr) return 0;
    int n = 1;
    for (EVENT_QUEUE* q = MsgOut->GetNext(); q != MsgOut; q = q->GetNext()) ++n;
    return n;
}

// Takes events until GetMsgQueue reports EV_NONE, so it leaves the queue empty. The same e is
// reused for each read and copied into out.
std::vector<EventType> Drain()
{
    std::vector<EventType> out;
    EventType e = {};
    for (GetMsgQueue(&e); e.code != EV_NONE; GetMsgQueue(&e)) out.push_back(e);
    return out;
}

EventType Ev(int code, int l, int r, int x, int y)
{
    return {static_cast<int16_t>(code), static_cast<int16_t>(l), static_cast<int16_t>(r),
            static_cast<int16_t>(x), static_cast<int16_t>(y)};
}

// A size mismatch ends this function at once, which keeps the loop from indexing past the shorter
// list. The calling test still goes on.
void ExpectEvents(const std::vector<EventType>& want, const std::vector<EventType>& got)
{
    ASSERT_EQ(want.size(), got.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(want[i].code, got[i].code) << "event " << i;
        EXPECT_EQ(want[i].MouseLKey, got[i].MouseLKey) << "event " << i;
        EXPECT_EQ(want[i].MouseRKey, got[i].MouseRKey) << "event " << i;
        EXPECT_EQ(want[i].MouseX, got[i].MouseX) << "event " << i;
        EXPECT_EQ(want[i].MouseY, got[i].MouseY) << "event " << i;
    }
}

// The devices at rest at (200, 100), and the poller caught up with them.
class Poll : public testing::Test {
protected:
    // The queue and what the poller remembers outlive a single test. The MakeEvent here takes up
    // the move to (200, 100), and Drain throws away whatever it queued, so a test sees just its
    // own changes.
    void SetUp() override
    {
        dos::set_host(nullptr);
        pcat::reset(pcat::MouseDriver::ms);
        initmouse();
        mousedrv::mouse_move_to(200, 100);
        MakeEvent();
        Drain();
    }
};

TEST(Queue, EmptyQueueGivesNoneAndLeavesTheOtherFields)
{
    Drain();
    EventType e = Ev(7, 1, 1, 33, 44);
    GetMsgQueue(&e);
    ExpectEvents({Ev(EV_NONE, 1, 1, 33, 44)}, {e});
}

TEST(Queue, EventsComeOutInOrderWithAllFieldsAndTheRingGrowsOnlyWhenFull)
{
    EventType first = Ev(9, 0, 0, 0, 0);
    SetMsgQueue(&first);  // the ring exists from here on
    Drain();
    const int before = RingSize();
    std::vector<EventType> in;
    // Codes start at 1, the button fields run through their four combinations and y goes negative.
    // For i = 3 the event is code 4, both buttons 1, x 30, y -3.
    for (int i = 0; i < before + 3; ++i) in.push_back(Ev(i + 1, i & 1, (i >> 1) & 1, 10 * i, -i));
    // A ring of N nodes holds N - 1 events without a new node.
    for (int i = 0; i < before - 1; ++i) SetMsgQueue(&in[i]);
    EXPECT_EQ(before, RingSize());
    // The ring is now full with before - 1 events, so these four events add one node each. In the
    // end before + 3 events sit in before + 4 nodes, still in order.
    for (int i = before - 1; i < before + 3; ++i) SetMsgQueue(&in[i]);
    EXPECT_EQ(before + 4, RingSize());
    ExpectEvents(in, Drain());
}

TEST(Queue, AFreshQueueOfKEventsIsARingOfKPlusOneNodes)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");  // a new process, a queue never used
    // The child's own assertions would not reach this process, so it hands its verdict back as the
    // exit code: 0 for six nodes and five events.
    EXPECT_EXIT(
        {
            for (int i = 1; i <= 5; ++i) {
                EventType e = Ev(i, 0, 0, i, i);
                SetMsgQueue(&e);
            }
            std::exit(RingSize() == 6 && Drain().size() == 5 ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST(Queue, Predicates)
{
    // The rows pin the borders of the groups: keys are 1 to 255, with 0 and 256 outside, and mouse
    // codes run from -1 to -5, with -6 outside. An action is either of the two.
    struct Case {
        int code, mouse, key, action;
    } cases[] = {
        {0, 0, 0, 0},   {1, 0, 1, 1},   {255, 0, 1, 1},  {256, 0, 0, 0}, {-1, 1, 0, 1},
        {-5, 1, 0, 1},  {-6, 0, 0, 0},  {EV_START, 0, 0, 0}, {EV_END, 0, 0, 0}, {EV_INACTIVE, 0, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.mouse, isMouseEvent(c.code)) << c.code;
        EXPECT_EQ(c.key, isKeyEvent(c.code)) << c.code;
        EXPECT_EQ(c.action, isActionEvent(c.code)) << c.code;
    }
}

TEST_F(Poll, KeyMoveAndPressFoundByOnePollComeInThatOrder)
{
    // The low byte 0x61 is the character 'a' and the high byte is its scan code.
    pcat::key_push(0x1E61);  // a
    mousedrv::mouse_move_to(250, 120);
    mousedrv::mouse_button(0, true);
    MakeEvent();
    ExpectEvents({Ev('a', 0, 0, 200, 100),      // the old position and buttons
                  Ev(EV_MOVE, 0, 0, 250, 120),  // the new position, the old left state
                  Ev(EV_LDOWN, 1, 0, 250, 120)},
                 Drain());
}

TEST_F(Poll, BothButtonsInOnePollGiveLeftThenRight)
{
    mousedrv::mouse_button(0, true);
    mousedrv::mouse_button(1, true);
    MakeEvent();
    // Both buttons are already down at the poll, yet the left event still shows the right one as
    // up. The fields advance one button at a time, and on release too.
    ExpectEvents({Ev(EV_LDOWN, 1, 0, 200, 100), Ev(EV_RDOWN, 1, 1, 200, 100)}, Drain());
    mousedrv::mouse_button(0, false);
    mousedrv::mouse_button(1, false);
    MakeEvent();
    ExpectEvents({Ev(EV_LUP, 0, 1, 200, 100), Ev(EV_RUP, 0, 0, 200, 100)}, Drain());
}

TEST_F(Poll, NothingChangedQueuesNothingAndAFunctionKeyTakesTwoPolls)
{
    MakeEvent();
    EXPECT_TRUE(Drain().empty());
    // The low byte is 0, so there is no character to report. The key comes as a pair, 28 first and
    // 'E' at the next poll, which queues it although no new key was pushed.
    pcat::key_push(0x3F00);  // F5
    MakeEvent();
    ExpectEvents({Ev(28, 0, 0, 200, 100)}, Drain());
    MakeEvent();
    ExpectEvents({Ev('E', 0, 0, 200, 100)}, Drain());
    pcat::key_push(0x8500);  // F11: a code of 0 is no event
    MakeEvent();
    EXPECT_TRUE(Drain().empty());
}

TEST(FirstPoll, AtTheOriginWithNoButtonQueuesNothing)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");  // a new process: the poller's first look
    EXPECT_EXIT(
        {
            dos::set_host(nullptr);
            pcat::reset(pcat::MouseDriver::ms);
            initmouse();
            mousedrv::mouse_move_to(0, 0);
            MakeEvent();
            std::exit(Drain().empty() ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

}  // namespace
