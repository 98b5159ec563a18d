// TALM_RECORD: what a person does in the window, written as an input script
// that replays the same work to the same screens.
//
// The replay hands each step to the program at its next poll of that device,
// as a change of its own. So the recorder writes what the program could see
// at its polls, in the order it sees it, and not every host event: motions
// between two reads of the mouse are one move to where the pointer ended up
// (the program never saw the points between, and a replay of them would draw
// a different line); the buttons are written as they stand at the next read
// of the mouse, after the move found there, because the program reads the
// position first and would see both at once (and a click that came and went
// while the program was not reading, during a wait, it never saw); and keys are written as they reach the
// key buffer, which the program checks before the mouse. Whatever is still
// unwritten at a keyboard check is written before that check's new input. Positions are the driver's own, after its speed and
// range, so the replay needs no knowledge of how the hand moved. Waits are
// machine time, which in the window is real time.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "machine/front/front.h"

namespace front {

namespace {

struct Recorder {
    FILE* out = nullptr;
    Machine real{};
    int x = 0, y = 0;          // the pointer as last written
    bool held[2] = {};         // the buttons as the machine has them
    bool written[2] = {};      // and as last written
    uint32_t last_ms = 0;

    ~Recorder() { finish(); }

    // One step, after the machine time that passed since the last one;
    // comments take no time.
    void line(const std::string& text) {
        if (!out) return;
        if (text[0] != '#') {
            const uint32_t now = dos::clock_ms();
            if (now > last_ms) std::fprintf(out, "wait %u\n", unsigned(now - last_ms));
            last_ms = now;
        }
        std::fprintf(out, "%s\n", text.c_str());
        std::fflush(out);  // the script grows as the person works
    }

    void observe() {
        if (!out) return;
        int nx = 0, ny = 0;
        real.mouse_at(&nx, &ny);
        if (nx != x || ny != y) line("move " + std::to_string(nx) + " " + std::to_string(ny));
        x = nx;
        y = ny;
        // Left before right, as the program reads them.
        for (int b = 0; b < 2; ++b) {
            if (held[b] == written[b]) continue;
            written[b] = held[b];
            line(std::string(held[b] ? "down " : "up ") + (b == 0 ? "left" : "right"));
        }
    }

    void finish() {
        if (!out) return;
        // Where the pointer stands at the end shows in the last screen.
        observe();
        line("# end of the recording");
        std::fclose(out);
        out = nullptr;
    }
};

Recorder rec;

bool Keystroke(Key k) {
    const bool taken = rec.real.key(k);
    // A key the full buffer refused never reached the program.
    if (taken) rec.line("key " + key_name(k));
    return taken;
}

void MouseButton(int button, bool down) {
    rec.real.mouse_button(button, down);
    if (button == 0 || button == 1) rec.held[button] = down;
}

}  // namespace

Machine record_from_env(const Machine& m) {
    const char* file = std::getenv("TALM_RECORD");
    if (!file || !*file) return m;
    rec.out = std::fopen(file, "w");
    if (!rec.out) {
        dos::eprintf("TALM_RECORD=%s: cannot write the recording (%s)\n", file, std::strerror(errno));
        dos::exit(BAD_SETTING);
    }
    rec.real = m;
    // The replay starts from the same power-on state, pointer included.
    m.mouse_at(&rec.x, &rec.y);
    rec.last_ms = dos::clock_ms();
    std::fprintf(rec.out, "# %s, recorded in the window; replay with TALM_SCRIPT\n", m.name);
    std::fflush(rec.out);
    Machine w = m;
    w.key = Keystroke;
    // Motion needs no tap: the pointer is read where the program reads it.
    w.mouse_button = MouseButton;
    return w;
}

namespace {

// The program's polls, as the host below sees them: whatever is unwritten at
// a keyboard check goes out before the check hands over new input, and what
// a read of the mouse finds is written once the host has handed it over.
class Watched : public dos::Host {
public:
    explicit Watched(std::unique_ptr<dos::Host> h) : h_(std::move(h)) {}
    void poll(bool idle) override {
        rec.observe();
        h_->poll(idle);
    }
    void mouse_poll() override {
        h_->mouse_poll();
        rec.observe();
    }
    void delay(unsigned ms) override { h_->delay(ms); }
    uint32_t now_ms() override { return h_->now_ms(); }
    bool graphics_on() override { return h_->graphics_on(); }
    void graphics_off() override { h_->graphics_off(); }
    void beep(unsigned hz, unsigned ms) override { h_->beep(hz, ms); }

private:
    std::unique_ptr<dos::Host> h_;
};

}  // namespace

std::unique_ptr<dos::Host> record_host(std::unique_ptr<dos::Host> h) {
    if (!rec.out) return h;
    return std::make_unique<Watched>(std::move(h));
}

void record_note(const char* what) {
    rec.line(std::string("# ") + what);
}

void record_close() {
    rec.observe();
    rec.line("close");
}

}  // namespace front
