// The environment as a whole: start-up and its failure, the user break, the
// message box, the System Setting board and the pointer shapes.
#include <csignal>
#include <fstream>
#include <sstream>

#include "environ_support.h"

using namespace envtest;

namespace {

struct Env : testing::Test {
    ScriptHost host;
    void SetUp() override { FreshMachine(&host); }
    void TearDown() override
    {
        dos::set_host(nullptr);
        dos::farheap_fail_after(-1);
    }
};

std::string Slurp(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// The program's standard output goes to `path` from here on (death tests:
// the child's output cannot be captured otherwise).
void StdoutTo(const std::string& path)
{
    if (!std::freopen(path.c_str(), "w", stdout)) std::abort();
}

std::string TempPath(const char* tag) { return "/tmp/talm-environ-" + std::string(tag) + "-" + std::to_string(getpid()); }

// The message box spans (199, 223) to (439, 255) on the 640 by 480 screen.
constexpr int MBX = 199, MBY = 223;

}  // namespace

// ---- the message box ---------------------------------------------------------------

// First in this file: the buffer is allocated once for the whole run.
TEST_F(Env, MessageBufferIsAllocatedOnceAndAFailureOnlyBeeps)
{
    Screen before = screen();
    dos::farheap_fail_after(0);
    EXPECT_EQ(Stdout([] { Message("no memory"); }), "\a");
    EXPECT_EQ(differences(before, screen()), 0);
    EXPECT_EQ(host.delays, 0u);  // no box, no wait

    std::vector<uint8_t> body;
    for (int i = 0; i < 2; ++i) host.on_delay.push_back([&] { body.push_back(px(MBX + 10, MBY + 10)); });
    dos::farheap_fail_after(1);  // one allocation, then none
    EXPECT_EQ(Stdout([] {
                  Message("first");
                  Message("second");
              }),
              "\a\a\a\a");
    EXPECT_EQ(body, (std::vector<uint8_t>{7, 7}));  // both were shown
    EXPECT_EQ(differences(before, screen()), 0);
}

TEST_F(Env, MessageBoxIsFramedAndPutsTheScreenBackExactly)
{
    // Noise and a board beneath, and the pointer over the box.
    for (int y = 0; y < pcat::HEIGHT; ++y)
        for (int x = 0; x < pcat::WIDTH; ++x) pcat::picture().set(x, y, uint8_t((x * 7 + y * 13) % 16));
    BOARD b(250, 200, 150, 100, "Beneath");
    b.Write();
    mouseon();
    mousedrv::mouse_move_to(300, 235);
    Screen before = screen();
    Screen shown;
    host.on_delay.push_back([&] {
        mouseoff();
        shown = screen();
        mouseon();
    });
    EXPECT_EQ(Stdout([] { Message("Data Save Error"); }), "\a\a");
    EXPECT_EQ(differences(before, screen()), 0);
    EXPECT_EQ(pcat::mouse_hide_count(), 0);

    ASSERT_FALSE(shown.empty());
    auto at = [&](int x, int y) { return shown[size_t((MBY + y) * pcat::WIDTH + MBX + x)]; };
    EXPECT_EQ(at(0, 0), 15);
    EXPECT_EQ(at(1, 1), 15);
    EXPECT_EQ(at(240, 32), 0);
    EXPECT_EQ(at(239, 31), 0);
    EXPECT_EQ(at(3, 3), 0);
    EXPECT_EQ(at(237, 29), 15);
    EXPECT_EQ(at(10, 10), 7);
    EXPECT_EQ(at(-1, 10), before[size_t((MBY + 10) * pcat::WIDTH + MBX - 1)]);
}

TEST_F(Env, MessageTextIsCutAtTwentyEightCharacters)
{
    struct Case {
        std::string text;
        int stems;
    } cases[] = {{std::string(40, 'I'), 28}, {"", 0}, {"III", 3}};
    for (const Case& c : cases) {
        host = ScriptHost();
        int stems = -1;
        host.on_delay.push_back([&] {
            // Centred on (319, 239): the stems of "I" are rows 234 to 243.
            stems = 0;
            for (int x = MBX + 4; x <= MBX + 236; ++x) stems += px(x, 236) == 0;
        });
        EXPECT_EQ(Stdout([&] { Message(c.text.c_str()); }), "\a\a");
        EXPECT_EQ(stems, c.stems) << c.text;
    }
}

// ---- start-up and shutdown ---------------------------------------------------------

TEST_F(Env, StartUpPaintsTheDesktopAndShowsThePointer)
{
    InitEnvironment("");
    EXPECT_EQ(pcat::mouse_hide_count(), 0);
    EXPECT_EQ(mousedrv::mouse_rate_x(), 6);  // MOUSE_SPEED 5, given plus one
    ASSERT_EQ(O_Count, 1);               // the System Setting board, not drawn yet
    EXPECT_EQ(MAIN_OBJ[0]->GetWriteFlag(), 0);
    mouseoff();
    Screen s = screen();
    EXPECT_EQ(std::count(s.begin(), s.end(), ENV_BK_COLOR), long(s.size()));
    TermEnvironment();
    EXPECT_FALSE(pcat::picture().graphics);
    EXPECT_EQ(pcat::picture().get(10, 10), 0);
}

namespace {

// Anything that reaches the mouse driver or the keyboard says so.
struct KeyboardSpy : dos::ConsoleInput {
    bool ready() override
    {
        dos::printf("[keyboard]");
        return false;
    }
    uint16_t read() override { return 0; }
};

void StartWithSpies(const std::string& out)
{
    StdoutTo(out);
    dos::setvect(0x33, [](dos::REGS&, dos::SREGS&) { dos::printf("[mouse]"); });
    static KeyboardSpy spy;
    dos::set_console_input(&spy);
    InitEnvironment("");
    dos::printf("[went on]");
    dos::exit(0);
}

}  // namespace

TEST_F(Env, GraphicsFailureEndsBeforeMouseOrKeyboard)
{
    const std::string out = TempPath("graphics");
    host.display = false;
    EXPECT_EXIT(StartWithSpies(out), testing::ExitedWithCode(1), "");
    EXPECT_EQ(Slurp(out), "Graphics Error\a\n");
    std::remove(out.c_str());
}

namespace {

void RunUntilBreak(ScriptHost& host, const std::string& out, void (*raise)())
{
    StdoutTo(out);
    host.on_graphics_off = [] { dos::printf("[text mode]"); };
    std::vector<Note> log;
    static RecBoard board("R", 100, 100, 200, 150, &log);
    board.answer = [](EventType* e) {
        if (e->code == EV_END) dos::printf("[EV_END]");
        return 0;
    };
    InitEnvironment("");
    RegistObj(&board);
    host.settle(3);
    host.then(raise);
    host.settle(3);
    SysControl();
    dos::printf("[loop returned]");
    dos::exit(0);
}

}  // namespace

TEST_F(Env, UserBreakShutsDownWithoutTellingTheBoards)
{
    struct Case {
        const char* how;
        void (*raise)();
    } cases[] = {{"flag", [] { dos::raise_break(); }}, {"signal", [] { std::raise(SIGINT); }}};
    for (const Case& c : cases) {
        const std::string out = TempPath("break");
        EXPECT_EXIT(RunUntilBreak(host, out, c.raise), testing::ExitedWithCode(1), "") << c.how;
        EXPECT_EQ(Slurp(out), "[text mode]User Break.\a\ncompel stop ... Environment System \"KORVALIS\"") << c.how;
        std::remove(out.c_str());
    }
}

// ---- the System Setting board ------------------------------------------------------

namespace {

struct Gauge {
    int rate;
    uint8_t start, end, after;  // level at x 50 and at its end, grey beyond
    Screen whole;
};

}  // namespace

TEST_F(Env, SpeedButtonsMoveTheGauge)
{
    InitEnvironment("");
    ASSERT_EQ(mousedrv::mouse_rate_x(), 6) << "this test starts from speed 5";
    BOARD* sys = MAIN_OBJ[0];
    const int bx = sys->getBx(), by = sys->getBy();
    struct Case {
        char button;  // D "Down", U "Up"
        int speed;
    } cases[] = {{'D', 6}, {'U', 5}, {'U', 4}, {'U', 3}, {'U', 2}, {'U', 1}, {'U', 0}, {'U', 0},
                 {'D', 1}, {'D', 2}, {'D', 3}, {'D', 4}, {'D', 5}, {'D', 6}, {'D', 7}, {'D', 8},
                 {'D', 9}, {'D', 10}, {'D', 10}};
    std::vector<Gauge> seen;
    for (const Case& c : cases) {
        // "Down" stands left of "Up", both 100 below the board's top.
        host.click(bx + (c.button == 'D' ? 50 : 130), by + 108);
        host.settle();
        host.then([&] {
            const int end = 150 - 10 * c.speed;
            seen.push_back({mousedrv::mouse_rate_x(), px(bx + 50, by + 70), px(bx + end, by + 70),
                            end < 150 ? px(bx + end + 1, by + 70) : uint8_t(7), screen()});
        });
    }
    SysControl();
    ASSERT_EQ(seen.size(), std::size(cases));
    for (size_t i = 0; i < seen.size(); ++i) {
        const int speed = cases[i].speed;
        const uint8_t colour = speed < 3 ? 12 : speed < 7 ? 10 : 9;
        EXPECT_EQ(seen[i].rate, speed + 1) << i;
        EXPECT_EQ(seen[i].start, colour) << i;
        EXPECT_EQ(seen[i].end, colour) << i;
        EXPECT_EQ(seen[i].after, 7) << i;
        // At either end of the scale a press changes nothing on the screen.
        if (i > 0 && speed == cases[i - 1].speed) {
            EXPECT_EQ(differences(seen[i].whole, seen[i - 1].whole), 0) << i;
        }
    }
}

TEST_F(Env, GaugeIsDrawnWhereverTheBoardIsDrawn)
{
    InitEnvironment("");
    const int speed = mousedrv::mouse_rate_x() - 1;
    BOARD* sys = MAIN_OBJ[0];
    const int bx = sys->getBx(), by = sys->getBy();
    host.move(bx + 100, by + 5);
    host.down();
    for (int i = 1; i <= 50; ++i) host.move(bx + 100 + 4 * i, by + 5 + 4 * i);
    host.up();
    host.settle();
    int nx = 0, ny = 0;
    std::vector<uint8_t> level;
    host.then([&] {
        nx = sys->getBx();
        ny = sys->getBy();
        mouseoff();
        for (int x = 45; x <= 155; ++x) level.push_back(px(nx + x, ny + 70));
        mouseon();
    });
    SysControl();
    EXPECT_EQ(nx, bx + 200);
    EXPECT_EQ(ny, by + 200);
    const uint8_t colour = speed < 3 ? 12 : speed < 7 ? 10 : 9;
    ASSERT_EQ(level.size(), 111u);
    for (int x = 45; x <= 155; ++x) {
        const int end = 150 - 10 * speed;
        const uint8_t expect = x == 49 || x == 151 ? 0 : x < 49 || x > 151 ? 7 : x <= end ? colour : 7;
        EXPECT_EQ(level[size_t(x - 45)], expect) << x;
    }
}

// ---- pointer shapes -----------------------------------------------------------------

TEST_F(Env, PointerShapesAreTheTableOnes)
{
    mouseon();
    int x, y;
    mousedrv::mouse_position(&x, &y);
    struct Case {
        int m;
        uint8_t second_pixel;  // of the top row: the pen and the sheet have it, the arrow not
    } cases[] = {{2, ENV_BK_COLOR ^ 15}, {0, ENV_BK_COLOR}, {1, ENV_BK_COLOR ^ 15}, {0, ENV_BK_COLOR}};
    for (const Case& c : cases) {
        SetMouseCursor(c.m);
        EXPECT_EQ(MouseCursorNo(), c.m);
        EXPECT_EQ(px(x + 1, y), c.second_pixel) << c.m;
        EXPECT_EQ(px(x, y), ENV_BK_COLOR ^ 15) << c.m;
    }
    SetMouseCursor(7);  // not a shape: nothing changes
    EXPECT_EQ(MouseCursorNo(), 0);
}
