// The SDL2 window: the machine's screen scaled by a whole factor in its exact
// colours, the host's keyboard and mouse fed into the machine, the speaker
// through the host's audio. Everything runs on the program's own thread, from
// its polls and delays.
//
// Presenting is done in software into the window's own surface (no OpenGL):
// each time the screen's generation moves, the new screen is compared with the
// one shown row by row, and only the rows that differ are converted through the
// palette and sent to the display, at most once a display refresh.
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "machine/front/front.h"
#include "machine/front/input.h"
#include "machine/front/keymap.h"
#include "machine/front/present.h"
#include "machine/front/quiet.h"
#include "machine/front/speaker.h"
#include "machine/front/x11.h"

namespace front {

namespace {

// The host's monotonic clock (CLOCK_MONOTONIC), so that time stamps in the
// log compare with those of other programs.
uint64_t steady_us() {
    using namespace std::chrono;
    return uint64_t(duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
}

uint32_t steady_ms() {
    static const uint64_t start = steady_us();
    return uint32_t((steady_us() - start) / 1000);
}

// TALM_LOG_TIMES=1: the log also gets a time stamp for each host input the
// machine takes and each picture shown, for measuring the window's latency.
bool log_times() {
    static const bool on = [] {
        const char* s = std::getenv("TALM_LOG_TIMES");
        return s && *s && std::strcmp(s, "0") != 0;
    }();
    return on;
}

// ---- the display ---------------------------------------------------------------------

// SDL falls back to drivers that show nothing when there is no display;
// those count as no display unless asked for by name.
bool real_display() {
    const char* d = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    bool invisible = d && (!std::strcmp(d, "offscreen") || !std::strcmp(d, "dummy"));
    return d && (!invisible || (asked && !std::strcmp(asked, d)));
}

class Window : public dos::Host {
public:
    Window(const Machine& m, WindowOptions o) : m_(m), o_(o), input_(m) {}
    ~Window() override {
        if (display_lost()) return;  // nothing of the display may be touched
        speaker_.close();
        close_window();
    }

    void poll(bool idle) override {
        if (input_.let_go()) return;
        int events = 0;
        if (win_) {
            fetch();
            events = input_.check() + window_events_;
            window_events_ = 0;
        }
        bool shown = show();
        sleep_.pass(input_.taken());
        idle_streak_ = idle && events == 0 && !shown ? idle_streak_ + 1 : 0;
        // A program that only polls must not turn into a busy core: after a
        // few empty checks the window sleeps (never waiting for a key).
        if (win_ && idle_streak_ > 3) wait_input(sleep_.ms(ms_until_due()));
    }

    void mouse_poll() override {
        if (input_.let_go()) return;
        if (!win_) return;
        fetch();
        input_.mouse_read();
    }

    void delay(unsigned ms) override {
        uint32_t end = steady_ms() + ms;
        for (uint32_t now = steady_ms(); now < end; now = steady_ms()) {
            if (!win_) {
                std::this_thread::sleep_for(std::chrono::milliseconds(end - now));
                break;
            }
            // The pointer keeps moving while the program waits; buttons and
            // keys wait for the program's next look at them.
            fetch();
            input_.motion();
            show();
            wait_input(IdleSleep::sooner(int(end - now), ms_until_due()));
        }
    }

    uint32_t now_ms() override { return steady_ms(); }

    bool graphics_on() override { return win_ || open_window(); }
    void graphics_off() override { close_window(); }
    void beep(unsigned hz, unsigned ms) override {
        dos::log("beep %u Hz %u ms", hz, ms);
        speaker_.sound(hz, ms);
    }

private:
    static constexpr int UNTIL_INPUT = IdleSleep::UNTIL_INPUT;

    Machine m_;
    WindowOptions o_;
    InputQueue input_;               // host input not handed to the machine yet
    Hand hand_;                      // host motion as mickeys while the mouse is taken
    Speaker speaker_;
    SDL_Window* win_ = nullptr;
    int scale_ = 1;
    int off_x_ = 0, off_y_ = 0;      // the picture's corner in the surface, pixels
    double px_per_unit_ = 1;         // surface pixels per window unit (high density)
    int refresh_ms_ = 16;
    uint32_t shown_gen_ = 0;
    bool redraw_ = true;             // the whole picture, not only what changed
    bool reshow_ = false;            // the surface as it is, again (exposed)
    uint32_t last_show_ = 0;
    uint32_t last_fetch_ = ~0u;
    int idle_streak_ = 0;
    IdleSleep sleep_;
    int window_events_ = 0;          // what happened to the window since the last check
    bool captured_ = false;
    bool closing_ = false;           // the window is being taken down
    std::vector<uint8_t> screen_, shown_;  // the screen now, and as shown
    uint8_t rgb_[256][3] = {};
    uint32_t colour_[256] = {};      // palette entries in the surface's format
    std::vector<Rect> rects_;

    // ---- the window ------------------------------------------------------------------

    bool open_window() {
        // SIGINT stays the machine's: it is the break, not a quit event.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        // The click that gives the window the focus is the one that takes
        // the mouse: SDL would drop a click it reads within 10 ms of the
        // focus arriving.
        SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
        SDL_LogSetOutputFunction(quiet_sdl_log, nullptr);
        if (display_lost()) return false;
        // The display libraries' own complaints (Wayland's about its runtime
        // folder, say) stay off the terminal: the one line below says it.
        int video = -1;
        quiet_x_errors_early();
        with_stderr_quiet([&video] { video = SDL_InitSubSystem(SDL_INIT_VIDEO); });
        if (video != 0) return no_window("no display to open a window on");
        if (!real_display()) {
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            return no_window("no display to open a window on");
        }
        // On X the window's surface is drawn by the CPU and put on the display
        // directly (shared memory): no renderer, no OpenGL and its threads.
        // Elsewhere SDL picks what its driver has.
        if (!std::strcmp(SDL_GetCurrentVideoDriver(), "x11")) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        std::string title = std::string("Talm ") + m_.name;
        win_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, m_.width, m_.height,
                                SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI);
        if (!win_) {
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            return no_window("the display refused a window");
        }
        watch_x_connection(win_);
        place_window();
        SDL_ShowWindow(win_);
        SDL_Surface* s = SDL_GetWindowSurface(win_);
        if (!s || s->format->BytesPerPixel < 2) {
            close_window();
            return no_window("the window has no surface to draw in");
        }
        SDL_DisplayMode mode;
        if (SDL_GetWindowDisplayMode(win_, &mode) == 0 && mode.refresh_rate > 0)
            refresh_ms_ = std::max(1, 1000 / mode.refresh_rate);
        fit_surface(s);
        screen_.assign(std::size_t(m_.width) * std::size_t(m_.height), 0);
        shown_ = screen_;
        redraw_ = true;
        captured_ = false;
        set_title();
        SDL_StartTextInput();
        show();
        return true;
    }
    bool no_window(const char* why) {
        dos::eprintf("%s: %s\n", m_.name, why);
        return false;
    }

    // The largest whole factor at which the picture fits the desktop's usable
    // area with the window's decorations; TALM_SCALE only up to that.
    void place_window() {
        int display = std::max(0, SDL_GetWindowDisplayIndex(win_));
        SDL_Rect usable;
        if (SDL_GetDisplayUsableBounds(display, &usable) != 0) SDL_GetDisplayBounds(display, &usable);
        int top = 0, left = 0, bottom = 0, right = 0;
        if (SDL_GetWindowBordersSize(win_, &top, &left, &bottom, &right) != 0 || top + left + bottom + right == 0) {
            // Often not known before the window is shown: a desktop with
            // panels has a window manager, so leave room for a title bar.
            SDL_Rect full;
            bool managed = SDL_GetDisplayBounds(display, &full) == 0 && (full.w != usable.w || full.h != usable.h);
            top = managed ? 32 : 0;
        }
        int units_w = 0, units_h = 0, px_w = 0, px_h = 0;
        SDL_GetWindowSize(win_, &units_w, &units_h);
        SDL_GetWindowSizeInPixels(win_, &px_w, &px_h);
        double density = units_w > 0 && px_w > 0 ? double(px_w) / units_w : 1.0;
        int room_w = int((usable.w - left - right) * density), room_h = int((usable.h - top - bottom) * density);
        int fit = std::max(1, std::min(room_w / m_.width, room_h / m_.height));
        scale_ = o_.scale > 0 ? o_.scale : fit;
        if (scale_ > fit) {
            dos::eprintf("%s: TALM_SCALE=%d does not fit the desktop (%dx%d): scale %d\n", m_.name, scale_, usable.w,
                         usable.h, fit);
            scale_ = fit;
        }
        int w = int((m_.width * scale_ + density - 1) / density), h = int((m_.height * scale_ + density - 1) / density);
        SDL_SetWindowSize(win_, w, h);
        SDL_SetWindowPosition(win_, usable.x + std::max(0, (usable.w - left - right - w) / 2) + left,
                              usable.y + std::max(0, (usable.h - top - bottom - h) / 2) + top);
    }

    // Where the picture sits in the surface the display gave: centred, at
    // the chosen factor (or less, if the surface came out smaller).
    void fit_surface(SDL_Surface* s) {
        scale_ = std::max(1, std::min({scale_, s->w / m_.width, s->h / m_.height}));
        off_x_ = (s->w - m_.width * scale_) / 2;
        off_y_ = (s->h - m_.height * scale_) / 2;
        int units_w = 0, units_h = 0;
        SDL_GetWindowSize(win_, &units_w, &units_h);
        px_per_unit_ = units_w > 0 ? double(s->w) / units_w : 1.0;
        SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 0, 0, 0));
        std::memset(rgb_, 0, sizeof rgb_);
        map_palette(s);
    }

    void map_palette(SDL_Surface* s) {
        uint8_t rgb[256][3] = {};
        m_.palette(rgb);
        std::memcpy(rgb_, rgb, sizeof rgb);
        for (int i = 0; i < 256; ++i) colour_[i] = SDL_MapRGB(s->format, rgb[i][0], rgb[i][1], rgb[i][2]);
    }

    void close_window() {
        // Never twice at once: an exit from inside SDL's teardown would come
        // back here through the destructor.
        if (display_lost() || closing_) return;
        closing_ = true;
        bool was_open = win_ != nullptr;
        if (captured_) SDL_SetRelativeMouseMode(SDL_FALSE);
        if (win_) SDL_DestroyWindow(win_);
        win_ = nullptr;
        captured_ = false;
        input_.clear();
        if (was_open || SDL_WasInit(SDL_INIT_VIDEO)) SDL_QuitSubSystem(SDL_INIT_VIDEO);
        closing_ = false;
    }

    void set_title() {
        std::string t = std::string("Talm ") + m_.name;
        if (!o_.seamless)
            t += captured_ ? " - Ctrl+Alt or middle click gives the mouse back" : " - click to take the mouse";
        SDL_SetWindowTitle(win_, t.c_str());
    }

    // ---- showing ------------------------------------------------------------------------

    // When a picture held back is due (UNTIL_INPUT: none is).
    int ms_until_due() const {
        if (m_.generation() == shown_gen_ && !redraw_ && !reshow_) return UNTIL_INPUT;
        uint32_t since = steady_ms() - last_show_;
        return since >= uint32_t(refresh_ms_) ? 0 : int(uint32_t(refresh_ms_) - since);
    }

    // What changed, at most once a refresh; true when something was shown.
    bool show() {
        if (!win_ || display_lost()) return false;
        uint32_t gen = m_.generation();
        if (gen == shown_gen_ && !redraw_ && !reshow_) return false;
        uint32_t now = steady_ms();
        if (now - last_show_ < uint32_t(refresh_ms_) && !redraw_ && !reshow_) return false;
        SDL_Surface* s = SDL_GetWindowSurface(win_);
        if (!s) return false;
        uint8_t rgb[256][3] = {};
        m_.palette(rgb);
        if (std::memcmp(rgb, rgb_, sizeof rgb) != 0) {
            map_palette(s);
            redraw_ = true;
        }
        if (gen != shown_gen_ || redraw_) {
            m_.screen(screen_.data());
            rects_ = present_changed_rows(Frame{screen_.data(), shown_.data(), m_.width, m_.height}, redraw_, colour_,
                                          Pixels{static_cast<uint8_t*>(s->pixels), s->pitch, s->format->BytesPerPixel},
                                          scale_, off_x_, off_y_);
            shown_gen_ = gen;
        }
        if (reshow_ || redraw_) {
            rects_.assign(1, Rect{0, 0, s->w, s->h});
            reshow_ = redraw_ = false;
        }
        last_show_ = now;
        if (rects_.empty()) return false;
        if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
        static_assert(sizeof(Rect) == sizeof(SDL_Rect));
        SDL_UpdateWindowSurfaceRects(win_, reinterpret_cast<const SDL_Rect*>(rects_.data()), int(rects_.size()));
        if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
        if (log_times()) dos::log("shown at %llu us", (unsigned long long)steady_us());
        rects_.clear();
        return true;
    }

    // ---- host input ----------------------------------------------------------------------

    // Asks the display for new input at most once a millisecond: a program
    // polling in a loop would otherwise spend its time in the X connection.
    void fetch() {
        if (display_lost()) return lost();
        if (steady_ms() == last_fetch_) return;
        last_fetch_ = steady_ms();
        SDL_Event e;
        while (SDL_PollEvent(&e)) handle(e);
        if (display_lost()) lost();
    }

    // Sleeps until host input comes (or a host signal) or `ms` pass
    // (UNTIL_INPUT: no limit), and takes what came.
    void wait_input(int ms) {
        if (ms == 0 || display_lost()) return;
        SDL_Event e;
        if (!SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) && !wait_x(win_, ms)) {
            // Off X, SDL's own wait, which a signal does not end: never long.
            if (SDL_WaitEventTimeout(&e, ms < 0 ? IdleSleep::BRIEF_MS : ms)) handle(e);
        }
        while (!display_lost() && SDL_PollEvent(&e)) handle(e);
        last_fetch_ = steady_ms();  // the wait has just looked
        if (display_lost()) lost();
    }

    // From here on the window is gone: the program is asked to end as the
    // close button asks, and runs on without a display.
    void lost() {
        if (!win_) return;
        win_ = nullptr;
        input_.clear();
        captured_ = false;
        dos::request_close();
    }

    // The one place where host input becomes the machine's, queued in the
    // order it came; what happens to the window itself is done at once.
    void handle(const SDL_Event& e) {
        switch (e.type) {
        case SDL_QUIT: input_.push(Input::close_button()); break;
        case SDL_WINDOWEVENT:
            ++window_events_;
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) give_back();
            if (e.window.event == SDL_WINDOWEVENT_EXPOSED) reshow_ = true;
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) resized();
            break;
        case SDL_KEYDOWN: key_down(e.key); break;
        case SDL_TEXTINPUT: text(e.text.text); break;
        case SDL_MOUSEMOTION:
            motion(e.motion);
            if (log_times())
                input_.push(Input::step([] { dos::log("input at %llu us", (unsigned long long)steady_us()); }));
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: button(e.button); break;
        default: break;
        }
    }

    void resized() {
        if (SDL_Surface* s = SDL_GetWindowSurface(win_)) {
            fit_surface(s);
            redraw_ = true;
        }
    }

    void key_down(const SDL_KeyboardEvent& k) {
        SDL_Keymod mod = SDL_Keymod(k.keysym.mod);
        SDL_Keycode sym = k.keysym.sym;
        bool ctrl = mod & KMOD_CTRL, alt = mod & KMOD_ALT;
        bool chord_key = sym == SDLK_LCTRL || sym == SDLK_RCTRL || sym == SDLK_LALT || sym == SDLK_RALT;
        if (chord_key && ctrl && alt) return give_back();
        if (Key key = key_of_keydown(k.keysym); key.kind != Key::none) input_.push(Input::keystroke(key));
    }

    void text(const char* utf8) {
        for (const char* p = utf8; *p; ++p)
            if (Key key = key_of_text(*p); key.kind != Key::none) input_.push(Input::keystroke(key));
    }

    // A point of the window (in SDL's window units) as a pixel of the picture.
    void to_picture(int wx, int wy, int* x, int* y) const {
        int px = int(wx * px_per_unit_) - off_x_, py = int(wy * px_per_unit_) - off_y_;
        *x = std::clamp(px < 0 ? -1 : px / scale_, 0, m_.width - 1);
        *y = std::clamp(py < 0 ? -1 : py / scale_, 0, m_.height - 1);
    }

    void motion(const SDL_MouseMotionEvent& mm) {
        if (o_.seamless) {
            int x, y;
            to_picture(mm.x, mm.y, &x, &y);
            input_.push(Input::move_to(x, y));
        } else if (captured_) {
            // SDL's units are the window's; the scale counts surface pixels.
            Input in = hand_.moved(mm.xrel * px_per_unit_, mm.yrel * px_per_unit_, scale_);
            if (in.x || in.y) input_.push(std::move(in));
        }
    }

    // The button at the host pointer's place on the picture.
    void press_here(int which, bool down, const SDL_MouseButtonEvent& b) {
        int x, y;
        to_picture(b.x, b.y, &x, &y);
        input_.push(Input::press_at(which, down, x, y));
    }

    void button(const SDL_MouseButtonEvent& b) {
        bool down = b.type == SDL_MOUSEBUTTONDOWN;
        int which = b.button == SDL_BUTTON_LEFT ? 0 : b.button == SDL_BUTTON_RIGHT ? 1 : -1;
        if (o_.seamless) {
            if (which >= 0) {
                press_here(which, down, b);
            } else {
                int x, y;
                to_picture(b.x, b.y, &x, &y);
                input_.push(Input::move_to(x, y));
            }
            return;
        }
        if (!captured_) {
            if (down && which >= 0) {
                // The pointer starts where the host pointer was; the click counts.
                press_here(which, true, b);
                take();
            } else if (!down && which >= 0) {
                // Let go after the mouse was given back: the program must not
                // go on seeing the button held.
                input_.push(Input::press(which, false));
            }
            return;
        }
        if (b.button == SDL_BUTTON_MIDDLE && down) return give_back();
        if (which >= 0) input_.push(Input::press(which, down));
    }

    void take() {
        SDL_SetRelativeMouseMode(SDL_TRUE);
        captured_ = true;
        hand_.reset();
        set_title();
        dos::log("mouse taken");
        record_note("mouse taken");
    }

    void give_back() {
        if (!captured_) return;
        SDL_SetRelativeMouseMode(SDL_FALSE);
        captured_ = false;
        set_title();
        dos::log("mouse given back");
        record_note("mouse given back");
        // The host pointer comes back over the machine's, at the middle of
        // its pixel, once the motion before it has reached the machine.
        input_.push(Input::step([this] {
            if (!win_) return;
            int x, y;
            m_.mouse_at(&x, &y);
            SDL_WarpMouseInWindow(win_, int((off_x_ + x * scale_ + scale_ / 2) / px_per_unit_),
                                  int((off_y_ + y * scale_ + scale_ / 2) / px_per_unit_));
        }));
    }
};

}  // namespace

std::unique_ptr<dos::Host> make_window(const Machine& m, WindowOptions o) {
    return record_host(std::make_unique<Window>(record_from_env(m), o));
}

}  // namespace front
