// The one rule by which the hand's input reaches a machine (see input.h).
#include "machine/front/input.h"

#include <cmath>

namespace front {

int Hand::Axis::step(double d, double scale) {
    host += d;
    // Program pixels reached, toward zero; the small allowance keeps a sum
    // of thirds that is whole from falling just short of it.
    const double exact = host / scale;
    const long px = long(exact < 0 ? std::ceil(exact - 1e-9) : std::floor(exact + 1e-9));
    // The driver turns mickeys into pixels at 8 for every START_RATE,
    // toward zero: the nearest count of mickeys (half away from zero) lands
    // on px wherever the rate can land at all.
    const long mag = (START_RATE * std::labs(px) + 4) / 8;
    const long want = px < 0 ? -mag : mag;
    const long now = want - sent;
    sent = want;
    return int(now);
}

Input Hand::moved(double dx, double dy, double scale) {
    if (scale <= 0) scale = 1;
    const int mx = x_.step(dx, scale), my = y_.step(dy, scale);
    return Input::move_by(mx, my);
}

int InputQueue::check() {
    unread_ = false;
    int n = 0;
    while (!q_.empty()) {
        if (q_.front().kind == Input::button && n > 0) break;
        const Input in = std::move(q_.front());
        q_.pop_front();
        ++n;
        take(in);
        if (in.kind == Input::button) {
            unread_ = true;
            break;
        }
    }
    return n;
}

void InputQueue::mouse_read() {
    // The program reads a button change at the place where it happened.
    if (unread_) {
        unread_ = false;
        return;
    }
    motion_at_front();
}

void InputQueue::motion() {
    if (!unread_) motion_at_front();
}

bool InputQueue::let_go() {
    if (!held_[0] && !held_[1]) return false;
    if (!dos::close_pending()) return false;
    take(Input::press(held_[0] ? 0 : 1, false));
    return true;
}

void InputQueue::motion_at_front() {
    while (!q_.empty() && q_.front().motion()) {
        const Input in = std::move(q_.front());
        q_.pop_front();
        take(in);
    }
}

void InputQueue::take(const Input& in) {
    ++taken_;
    switch (in.kind) {
    case Input::to: m_.mouse_to(in.x, in.y); break;
    case Input::by: m_.mouse_by(in.x, in.y); break;
    case Input::button:
        if (in.at) m_.mouse_to(in.x, in.y);
        if (in.which == 0 || in.which == 1) held_[in.which] = in.down;
        m_.mouse_button(in.which, in.down);
        break;
    case Input::key: m_.key(in.k); break;
    case Input::close:
        record_close();
        dos::request_close();
        break;
    case Input::host:
        if (in.act) in.act();
        break;
    }
}

}  // namespace front
