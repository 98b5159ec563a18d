// The SDL2 window: the machine's screen scaled by a whole factor in its exact
// colours, the host's keyboard and mouse fed into the machine. Everything
// runs on the program's own thread, from its polls and delays.
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "machine/front/front.h"

namespace front {

namespace {

uint32_t steady_ms() {
    using namespace std::chrono;
    static const steady_clock::time_point start = steady_clock::now();
    return uint32_t(duration_cast<milliseconds>(steady_clock::now() - start).count());
}

// Keys with a name of their own; printable characters come as text input.
const char* key_name(SDL_Keycode sym, bool shift) {
    static const char* const f[] = {"F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10"};
    static const char* const sf[] = {"S-F1", "S-F2", "S-F3", "S-F4", "S-F5",
                                     "S-F6", "S-F7", "S-F8", "S-F9", "S-F10"};
    if (sym >= SDLK_F1 && sym <= SDLK_F10) return (shift ? sf : f)[sym - SDLK_F1];
    switch (sym) {
    case SDLK_F11: return "F11";
    case SDLK_F12: return "F12";
    case SDLK_UP: return "Up";
    case SDLK_DOWN: return "Down";
    case SDLK_LEFT: return "Left";
    case SDLK_RIGHT: return "Right";
    case SDLK_HOME: return "Home";
    case SDLK_END: return "End";
    case SDLK_PAGEUP: return "PgUp";
    case SDLK_PAGEDOWN: return "PgDn";
    case SDLK_INSERT: return "Ins";
    case SDLK_DELETE: return "Del";
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return "Enter";
    case SDLK_ESCAPE: return "Esc";
    case SDLK_BACKSPACE: return "Backspace";
    case SDLK_TAB: return "Tab";
    case SDLK_PAUSE: return "Ctrl-Break";
    default: return nullptr;
    }
}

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
    Window(const Machine& m, WindowOptions o) : m_(m), o_(o), px_(std::size_t(m.width) * std::size_t(m.height)) {}
    ~Window() override {
        close_window();
        if (audio_ != 0) SDL_CloseAudioDevice(audio_);
    }

    void poll(bool idle) override {
        int events = pump();
        bool shown = show();
        idle_streak_ = idle && events == 0 && !shown ? idle_streak_ + 1 : 0;
        // A program that only polls must not turn into a busy core: after a
        // few empty checks wait briefly for host input (never for a key).
        if (win_ && idle_streak_ > 3) SDL_WaitEventTimeout(nullptr, 4);
    }

    // Between keyboard checks only the pointer's motion is delivered: a button
    // change found here could come and go within one poll of the program.
    void mouse_poll() override {
        if (!win_ || steady_ms() == last_pump_) return;
        last_pump_ = steady_ms();
        SDL_Event e;
        while (SDL_PollEvent(&e)) pending_.push_back(e);
        while (!pending_.empty() && pending_.front().type == SDL_MOUSEMOTION) {
            handle(pending_.front());
            pending_.pop_front();
        }
    }

    void delay(unsigned ms) override {
        uint32_t end = steady_ms() + ms;
        for (uint32_t now = steady_ms(); now < end; now = steady_ms()) {
            if (!win_) {
                std::this_thread::sleep_for(std::chrono::milliseconds(end - now));
                break;
            }
            pump();
            show();
            SDL_WaitEventTimeout(nullptr, int(std::min<uint32_t>(end - now, uint32_t(refresh_ms_))));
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
    Machine m_;
    WindowOptions o_;
    std::deque<SDL_Event> pending_;  // host events not delivered yet
    SDL_Window* win_ = nullptr;
    SDL_Renderer* ren_ = nullptr;
    SDL_Texture* tex_ = nullptr;
    int scale_ = 1;
    int refresh_ms_ = 16;
    uint32_t shown_gen_ = 0;
    bool force_show_ = true;
    uint32_t last_show_ = 0;
    uint32_t last_pump_ = 0;
    int idle_streak_ = 0;
    bool captured_ = false;
    std::vector<uint8_t> px_;
    std::vector<uint32_t> argb_;
    SDL_AudioDeviceID audio_ = 0;
    bool audio_tried_ = false;
    std::vector<int16_t> wave_;

    // The speaker: a square wave queued on the host's audio device, so the
    // program never waits for it. Without a device the beep is only logged.
    void sound(unsigned hz, unsigned ms) {
        if (!audio_tried_) {
            audio_tried_ = true;
            if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
                SDL_AudioSpec want = {}, have = {};
                want.freq = 22050;
                want.format = AUDIO_S16SYS;
                want.channels = 1;
                want.samples = 512;
                audio_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
                if (audio_ == 0) SDL_QuitSubSystem(SDL_INIT_AUDIO);
            }
        }
        if (audio_ == 0 || hz == 0) return;
        const unsigned n = 22050u * ms / 1000u, half = std::max(1u, 22050u / (2u * hz));
        wave_.resize(n);
        for (unsigned i = 0; i < n; ++i) wave_[i] = (i / half) % 2 ? 3000 : -3000;
        SDL_QueueAudio(audio_, wave_.data(), Uint32(n * sizeof(int16_t)));
        SDL_PauseAudioDevice(audio_, 0);
    }

    int fit_scale() {
        if (o_.scale > 0) return o_.scale;
        SDL_Rect r;
        if (SDL_GetDisplayUsableBounds(0, &r) != 0) return 1;
        int s = std::min(r.w / m_.width, (r.h - 40) / m_.height);  // room for the title bar
        return std::max(1, s);
    }

    bool open_window() {
        // SIGINT stays the machine's: it is the break, not a quit event.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
        if (!real_display()) {
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            return false;
        }
        scale_ = fit_scale();
        win_ = SDL_CreateWindow("Talm", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, m_.width * scale_,
                                m_.height * scale_, 0);
        if (win_) ren_ = SDL_CreateRenderer(win_, -1, 0);
        if (ren_)
            tex_ = SDL_CreateTexture(ren_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, m_.width,
                                     m_.height);
        if (!tex_) {
            close_window();
            return false;
        }
        SDL_DisplayMode mode;
        if (SDL_GetWindowDisplayMode(win_, &mode) == 0 && mode.refresh_rate > 0)
            refresh_ms_ = std::max(1, 1000 / mode.refresh_rate);
        argb_.assign(px_.size(), 0);
        force_show_ = true;
        captured_ = false;
        set_title();
        SDL_StartTextInput();
        show();
        return true;
    }

    void close_window() {
        if (tex_) SDL_DestroyTexture(tex_);
        if (ren_) SDL_DestroyRenderer(ren_);
        if (win_) SDL_DestroyWindow(win_);
        bool was_open = win_ != nullptr || ren_ != nullptr;
        tex_ = nullptr;
        ren_ = nullptr;
        win_ = nullptr;
        captured_ = false;
        if (was_open || SDL_WasInit(SDL_INIT_VIDEO)) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    void set_title() {
        std::string t = std::string("Talm ") + m_.name;
        if (!o_.seamless)
            t += captured_ ? " - Ctrl+Alt or middle click gives the mouse back" : " - click to take the mouse";
        SDL_SetWindowTitle(win_, t.c_str());
    }

    // What changed, at most once a refresh; true when something was shown.
    bool show() {
        if (!win_) return false;
        uint32_t gen = m_.generation();
        if (gen == shown_gen_ && !force_show_) return false;
        uint32_t now = steady_ms();
        if (!force_show_ && now - last_show_ < uint32_t(refresh_ms_)) return false;
        uint8_t rgb[256][3] = {};
        m_.palette(rgb);
        uint32_t colour[256];
        for (int i = 0; i < 256; ++i) colour[i] = 0xFF000000u | rgb[i][0] << 16 | rgb[i][1] << 8 | rgb[i][2];
        m_.screen(px_.data());
        for (std::size_t i = 0; i < px_.size(); ++i) argb_[i] = colour[px_[i]];
        SDL_UpdateTexture(tex_, nullptr, argb_.data(), m_.width * 4);
        SDL_RenderClear(ren_);
        SDL_RenderCopy(ren_, tex_, nullptr, nullptr);
        SDL_RenderPresent(ren_);
        shown_gen_ = gen;
        force_show_ = false;
        last_show_ = now;
        return true;
    }

    int pump() {
        last_pump_ = steady_ms();
        if (!win_) return 0;
        SDL_Event e;
        while (SDL_PollEvent(&e)) pending_.push_back(e);
        int n = 0;
        while (!pending_.empty()) {
            e = pending_.front();
            pending_.pop_front();
            ++n;
            handle(e);
            // A button change is a change of its own: what follows waits for the
            // next poll, so a quick click is never lost between two polls.
            if (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP) break;
        }
        return n;
    }

    void handle(const SDL_Event& e) {
        switch (e.type) {
        case SDL_QUIT:
            record_close();
            dos::request_close();
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) give_back();
            if (e.window.event == SDL_WINDOWEVENT_EXPOSED) force_show_ = true;
            break;
        case SDL_KEYDOWN: key_down(e.key); break;
        case SDL_TEXTINPUT: text(e.text.text); break;
        case SDL_MOUSEMOTION: motion(e.motion); break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: button(e.button); break;
        default: break;
        }
    }

    void key_down(const SDL_KeyboardEvent& k) {
        SDL_Keymod mod = SDL_Keymod(k.keysym.mod);
        SDL_Keycode sym = k.keysym.sym;
        bool ctrl = mod & KMOD_CTRL, alt = mod & KMOD_ALT;
        bool chord_key = sym == SDLK_LCTRL || sym == SDLK_RCTRL || sym == SDLK_LALT || sym == SDLK_RALT;
        if (chord_key && ctrl && alt) return give_back();
        if (ctrl && (sym == SDLK_c || sym == SDLK_SCROLLLOCK)) {
            m_.key("Ctrl-C");
            return;
        }
        if (ctrl && !alt && sym >= SDLK_a && sym <= SDLK_z) {
            const char name[7] = {'C', 't', 'r', 'l', '-', char('A' + (sym - SDLK_a)), 0};
            m_.key(name);
            return;
        }
        if (const char* name = key_name(sym, mod & KMOD_SHIFT)) m_.key(name);
    }

    void text(const char* utf8) {
        for (const char* p = utf8; *p; ++p) {
            char s[2] = {*p, 0};
            if (*p >= 0x20 && *p < 0x7F) m_.key(s);  // the machine has ASCII keys only
        }
    }

    void motion(const SDL_MouseMotionEvent& mm) {
        if (o_.seamless)
            m_.mouse_to(mm.x / scale_, mm.y / scale_);
        else if (captured_)
            m_.mouse_by(mm.xrel, mm.yrel);  // one host motion unit is one mickey
    }

    void button(const SDL_MouseButtonEvent& b) {
        bool down = b.type == SDL_MOUSEBUTTONDOWN;
        int which = b.button == SDL_BUTTON_LEFT ? 0 : b.button == SDL_BUTTON_RIGHT ? 1 : -1;
        if (o_.seamless) {
            m_.mouse_to(b.x / scale_, b.y / scale_);
            if (which >= 0) m_.mouse_button(which, down);
            return;
        }
        if (!captured_) {
            if (down && which >= 0) {
                // The pointer starts where the host pointer was; the click counts.
                m_.mouse_to(b.x / scale_, b.y / scale_);
                m_.mouse_button(which, true);
                take();
            } else if (!down && which >= 0) {
                // Let go after the mouse was given back: the program must not
                // go on seeing the button held.
                m_.mouse_button(which, false);
            }
            return;
        }
        if (b.button == SDL_BUTTON_MIDDLE && down) return give_back();
        if (which >= 0) m_.mouse_button(which, down);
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
        SDL_WarpMouseInWindow(win_, x * scale_ + scale_ / 2, y * scale_ + scale_ / 2);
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
