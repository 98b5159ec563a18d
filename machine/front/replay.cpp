// Headless replay of an input script in machine time.
//
// Each input step is handed to the machine at the program's next poll of its
// device (keys at a keyboard check, the mouse at a position read), as a
// change of its own; the next step waits until the program has polled often
// enough to dispatch what the last one caused. A keyboard check that finds
// nothing new stands for the few milliseconds a real wait for input would
// take, so machine time moves on even in a loop that only polls.
#include "machine/front/front.h"

namespace front {

namespace {

constexpr long OVERDUE_POLLS = 4 * POLLS_BETWEEN_STEPS;
// Keyboard checks, one a pass of the main loop, that must come between steps
// as well: on the PC-9801 showing the pointer reads the mouse, so a drawing
// alone can poll it often enough.
constexpr long CHECKS_BETWEEN_STEPS = POLLS_BETWEEN_STEPS / 4;

class Replay : public dos::Host {
public:
    Replay(const Machine& m, Script s) : m_(m), s_(std::move(s)) {}

    void poll(bool) override { polled(true); }
    void mouse_poll() override { polled(false); }
    void delay(unsigned ms) override {
        now_ += ms;
        check_deadline();
    }
    uint32_t now_ms() override { return now_; }
    bool graphics_on() override { return true; }
    void graphics_off() override {}
    void beep(unsigned hz, unsigned ms) override { dos::log("beep %u Hz %u ms", hz, ms); }

private:
    Machine m_;
    Script s_;
    std::size_t next_ = 0;
    long since_ = 0;  // the first step too waits until the program is polling steadily
    long checks_ = 0;  // keyboard checks since the last step
    uint32_t now_ = 0;
    uint32_t hold_until_ = 0;           // set by `wait`
    bool held_[2] = {false, false};     // buttons the script has pressed and not let go
    bool closing_ = false;
    long polls_after_close_ = 0;
    uint32_t closed_at_ = 0;

    void polled(bool keyboard) {
        ++since_;
        if (keyboard) ++checks_;
        bool took = false;
        if (since_ > POLLS_BETWEEN_STEPS && checks_ >= CHECKS_BETWEEN_STEPS && now_ >= hold_until_)
            took = step(keyboard);
        if (closing_) ++polls_after_close_;
        if (keyboard && !took) ++now_;
        check_deadline();
    }

    // Takes the next step if this poll suits it; true when input was given.
    bool step(bool keyboard) {
        if (next_ == s_.steps.size()) {
            if (let_go()) return step(keyboard);
            if (!closing_) begin_close();
            return false;
        }
        if (s_.steps[next_].op == Op::close && let_go()) return step(keyboard);
        const Step& st = s_.steps[next_];
        switch (st.op) {
        case Op::key:
            if (!keyboard && !overdue()) return false;
            m_.key(st.key);
            break;
        case Op::move:
        case Op::rel:
        case Op::down:
        case Op::up:
            if (keyboard && !overdue()) return false;
            mouse(st);
            break;
        case Op::wait:
            hold_until_ = now_ + uint32_t(st.a);
            ++next_;
            return false;
        case Op::snap:
            // At a keyboard check, which comes between the main loop's
            // passes: a mouse read may come from inside a drawing (the
            // PC-9801's pointer is shown at the position read).
            if (!keyboard && !overdue()) return false;
            snap(st);
            ++next_;
            return false;
        case Op::close: dos::request_close(); break;
        }
        ++next_;
        since_ = 0;
        checks_ = 0;
        return true;
    }

    // A program that never reads a device (no mouse driver, say) still gets
    // the hand's input, at whatever poll comes once the step is long due.
    bool overdue() const { return since_ > OVERDUE_POLLS; }

    void mouse(const Step& st) {
        switch (st.op) {
        case Op::move: m_.mouse_to(st.a, st.b); break;
        case Op::rel: m_.mouse_by(st.a, st.b); break;
        case Op::down:
        case Op::up:
            m_.mouse_button(st.a, st.op == Op::down);
            if (st.a == 0 || st.a == 1) held_[st.a] = st.op == Op::down;
            break;
        default: break;
        }
    }

    void snap(const Step& st) {
        const std::string& file = s_.files[std::size_t(st.a)];
        if (!write_png(file, m_))
            dos::eprintf("%s:%d: cannot write the snapshot %s\n", s_.file.c_str(), st.line, file.c_str());
    }

    // Before the window closes, the hand lets go of the buttons it still
    // holds, each as a step of its own, so that a drag under way ends and the
    // program can see the close. True when steps were added.
    bool let_go() {
        const int line = next_ > 0 ? s_.steps[next_ - 1].line : 0;
        std::vector<Step> ups;
        for (int b = 0; b < 2; ++b)
            if (held_[b]) ups.push_back(Step{Op::up, Key{}, b, 0, line});
        if (ups.empty()) return false;
        s_.steps.insert(s_.steps.begin() + long(next_), ups.begin(), ups.end());
        return true;
    }

    // The script's end closes the window, as a person would.
    void begin_close() {
        closing_ = true;
        closed_at_ = now_;
        if (s_.steps.empty() || s_.steps.back().op != Op::close) dos::request_close();
    }

    void check_deadline() {
        if (!closing_) return;
        if (polls_after_close_ <= POLLS_AFTER_CLOSE && now_ - closed_at_ <= MS_AFTER_CLOSE) return;
        dos::eprintf("%s: the program did not end after the script's close; stopped\n", s_.file.c_str());
        dos::exit(NOT_ENDED);
    }
};

}  // namespace

std::unique_ptr<dos::Host> make_replay(const Machine& m, Script s) { return std::make_unique<Replay>(m, std::move(s)); }

}  // namespace front
