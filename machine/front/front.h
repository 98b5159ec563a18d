// How a machine meets a person: an SDL2 window (in a web build, the page), or
// the headless replay of an input script with PNG snapshots. Either one is the
// machine's dos::Host.
//
// A front end knows a machine only through the table below, so the PC/AT and
// the PC-9801 share it: the screen as a person sees it, the palette, the
// keys, and the hand on the mouse.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "machine/dos/dos.h"
#include "machine/front/keys.h"

namespace front {

// The machine's own exit statuses, beside the program's 0 and 1.
constexpr int BAD_SETTING = 2;  // a machine setting (a TALM_ variable) that cannot be used
constexpr int BAD_SCRIPT = 2;   // an input script that does not read
constexpr int NOT_ENDED = 3;    // the program did not end after the script's close

struct Machine {
    const char* name;  // "ocrat", "ocr98": the window's title
    int width, height;
    int colours;                                // palette entries in use
    void (*palette)(uint8_t rgb[256][3]);       // fills the first `colours` entries
    void (*screen)(uint8_t* out);               // width * height colour indexes
    uint32_t (*generation)();                   // changes whenever the screen may have
    bool (*key_known)(Key k);                   // a key this keyboard has
    bool (*key)(Key k);                         // one keystroke; false if refused
    void (*mouse_to)(int x, int y);             // absolute, screen pixels
    void (*mouse_by)(int mickeys_x, int mickeys_y);
    void (*mouse_button)(int button, bool down);  // 0 left, 1 right
    void (*mouse_at)(int* x, int* y);
};

// ---- input scripts ------------------------------------------------------------

enum class Op : uint8_t { move, rel, down, up, key, wait, snap, close };

// One primitive step; click, drag and type are expanded into these.
struct Step {
    Op op;
    Key key{};         // a key step's key
    int a = 0, b = 0;  // coordinates, button (0 left, 1 right), milliseconds, or a snapshot's file (Script::files)
    int line = 0;
};

// A script is refused beyond this many steps (click, drag and type count
// each of the steps they expand into).
constexpr std::size_t MAX_STEPS = std::size_t(1) << 24;

// A script file larger than this is refused; so is a line longer than MAX_LINE.
constexpr long MAX_SCRIPT_BYTES = 256L << 20;
constexpr std::size_t MAX_LINE = 65536;

// Each line is read once, into its steps, as the script is loaded; its text
// is not kept.
struct Script {
    std::string file;
    std::vector<Step> steps;
    std::vector<std::string> files;  // the snapshots' files, joined to the script's folder
};

// Reads and checks a whole script into its steps. On the first bad line,
// false with "FILE:LINE: message" in *error.
bool parse_script(const std::string& text, const std::string& file, const Machine& m, Script* out,
                  std::string* error);
// Reads and checks a whole script file the same way, a line at a time.
bool load_script(const std::string& file, const Machine& m, Script* out, std::string* error);

// ---- snapshots --------------------------------------------------------------------

// The screen as an 8-bit indexed PNG whose palette is the machine's.
bool write_png(const std::string& path, const Machine& m);

// ---- hosts -----------------------------------------------------------------------

// Each input step is taken at the program's next poll of its device, and the
// next one only after this many further polls.
constexpr int POLLS_BETWEEN_STEPS = 16;
// After the script's end (and its close) the program has this long to end.
constexpr long POLLS_AFTER_CLOSE = 200000;
constexpr uint32_t MS_AFTER_CLOSE = 10 * 60 * 1000;

std::unique_ptr<dos::Host> make_replay(const Machine& m, Script s);

struct WindowOptions {
    int scale = 0;          // 0: the largest whole factor that fits the desktop
    bool seamless = false;  // pointer under the host pointer, never captured
};
std::unique_ptr<dos::Host> make_window(const Machine& m, WindowOptions o);

// ---- starting ----------------------------------------------------------------------

// The machine settings, read once as the machine starts (see the README).
struct Settings {
    const char* mouse = nullptr;  // TALM_MOUSE, for the machine's own driver (null: its default)
    std::string script;           // TALM_SCRIPT: replay it; empty: the window
    WindowOptions window;         // TALM_SCALE, TALM_MOUSE_CAPTURE: the window's alone
};
// A setting with a value that is not allowed ends the run: one line naming
// what is, and status BAD_SETTING.
Settings read_settings();
[[noreturn]] void bad_setting(const char* name, const char* value, const char* allowed);
// Each machine's own power-on (machine/pcat/boot.cpp, machine/pc98/boot.cpp):
// the mouse driver `mouse` names installed, every device reset, the machine
// as a front end sees it.
Machine power_on(const char* mouse);
// The replay of the settings' script, else the window: the machine's DOS host.
std::unique_ptr<dos::Host> make_host(const Machine& m, const Settings& s);

// ---- recording (TALM_RECORD) -----------------------------------------------------

// The machine with its input taps on, writing what reaches it to the file
// TALM_RECORD names as an input script; m itself when the setting is unset.
Machine record_from_env(const Machine& m);
// The host, watched for the program's polls when recording; h itself if not.
std::unique_ptr<dos::Host> record_host(std::unique_ptr<dos::Host> h);
// The window tells the recorder when the mouse is taken or given back, and of
// its close button.
void record_note(const char* what);
void record_close();

}  // namespace front

// The program's own main, compiled under this name (talm_program in CMake):
// machine/front/start.cpp calls it once the machine has started.
int talm_main(int argc, char** argv);
