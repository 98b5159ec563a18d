// The web page: the machine's screen on the page's canvas (#screen) in its
// exact colours, the page's pointer and keys fed into the machine. It stands
// where the SDL2 window does (make_window). The program runs on the
// browser's one thread: its polls and delays hand the browser its turn through
// Asyncify, and the page's events, queued by their handlers, reach the machine
// at the program's next poll, as in the window.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "machine/front/front.h"
#include "machine/front/input.h"

namespace {

// Waits up to `ms` for the page's next event (the handlers call page_wake).
// The program goes on as a user callback, so its end (main returning) is the
// runtime's exit and the page hears of it (listed in ASYNCIFY_IMPORTS). An
// event wakes it only once its handler has returned.
EM_JS(void, page_wait, (int ms), {
    Asyncify.handleSleep(wakeUp => {
        let timer = 0;
        const done = () => {
            if (Module.talmWake !== wake) return;
            clearTimeout(timer);
            Module.talmWake = null;
            callUserCallback(wakeUp);
        };
        const wake = () => queueMicrotask(done);
        timer = setTimeout(done, ms);
        Module.talmWake = wake;
    });
});

// A save's lock on the stored data file, across the page's tabs: the page
// takes it (or gives up after 10 s) and brings the file up to date from
// IndexedDB; the program waits meanwhile and goes on as a user callback, as
// after page_wait. Letting go, the page stores the new file first.
EM_JS(int, page_lock, (const char* path), {
    if (!Module.talmLock) return 1;
    return Asyncify.handleSleep(wakeUp => {
        const done = ok => callUserCallback(() => wakeUp(ok ? 1 : 0));
        Module.talmLock(UTF8ToString(path)).then(done, () => done(false));
    });
});

EM_JS(void, page_unlock, (), {
    if (Module.talmUnlock) Module.talmUnlock();
});

EM_JS(void, page_wake, (), {
    if (Module.talmWake) Module.talmWake();
});

// The canvas's backing store is the picture; the page scales it (CSS).
EM_JS(int, page_open, (int w, int h, int scale), {
    const c = document.getElementById('screen');
    if (!c) return 0;
    c.width = w;
    c.height = h;
    Module.talmContext = c.getContext('2d', {alpha: false});
    if (Module.talmShown) Module.talmShown(w, h, scale);
    return 1;
});

EM_JS(void, page_draw, (const uint8_t* rgba, int w, int h), {
    const image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, rgba, w * h * 4), w, h);
    Module.talmContext.putImageData(image, 0, 0);
    if (Module.talmDrawn) Module.talmDrawn(image);  // the page's view of it
    Module.talmFrames = (Module.talmFrames || 0) + 1;
    if (!Module.talmFirstFrame) Module.talmFirstFrame = performance.now();
});

// Browsers let a page sound only after the person's first click or key.
EM_JS(void, page_audio_start, (), {
    const A = window.AudioContext || window.webkitAudioContext;
    if (!Module.talmAudio && A) Module.talmAudio = new A();
    if (Module.talmAudio && Module.talmAudio.state === 'suspended') Module.talmAudio.resume();
});

// A square wave queued after the last one, so the program never waits for it.
EM_JS(void, page_beep, (unsigned hz, unsigned ms), {
    (Module.talmBeeps = Module.talmBeeps || []).push([hz, ms]);
    const a = Module.talmAudio;
    if (!a || hz === 0) return;
    const start = Math.max(a.currentTime, Module.talmBeepEnd || 0);
    const o = a.createOscillator();
    const g = a.createGain();
    o.type = 'square';
    o.frequency.value = hz;
    g.gain.value = 0.08;
    o.connect(g).connect(a.destination);
    o.start(start);
    o.stop(start + ms / 1000);
    Module.talmBeepEnd = start + ms / 1000;
});

// Ctrl-C on the page: a bar over the canvas asks whether to break.
EM_JS(void, page_ask_break, (), {
    if (Module.talmAskBreak) Module.talmAskBreak();
});

const char* const SCREEN = "#screen";

using front::Input;
using front::Key;

// Keys of their own, by KeyboardEvent.code; characters come by
// KeyboardEvent.key.
Key key_of_code(const char* code, bool shift) {
    static const char* const f[] = {"F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12"};
    for (int i = 0; i < 12; ++i)
        if (!std::strcmp(code, f[i])) return {shift && i < 10 ? Key::shift_function : Key::function, uint8_t(i + 1)};
    static const struct {
        const char* code;
        Key::Kind kind;
    } named[] = {
        {"ArrowUp", Key::up},      {"ArrowDown", Key::down},      {"ArrowLeft", Key::left}, {"ArrowRight", Key::right},
        {"Home", Key::home},       {"End", Key::end},             {"PageUp", Key::pg_up},   {"PageDown", Key::pg_dn},
        {"Insert", Key::ins},      {"Delete", Key::del},          {"Enter", Key::enter},    {"NumpadEnter", Key::enter},
        {"Escape", Key::esc},      {"Backspace", Key::backspace}, {"Tab", Key::tab},        {"Pause", Key::ctrl_break},
    };
    for (const auto& n : named)
        if (!std::strcmp(code, n.code)) return {n.kind, 0};
    return {};
}

class Page : public dos::Host {
public:
    Page(const front::Machine& m, front::WindowOptions o)
        : m_(m), o_(o), input_(m), px_(std::size_t(m.width) * std::size_t(m.height)), rgba_(px_.size()) {
        live_ = this;
    }
    ~Page() override {
        close_page();
        live_ = nullptr;
    }

    void poll(bool idle) override {
        if (input_.let_go()) return;
        int events = input_.check();
        want_frame();
        idle_streak_ = idle && events == 0 ? idle_streak_ + 1 : 0;
        // A program that only polls must not turn into a busy core: after a
        // few empty checks wait briefly for the page's input (never for a
        // key); a busy one still gives the browser its turn now and then.
        uint32_t now = now_ms();
        if (idle_streak_ > 3) {
            // Input wakes the wait at once; a long idle spell waits longer,
            // and a still longer one (the program has long since taken every
            // event a burst of input gave it) wakes about once a second, so
            // that an idle tab costs the browser next to nothing.
            page_wait(idle_streak_ > RESTING_POLLS ? RESTING_WAIT_MS
                      : idle_streak_ > LONG_IDLE_POLLS ? LONG_IDLE_WAIT_MS
                                                       : IDLE_WAIT_MS);
            last_yield_ = now_ms();
        } else if (now - last_yield_ >= BUSY_YIELD_MS) {
            emscripten_sleep(0);
            last_yield_ = now_ms();
        }
    }

    void mouse_poll() override {
        if (!input_.let_go()) input_.mouse_read();
    }

    void delay(unsigned ms) override {
        uint32_t end = now_ms() + ms;
        for (uint32_t now = now_ms(); now < end; now = now_ms()) {
            // The pointer keeps moving while the program waits; buttons and
            // keys wait for the program's next look at them.
            input_.motion();
            want_frame();
            page_wait(int(std::min<uint32_t>(end - now, IDLE_WAIT_MS)));
        }
        last_yield_ = now_ms();
    }

    uint32_t now_ms() override { return uint32_t(emscripten_get_now()); }

    bool graphics_on() override { return open_ || open_page(); }
    void graphics_off() override { close_page(); }
    void beep(unsigned hz, unsigned ms) override {
        dos::log("beep %u Hz %u ms", hz, ms);
        page_beep(hz, ms);
    }
    bool lock_shared(const char* path) override { return page_lock(path) != 0; }
    void unlock_shared() override { page_unlock(); }
    // The page's folder lives in IndexedDB, which the page's buttons reach.
    std::string kept_at(const std::string&) override { return "this browser's storage for the page"; }

private:
    static constexpr int IDLE_WAIT_MS = 10;
    static constexpr int LONG_IDLE_POLLS = 100;
    static constexpr int LONG_IDLE_WAIT_MS = 40;
    static constexpr int RESTING_POLLS = 200;
    static constexpr int RESTING_WAIT_MS = 1000;
    static constexpr uint32_t BUSY_YIELD_MS = 12;

public:
    // The page's own "Break": Ctrl-C as the keyboard gives it, the break.
    static void send_break() {
        if (live_) live_->push(Input::keystroke({Key::ctrl, 'C'}));
    }

    // A finger or a pen on the canvas (the page's Pointer Events): absolute,
    // as seamless, whatever the capture; `buttons` bit 0 the left button,
    // bit 1 the right, held while the contact lasts.
    static void contact(int x, int y, int buttons) {
        if (live_ && live_->open_) live_->touch(x, y, buttons);
    }

private:
    static inline Page* live_ = nullptr;
    front::Machine m_;
    front::WindowOptions o_;
    front::InputQueue input_;  // the page's input not handed to the machine yet
    front::Hand hand_;         // the page's motion as mickeys while the mouse is taken
    std::vector<uint8_t> px_;
    std::vector<uint32_t> rgba_;
    bool open_ = false;
    int touch_x_ = -1, touch_y_ = -1;  // the last contact's place
    bool touching_[2] = {};            // the buttons a contact holds
    bool captured_ = false;
    bool frame_asked_ = false;
    bool force_show_ = true;
    uint32_t shown_gen_ = 0;
    uint32_t last_yield_ = 0;
    int idle_streak_ = 0;

    bool open_page() {
        int scale = o_.scale > 0 ? o_.scale : 0;
        if (!page_open(m_.width, m_.height, scale)) return false;
        open_ = true;
        captured_ = false;
        force_show_ = true;
        emscripten_set_mousedown_callback(SCREEN, this, true, on_mouse);
        emscripten_set_mousemove_callback(SCREEN, this, true, on_mouse);
        // A button let go anywhere on the page is let go.
        emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, this, true, on_mouse);
        emscripten_set_pointerlockchange_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, this, true, on_lock);
        emscripten_set_keydown_callback(SCREEN, this, true, on_key);
        emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, on_blur);
        want_frame();
        return true;
    }

    void close_page() {
        if (!open_) return;
        if (captured_) emscripten_exit_pointerlock();
        emscripten_html5_remove_all_event_listeners();
        open_ = false;
        captured_ = false;
        show();  // the last picture stays on the page
    }

    // The picture is shown at the next animation frame after it changed.
    void want_frame() {
        if (!open_ || frame_asked_) return;
        if (m_.generation() == shown_gen_ && !force_show_) return;
        frame_asked_ = true;
        emscripten_request_animation_frame(on_frame, this);
    }

    static EM_BOOL on_frame(double, void* self) {
        Page* p = static_cast<Page*>(self);
        if (p != live_) return EM_FALSE;  // the frame came after the program ended
        p->frame_asked_ = false;
        p->show();
        return EM_FALSE;
    }

    void show() {
        uint32_t gen = m_.generation();
        if (gen == shown_gen_ && !force_show_) return;
        uint8_t rgb[256][3] = {};
        m_.palette(rgb);
        uint32_t colour[256];
        for (int i = 0; i < 256; ++i) colour[i] = 0xFF000000u | rgb[i][2] << 16 | rgb[i][1] << 8 | rgb[i][0];
        m_.screen(px_.data());
        for (std::size_t i = 0; i < px_.size(); ++i) rgba_[i] = colour[px_[i]];
        page_draw(reinterpret_cast<const uint8_t*>(rgba_.data()), m_.width, m_.height);
        shown_gen_ = gen;
        force_show_ = false;
    }

    void push(Input in) {
        input_.push(std::move(in));
        page_wake();
    }

    // The pointer's place on the picture, through the page's scale.
    // The page's motion while the mouse is taken, in CSS pixels, over the
    // canvas's scale.
    void moved(double dx, double dy) {
        double w = 0, h = 0;
        emscripten_get_element_css_size(SCREEN, &w, &h);
        if (w <= 0) return;
        Input in = hand_.moved(dx, dy, w / m_.width);
        if (in.x || in.y) push(std::move(in));
    }

    bool to_picture(const EmscriptenMouseEvent& me, int* x, int* y) const {
        double w = 0, h = 0;
        emscripten_get_element_css_size(SCREEN, &w, &h);
        if (w <= 0 || h <= 0) return false;
        *x = std::clamp(int(me.targetX * m_.width / w), 0, m_.width - 1);
        *y = std::clamp(int(me.targetY * m_.height / h), 0, m_.height - 1);
        return true;
    }

    static EM_BOOL on_mouse(int type, const EmscriptenMouseEvent* me, void* self) {
        static_cast<Page*>(self)->mouse(type, *me);
        return EM_TRUE;
    }

    void mouse(int type, const EmscriptenMouseEvent& me) {
        int which = me.button == 0 ? 0 : me.button == 2 ? 1 : -1;
        int x = 0, y = 0;
        if (type == EMSCRIPTEN_EVENT_MOUSEMOVE) {
            if (captured_)
                moved(double(me.movementX), double(me.movementY));
            else if (to_picture(me, &x, &y))
                push(Input::move_to(x, y));
            return;
        }
        bool down = type == EMSCRIPTEN_EVENT_MOUSEDOWN;
        if (down) page_audio_start();
        if (captured_ && down && me.button == 1) {
            emscripten_exit_pointerlock();
            return;
        }
        // The pointer starts where the page's pointer was; the click counts.
        bool at = down && !captured_ && to_picture(me, &x, &y);
        if (down && !captured_ && !o_.seamless) emscripten_request_pointerlock(SCREEN, EM_FALSE);
        if (which >= 0)
            push(at ? Input::press_at(which, down, x, y) : Input::press(which, down));
        else if (at)
            push(Input::move_to(x, y));
    }

    void touch(int x, int y, int buttons) {
        x = std::clamp(x, 0, m_.width - 1);
        y = std::clamp(y, 0, m_.height - 1);
        bool moved = x != touch_x_ || y != touch_y_;
        touch_x_ = x;
        touch_y_ = y;
        // Presses at the contact's place first, left before right; a move
        // only when nothing is pressed with it; then what is let go.
        for (int b = 0; b < 2; ++b) {
            const bool want = buttons & (1 << b);
            if (!want || touching_[b]) continue;
            page_audio_start();
            push(Input::press_at(b, true, x, y));
            touching_[b] = true;
            moved = false;
        }
        if (moved) push(Input::move_to(x, y));
        for (int b = 0; b < 2; ++b) {
            if ((buttons & (1 << b)) || !touching_[b]) continue;
            push(Input::press(b, false));
            touching_[b] = false;
        }
    }

    static EM_BOOL on_lock(int, const EmscriptenPointerlockChangeEvent* e, void* self) {
        Page* p = static_cast<Page*>(self);
        bool now = e->isActive && !std::strcmp(e->id, "screen");
        if (now != p->captured_) dos::log(now ? "mouse taken" : "mouse given back");
        if (now && !p->captured_) p->hand_.reset();
        p->captured_ = now;
        return EM_TRUE;
    }

    static EM_BOOL on_blur(int, const EmscriptenFocusEvent*, void* self) {
        if (static_cast<Page*>(self)->captured_) emscripten_exit_pointerlock();
        return EM_FALSE;
    }

    static EM_BOOL on_key(int, const EmscriptenKeyboardEvent* k, void* self) {
        return static_cast<Page*>(self)->key(*k);
    }

    bool key(const EmscriptenKeyboardEvent& k) {
        page_audio_start();
        if (k.metaKey) return false;  // the browser's own
        if (captured_ && !std::strcmp(k.code, "Escape")) return true;  // it gives the mouse back
        bool letter = !std::strncmp(k.code, "Key", 3) && k.code[3] >= 'A' && k.code[3] <= 'Z' && !k.code[4];
        Key key;
        if (k.ctrlKey && !std::strcmp(k.code, "KeyC")) {
            // A person copying presses it too: the page asks before it
            // breaks the run (talm_break), and nothing taught would be saved.
            page_ask_break();
            return true;
        }
        if (k.ctrlKey && !std::strcmp(k.code, "ScrollLock"))
            key = {Key::ctrl_break, 0};
        else if (k.ctrlKey && !k.altKey && letter)
            key = {Key::ctrl, uint8_t(k.code[3])};
        else
            key = key_of_code(k.code, k.shiftKey);
        // The machine has ASCII keys only.
        if (key.kind == Key::none && !k.ctrlKey && !k.altKey && k.key[0] >= 0x20 && k.key[0] < 0x7F && !k.key[1])
            key = {Key::character, uint8_t(k.key[0])};
        if (key.kind == Key::none) return false;
        push(Input::keystroke(key));
        return true;
    }
};

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void talm_break() { Page::send_break(); }
extern "C" EMSCRIPTEN_KEEPALIVE void talm_contact(int x, int y, int buttons) { Page::contact(x, y, buttons); }

namespace front {

std::unique_ptr<dos::Host> make_window(const Machine& m, WindowOptions o) { return std::make_unique<Page>(m, o); }

// The page keeps no snapshots: a script's snap is reported as not written.
bool write_png(const std::string&, const Machine&) { return false; }

// Nor does it record.
void record_note(const char*) {}
void record_close() {}

}  // namespace front
