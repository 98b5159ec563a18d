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
#include <SDL_syswm.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <thread>
#include <vector>

#include "machine/front/front.h"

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

// ---- keys ---------------------------------------------------------------------------

// Keys by their place on the keyboard (scan code), whatever the layout prints
// on them; printable characters come as the layout gives them, as text input.
const char* key_name(SDL_Scancode sc, SDL_Keymod mod) {
    static const char* const f[] = {"F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10"};
    static const char* const sf[] = {"S-F1", "S-F2", "S-F3", "S-F4", "S-F5",
                                     "S-F6", "S-F7", "S-F8", "S-F9", "S-F10"};
    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F10) return (mod & KMOD_SHIFT ? sf : f)[sc - SDL_SCANCODE_F1];
    // The keypad's second meanings, when Num Lock is off.
    if (!(mod & KMOD_NUM)) {
        switch (sc) {
        case SDL_SCANCODE_KP_8: return "Up";
        case SDL_SCANCODE_KP_2: return "Down";
        case SDL_SCANCODE_KP_4: return "Left";
        case SDL_SCANCODE_KP_6: return "Right";
        case SDL_SCANCODE_KP_7: return "Home";
        case SDL_SCANCODE_KP_1: return "End";
        case SDL_SCANCODE_KP_9: return "PgUp";
        case SDL_SCANCODE_KP_3: return "PgDn";
        case SDL_SCANCODE_KP_0: return "Ins";
        case SDL_SCANCODE_KP_PERIOD: return "Del";
        default: break;
        }
    }
    switch (sc) {
    case SDL_SCANCODE_F11: return "F11";
    case SDL_SCANCODE_F12: return "F12";
    case SDL_SCANCODE_UP: return "Up";
    case SDL_SCANCODE_DOWN: return "Down";
    case SDL_SCANCODE_LEFT: return "Left";
    case SDL_SCANCODE_RIGHT: return "Right";
    case SDL_SCANCODE_HOME: return "Home";
    case SDL_SCANCODE_END: return "End";
    case SDL_SCANCODE_PAGEUP: return "PgUp";
    case SDL_SCANCODE_PAGEDOWN: return "PgDn";
    case SDL_SCANCODE_INSERT: return "Ins";
    case SDL_SCANCODE_DELETE: return "Del";
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER: return "Enter";
    case SDL_SCANCODE_ESCAPE: return "Esc";
    case SDL_SCANCODE_BACKSPACE: return "Backspace";
    case SDL_SCANCODE_TAB: return "Tab";
    case SDL_SCANCODE_PAUSE: return "Ctrl-Break";
    case SDL_SCANCODE_SCROLLLOCK: return mod & KMOD_CTRL ? "Ctrl-Break" : nullptr;
    default: return nullptr;
    }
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

// An X server that goes away must end the program, not leave it spinning in
// Xlib or dying inside it: the lost connection becomes a close request, as
// the close button is, and the window is never touched again. Xlib is reached
// through the symbols SDL already loaded, so nothing more is linked.
volatile bool display_lost = false;

#if defined(SDL_VIDEO_DRIVER_X11)
int on_x_io_error(Display*) {
    if (!display_lost) {
        display_lost = true;
        const char msg[] = "the connection to the display was lost: ending as Exit does\n";
        (void)!write(STDERR_FILENO, msg, sizeof msg - 1);
    }
    return 0;
}

void on_x_io_exit(Display*, void*) {
    // Returning lets the program run on without the display.
}

// A request that fails (one about a window being taken down, say) is no
// reason to end the program, which Xlib's own handler would do from inside
// the call.
int on_x_error(Display*, XErrorEvent*) { return 0; }

// Xlib's handler is set before SDL opens the display as well: SDL puts back
// the handler it found there when it closes the display, and the requests
// that closing flushes may fail too (a window already gone).
void quiet_x_errors_early() {
    using SetError = XErrorHandler (*)(XErrorHandler);
    void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_GLOBAL);
    if (!x11) return;  // no X here: SDL will not use it either
    if (auto set_error = reinterpret_cast<SetError>(dlsym(x11, "XSetErrorHandler"))) set_error(on_x_error);
}

void watch_x_connection(SDL_Window* w) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(w, &info) || info.subsystem != SDL_SYSWM_X11) return;
    using SetIo = XIOErrorHandler (*)(XIOErrorHandler);
    using SetIoExit = void (*)(Display*, void (*)(Display*, void*), void*);
    using SetError = XErrorHandler (*)(XErrorHandler);
    if (auto set_error = reinterpret_cast<SetError>(dlsym(RTLD_DEFAULT, "XSetErrorHandler"))) set_error(on_x_error);
    auto set_io = reinterpret_cast<SetIo>(dlsym(RTLD_DEFAULT, "XSetIOErrorHandler"));
    auto set_io_exit = reinterpret_cast<SetIoExit>(dlsym(RTLD_DEFAULT, "XSetIOErrorExitHandler"));
    // Without the exit handler (Xlib before 1.7) Xlib would end the process
    // from inside itself; its own message and exit are kept then.
    if (!set_io || !set_io_exit) return;
    set_io(on_x_io_error);
    set_io_exit(info.info.x11.display, on_x_io_exit, nullptr);
}
#else
void quiet_x_errors_early() {}
void watch_x_connection(SDL_Window*) {}
#endif

// SDL's own log lines never reach the terminal: the program's standard error
// is the program's.
void quiet_sdl_log(void*, int, SDL_LogPriority, const char*) {}

// Runs `f` with standard error pointed at /dev/null: the audio back ends
// (ALSA above all) print their failures there.
template <class F> void with_stderr_quiet(F f) {
    std::fflush(stderr);
    int saved = dup(STDERR_FILENO);
    int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved >= 0 && null >= 0) dup2(null, STDERR_FILENO);
    if (null >= 0) close(null);
    f();
    if (saved >= 0) {
        dup2(saved, STDERR_FILENO);
        close(saved);
    }
}

class Window : public dos::Host {
public:
    Window(const Machine& m, WindowOptions o) : m_(m), o_(o) {}
    ~Window() override {
        if (display_lost) return;  // nothing of the display may be touched
        close_audio();
        close_window();
    }

    void poll(bool idle) override {
        if (let_go()) return;
        int events = pump();
        bool shown = show();
        idle_streak_ = idle && events == 0 && !shown ? idle_streak_ + 1 : 0;
        // A program that only polls must not turn into a busy core: after a
        // few empty checks wait briefly for host input (never for a key), and
        // never past the moment a picture held back is due.
        if (win_ && idle_streak_ > 3) wait_input(std::min(IDLE_WAIT_MS, ms_until_due()));
    }

    // Between keyboard checks only the pointer's motion is delivered: a button
    // change found here could come and go within one poll of the program.
    void mouse_poll() override {
        if (let_go()) return;
        if (!win_) return;
        // The program reads a button change at the place where it happened.
        if (button_unseen_) {
            button_unseen_ = false;
            return;
        }
        fetch();
        deliver_motion();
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
            deliver_motion();
            show();
            wait_input(int(std::min<uint32_t>(end - now, uint32_t(ms_until_due()))));
        }
    }

    uint32_t now_ms() override { return steady_ms(); }

    bool graphics_on() override { return win_ || open_window(); }
    void graphics_off() override { close_window(); }
    void beep(unsigned hz, unsigned ms) override {
        dos::log("beep %u Hz %u ms", hz, ms);
        sound(hz, ms);
    }

private:
    static constexpr int IDLE_WAIT_MS = 10;

    Machine m_;
    WindowOptions o_;
    std::deque<SDL_Event> pending_;  // host events not delivered yet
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
    bool captured_ = false;
    bool button_unseen_ = false;     // a button change the program has not read yet
    bool held_[2] = {};              // the buttons as the machine has them
    bool closing_ = false;           // the window is being taken down
    std::vector<uint8_t> screen_, shown_;  // the screen now, and as shown
    uint8_t rgb_[256][3] = {};
    uint32_t colour_[256] = {};      // palette entries in the surface's format
    std::vector<SDL_Rect> rects_;
    SDL_AudioDeviceID audio_ = 0;
    int audio_rate_ = 0;
    bool audio_tried_ = false;
    std::vector<int16_t> wave_;

    // ---- sound ------------------------------------------------------------------------

    // The speaker: a square wave queued on the host's audio device, so the
    // program never waits for it. Without a device the beep is only logged.
    void sound(unsigned hz, unsigned ms) {
        if (!audio_tried_) open_audio();
        if (audio_ == 0 || hz == 0 || ms == 0) return;
        const uint64_t n = uint64_t(audio_rate_) * ms / 1000;
        wave_.resize(std::size_t(n));
        // The level changes every half period, counted exactly from the
        // sample rate, so the pitch is the one asked for.
        for (uint64_t i = 0; i < n; ++i) wave_[i] = (i * 2 * hz / uint64_t(audio_rate_)) % 2 ? 3000 : -3000;
        SDL_QueueAudio(audio_, wave_.data(), Uint32(n * sizeof(int16_t)));
        SDL_PauseAudioDevice(audio_, 0);
    }

    void open_audio() {
        audio_tried_ = true;
        SDL_LogSetOutputFunction(quiet_sdl_log, nullptr);
        with_stderr_quiet([this] {
            if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
            SDL_AudioSpec want = {}, have = {};
            want.freq = 22050;
            want.format = AUDIO_S16SYS;
            want.channels = 1;
            want.samples = 512;
            audio_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
            if (audio_ == 0) SDL_QuitSubSystem(SDL_INIT_AUDIO);
            audio_rate_ = have.freq > 0 ? have.freq : want.freq;
        });
        if (audio_ == 0) dos::log("no sound device: the speaker is silent");
    }

    // What was queued is heard to its end, even when the program ends at
    // once (its last bell, say); the device lets it go at its own pace.
    void close_audio() {
        if (audio_ == 0) return;
        const uint32_t bytes_per_s = uint32_t(audio_rate_) * sizeof(int16_t);
        const uint32_t end = steady_ms() + SDL_GetQueuedAudioSize(audio_) * 1000 / bytes_per_s + 200;
        while (SDL_GetQueuedAudioSize(audio_) > 0 && steady_ms() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        with_stderr_quiet([this] {
            SDL_CloseAudioDevice(audio_);
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        });
        audio_ = 0;
    }

    // ---- the window ------------------------------------------------------------------

    bool open_window() {
        // SIGINT stays the machine's: it is the break, not a quit event.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        SDL_LogSetOutputFunction(quiet_sdl_log, nullptr);
        if (display_lost) return false;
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
        if (display_lost || closing_) return;
        closing_ = true;
        bool was_open = win_ != nullptr;
        if (captured_) SDL_SetRelativeMouseMode(SDL_FALSE);
        if (win_) SDL_DestroyWindow(win_);
        win_ = nullptr;
        captured_ = false;
        pending_.clear();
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

    int ms_until_due() const {
        if (m_.generation() == shown_gen_ && !redraw_ && !reshow_) return IDLE_WAIT_MS;
        uint32_t since = steady_ms() - last_show_;
        return since >= uint32_t(refresh_ms_) ? 0 : int(uint32_t(refresh_ms_) - since);
    }

    // What changed, at most once a refresh; true when something was shown.
    bool show() {
        if (!win_ || display_lost) return false;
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
            changed_rows(s);
            shown_gen_ = gen;
        }
        if (reshow_ || redraw_) {
            rects_.assign(1, SDL_Rect{0, 0, s->w, s->h});
            reshow_ = redraw_ = false;
        }
        last_show_ = now;
        if (rects_.empty()) return false;
        if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
        SDL_UpdateWindowSurfaceRects(win_, rects_.data(), int(rects_.size()));
        if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
        if (log_times()) dos::log("shown at %llu us", (unsigned long long)steady_us());
        rects_.clear();
        return true;
    }

    // Converts the rows that differ from what was shown (all of them after
    // a redraw) into the surface and notes them as rectangles to send.
    void changed_rows(SDL_Surface* s) {
        const int w = m_.width;
        rects_.clear();
        int run_top = -1, run_left = w, run_right = -1;
        for (int y = 0; y <= m_.height; ++y) {
            int left = w, right = -1;
            if (y < m_.height) {
                const uint8_t* now = &screen_[std::size_t(y) * w];
                uint8_t* was = &shown_[std::size_t(y) * w];
                if (redraw_) {
                    left = 0;
                    right = w - 1;
                } else if (std::memcmp(now, was, std::size_t(w)) != 0) {
                    left = 0;
                    while (now[left] == was[left]) ++left;
                    right = w - 1;
                    while (now[right] == was[right]) --right;
                }
                if (right >= 0) {
                    convert_row(s, y, left, right);
                    std::memcpy(was + left, now + left, std::size_t(right - left + 1));
                }
            }
            if (right >= 0) {
                if (run_top < 0) run_top = y;
                run_left = std::min(run_left, left);
                run_right = std::max(run_right, right);
            } else if (run_top >= 0) {
                rects_.push_back(SDL_Rect{off_x_ + run_left * scale_, off_y_ + run_top * scale_,
                                          (run_right - run_left + 1) * scale_, (y - run_top) * scale_});
                run_top = -1;
                run_left = w;
                run_right = -1;
            }
        }
    }

    // Picture pixels left..right of row y, each a scale-by-scale block.
    void convert_row(SDL_Surface* s, int y, int left, int right) {
        const uint8_t* src = &screen_[std::size_t(y) * m_.width];
        const int bpp = s->format->BytesPerPixel;
        uint8_t* row = static_cast<uint8_t*>(s->pixels) + std::size_t(off_y_ + y * scale_) * s->pitch +
                       std::size_t(off_x_ + left * scale_) * bpp;
        if (bpp == 4) {
            uint32_t* out = reinterpret_cast<uint32_t*>(row);
            for (int x = left; x <= right; ++x)
                for (int k = 0; k < scale_; ++k) *out++ = colour_[src[x]];
        } else {
            uint8_t* out = row;
            for (int x = left; x <= right; ++x)
                for (int k = 0; k < scale_; ++k, out += bpp) std::memcpy(out, &colour_[src[x]], std::size_t(bpp));
        }
        const std::size_t bytes = std::size_t(right - left + 1) * scale_ * bpp;
        for (int k = 1; k < scale_; ++k) std::memcpy(row + std::size_t(k) * s->pitch, row, bytes);
    }

    // ---- host input ----------------------------------------------------------------------

    // Asks the display for new input at most once a millisecond: a program
    // polling in a loop would otherwise spend its time in the X connection.
    void fetch() {
        if (display_lost) return lost();
        if (steady_ms() == last_fetch_) return;
        last_fetch_ = steady_ms();
        SDL_Event e;
        while (SDL_PollEvent(&e)) pending_.push_back(e);
        if (display_lost) lost();
    }

    void wait_input(int ms) {
        if (ms <= 0 || display_lost) return;
        SDL_Event e;
        if (SDL_WaitEventTimeout(&e, ms)) pending_.push_back(e);
        last_fetch_ = steady_ms();  // the wait has just looked
        if (display_lost) lost();
    }

    // From here on the window is gone: the program is asked to end as the
    // close button asks, and runs on without a display.
    void lost() {
        if (!win_) return;
        win_ = nullptr;
        pending_.clear();
        captured_ = false;
        dos::request_close();
    }

    // The pointer's motion (and what happens to the window) at the front of
    // what is pending, up to the first button or key.
    void deliver_motion() {
        if (button_unseen_) return;
        while (!pending_.empty() &&
               (pending_.front().type == SDL_MOUSEMOTION || pending_.front().type == SDL_WINDOWEVENT)) {
            handle(pending_.front());
            pending_.pop_front();
        }
    }

    static bool is_button(const SDL_Event& e) {
        return e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP;
    }

    // A button change is a change of its own: the program sees what came
    // before it first, and what follows only once it has seen the change, so
    // a quick click is never lost between two polls and a stroke starts and
    // ends where the button went down and up.
    int pump() {
        if (!win_) return 0;
        fetch();
        button_unseen_ = false;
        int n = 0;
        while (!pending_.empty()) {
            const SDL_Event e = pending_.front();
            if (is_button(e) && n > 0) break;
            pending_.pop_front();
            ++n;
            handle(e);
            if (is_button(e)) {
                button_unseen_ = true;
                break;
            }
        }
        return n;
    }

    // The one place where host input becomes the machine's.
    void handle(const SDL_Event& e) {
        switch (e.type) {
        case SDL_QUIT:
            record_close();
            dos::request_close();
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) give_back();
            if (e.window.event == SDL_WINDOWEVENT_EXPOSED) reshow_ = true;
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) resized();
            break;
        case SDL_KEYDOWN: key_down(e.key); break;
        case SDL_TEXTINPUT: text(e.text.text); break;
        case SDL_MOUSEMOTION: motion(e.motion); break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: button(e.button); break;
        default: return;
        }
        if (log_times() && e.type == SDL_MOUSEMOTION) dos::log("input at %llu us", (unsigned long long)steady_us());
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
        // Control codes go by the character the layout puts on the key, as
        // text does; Ctrl-C is the break.
        // A layout without Latin letters has them by their place.
        SDL_Scancode sc = k.keysym.scancode;
        int letter = sym >= SDLK_a && sym <= SDLK_z ? int(sym - SDLK_a)
                     : sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z && (sym < 0x20 || sym > 0x7E) ? int(sc - SDL_SCANCODE_A)
                                                                                            : -1;
        if (ctrl && !alt && letter >= 0) {
            const char name[7] = {'C', 't', 'r', 'l', '-', char('A' + letter), 0};
            m_.key(name);
            return;
        }
        if (const char* name = key_name(k.keysym.scancode, mod)) m_.key(name);
    }

    void text(const char* utf8) {
        for (const char* p = utf8; *p; ++p) {
            char s[2] = {*p, 0};
            if (*p >= 0x20 && *p < 0x7F) m_.key(s);  // the machine has ASCII keys only
        }
    }

    // A point of the window (in SDL's window units) as a pixel of the picture.
    void to_picture(int wx, int wy, int* x, int* y) const {
        int px = int(wx * px_per_unit_) - off_x_, py = int(wy * px_per_unit_) - off_y_;
        *x = std::clamp(px < 0 ? -1 : px / scale_, 0, m_.width - 1);
        *y = std::clamp(py < 0 ? -1 : py / scale_, 0, m_.height - 1);
    }

    void mouse_to_host(int wx, int wy) {
        int x, y;
        to_picture(wx, wy, &x, &y);
        m_.mouse_to(x, y);
    }

    void motion(const SDL_MouseMotionEvent& mm) {
        if (o_.seamless)
            mouse_to_host(mm.x, mm.y);
        else if (captured_)
            m_.mouse_by(mm.xrel, mm.yrel);  // one host motion unit is one mickey
    }

    void press(int which, bool down) {
        held_[which] = down;
        m_.mouse_button(which, down);
    }

    // Asked to end (the close button, SIGTERM or SIGHUP, the display gone)
    // with a button held, as in a board's drag: the buttons are let go
    // first, one change a poll, so that the program gets back to its main
    // loop and ends as "Exit" does.
    bool let_go() {
        if (!held_[0] && !held_[1]) return false;
        if (!dos::close_pending()) return false;
        press(held_[0] ? 0 : 1, false);
        return true;
    }

    void button(const SDL_MouseButtonEvent& b) {
        bool down = b.type == SDL_MOUSEBUTTONDOWN;
        int which = b.button == SDL_BUTTON_LEFT ? 0 : b.button == SDL_BUTTON_RIGHT ? 1 : -1;
        if (o_.seamless) {
            mouse_to_host(b.x, b.y);
            if (which >= 0) press(which, down);
            return;
        }
        if (!captured_) {
            if (down && which >= 0) {
                // The pointer starts where the host pointer was; the click counts.
                mouse_to_host(b.x, b.y);
                press(which, true);
                take();
            } else if (!down && which >= 0) {
                // Let go after the mouse was given back: the program must not
                // go on seeing the button held.
                press(which, false);
            }
            return;
        }
        if (b.button == SDL_BUTTON_MIDDLE && down) return give_back();
        if (which >= 0) press(which, down);
    }

    void take() {
        SDL_SetRelativeMouseMode(SDL_TRUE);
        captured_ = true;
        set_title();
        dos::log("mouse taken");
        record_note("mouse taken");
    }

    void give_back() {
        if (!captured_) return;
        SDL_SetRelativeMouseMode(SDL_FALSE);
        captured_ = false;
        int x, y;
        m_.mouse_at(&x, &y);
        // The host pointer comes back over the machine's, at the middle of
        // its pixel.
        SDL_WarpMouseInWindow(win_, int((off_x_ + x * scale_ + scale_ / 2) / px_per_unit_),
                              int((off_y_ + y * scale_ + scale_ / 2) / px_per_unit_));
        set_title();
        dos::log("mouse given back");
        record_note("mouse given back");
    }
};

}  // namespace

std::unique_ptr<dos::Host> make_window(const Machine& m, WindowOptions o) {
    return record_host(std::make_unique<Window>(record_from_env(m), o));
}

}  // namespace front
