// The recorder: what reaches a machine from the window, written as a script
// in the order the program sees it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "machine/front/front.h"
#include "support/e2e.h"

namespace {

int px = 320, py = 240;
int keys_room = 2;  // the key buffer's free places

front::Machine Fake() {
    front::Machine m{};
    m.name = "fake";
    m.key_known = [](front::Key) { return true; };
    m.key = [](front::Key) { return keys_room-- > 0; };
    m.mouse_to = [](int x, int y) { px = x, py = y; };
    m.mouse_by = [](int dx, int dy) { px += dx, py += dy; };
    m.mouse_button = [](int, bool) {};
    m.mouse_at = [](int* x, int* y) { *x = px, *y = py; };
    return m;
}

std::string Steps(const std::string& text) {
    std::string out;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find('\n', at);
        const std::string line = text.substr(at, end - at);
        if (line.compare(0, 5, "wait ") != 0 && line.compare(0, 2, "# ") != 0) out += line + ";";
        at = end + 1;
    }
    return out;
}

TEST(Record, WritesWhatTheProgramSeesInTheOrderItSeesIt) {
    const std::string file = e2e::fresh_dir("record") + "/rec.talm";
    setenv("TALM_RECORD", file.c_str(), 1);
    const front::Machine m = front::record_from_env(Fake());
    ASSERT_NE(m.key, Fake().key);
    // The program's polls reach the recorder through the host it watches.
    struct Quiet : dos::Host {
        void poll(bool) override {}
        void delay(unsigned) override {}
        uint32_t now_ms() override { return 0; }
        bool graphics_on() override { return true; }
        void graphics_off() override {}
    };
    std::unique_ptr<dos::Host> host = front::record_host(std::make_unique<Quiet>());
    const auto polled = [&] { host->mouse_poll(); };
    // A keyboard check hands over a press; before the program reads the
    // mouse the hand has moved on: it sees the move first, then the press.
    polled();
    m.mouse_button(0, true);
    m.mouse_to(70, 110);
    polled();
    // Motions between two reads are one move; a button already down is no change.
    m.mouse_to(80, 100);
    m.mouse_by(5, 5);
    m.mouse_button(0, true);
    polled();
    polled();
    // Keys as the script names them; one the full buffer refused never arrived.
    m.key(front::key_from_name(" "));
    m.key(front::key_from_name("Enter"));
    m.key(front::key_from_name("x"));
    // A click that came and went while the program was waiting: it never saw it.
    m.mouse_button(1, true);
    m.mouse_button(1, false);
    polled();
    front::record_note("mouse given back");
    m.mouse_button(0, false);
    m.mouse_button(1, true);
    front::record_close();
    const std::string text = e2e::read_file(file);
    EXPECT_EQ("move 70 110;down left;move 85 105;key Space;key Enter;up left;down right;close;", Steps(text)) << text;
    EXPECT_NE(std::string::npos, text.find("\n# mouse given back\n")) << text;
    // It is a script the replay takes.
    front::Script s;
    std::string error;
    EXPECT_TRUE(front::parse_script(text, file, Fake(), &s, &error)) << error;
    unsetenv("TALM_RECORD");
}

}  // namespace
