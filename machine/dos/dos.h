// What DOS gives a program on either machine: console in and out, the break
// flag and its handler, the millisecond clock and delay, files, the far heap and
// the software-interrupt vectors through which drivers are reached.
//
// The system calls these where a DOS program calls its C run time; a machine
// (pcat, pc98) fills the vectors and the console input, and a front end
// (the window, the replay or the page) is the Host below everything.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace dos {

// ---- software interrupts --------------------------------------------------

// The register block of a software-interrupt call, as int86x hands it over.
struct REGS {
    uint16_t ax = 0, bx = 0, cx = 0, dx = 0, si = 0, di = 0, cflag = 0, flags = 0;
};
struct SREGS {
    uint16_t es = 0, cs = 0, ss = 0, ds = 0;
};

using Vector = void (*)(REGS& r, SREGS& s);

void setvect(int intno, Vector v);
Vector getvect(int intno);  // null when nothing is installed there

// Calls interrupt `intno` with `*in` (and `*s`), leaves the answer in `*out`
// (and `*s`) and returns the AX that came back. An empty vector answers
// nothing: the registers come back unchanged (callers are to check getvect).
// When in and out are one block, the routine works on that block itself.
int int86x(int intno, const REGS* in, REGS* out, SREGS* s);

// Far pointers. A segment names a host address registered with the machine;
// far_segment registers `p` (once) as the base of a segment, offset 0.
uint16_t far_segment(const void* p);
void* far_pointer(uint16_t seg, uint16_t off);
// Far code pointers (a driver's event handler, ES:DX of INT 33h function 0Ch)
// are registered the same way; the routine is called like a vector.
uint16_t far_code_segment(Vector fn);
Vector far_code(uint16_t seg, uint16_t off);

// ---- console ----------------------------------------------------------------

// The program's standard output and error (host rule: they are the host's).
// Standard output bytes go through INT 29h while that vector is hooked and
// standard output is a terminal, as DOS's console device does.
void write_stdout(const char* s, std::size_t n);
void write_stderr(const char* s, std::size_t n);
int printf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// The video hardware tells DOS when it is in graphics mode: a BEL written to
// standard output then also sounds the speaker (BEL_HZ for BEL_MS, or the
// machine's own beep as set_bell gives it).
constexpr unsigned BEL_HZ = 896;  // the BIOS beep: the timer divided by 1331
constexpr unsigned BEL_MS = 125;
void set_bell(unsigned hz, unsigned ms);
void set_graphics(bool on);
bool graphics();
// A sound from the speaker, through the host (or the log without one).
void beep(unsigned hz, unsigned ms);
int eprintf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// The text screen's cursor, 1-based, as the bytes written to the console
// (standard output, unless INT 29h took them, and standard error) moved it.
void track_console(const char* s, std::size_t n);
void text_cursor(int* col, int* row);
void reset_text_cursor();  // top left, as at power-on

// The keyboard as the console device reads it: BIOS words, scan code in the
// high byte and character in the low byte (0 for keys with a two-byte code).
struct ConsoleInput {
    virtual ~ConsoleInput() = default;
    virtual bool ready() = 0;
    virtual uint16_t read() = 0;  // only called when ready()
};
void set_console_input(ConsoleInput* in);

// Console input without echo. kbhit is the keyboard check: the host delivers
// its input there and a pending break is taken there.
int kbhit();
int getch();  // waits for a byte; the second byte of a two-byte key comes next
int ungetch(int c);  // one byte of push-back; EOF when it is full

// ---- break ------------------------------------------------------------------

constexpr int SIGINT_ = 2;
using SignalHandler = void (*)(int);
// Installs the handler of the interrupt signal; returns the previous one.
SignalHandler signal(int sig, SignalHandler h);
// Sets the break flag. Safe to call from a real signal handler.
void raise_break();
bool break_pending();
// Readable once a host signal (SIGINT, SIGTERM, SIGHUP) has come since the
// last drain_signal_fd(): a host that sleeps in poll() watches it, so that the
// signal is taken at once and not at the next host input. -1 until the
// signals are the machine's, or where the host has no pipes.
int signal_fd();
void drain_signal_fd();
// Takes a pending break: clears the flag and runs the program's handler, here
// and not inside any signal handler. Without a handler the program ends, as
// DOS ends it, with status 1.
void check_break();

[[noreturn]] void exit(int status);

// ---- time -------------------------------------------------------------------

uint32_t clock_ms();     // the machine's millisecond clock
void delay(unsigned ms); // waits; nothing is polled meanwhile

// ---- files and memory -------------------------------------------------------

// fopen as a DOS program sees it: in text mode (no 'b' in the mode) "\n" is
// CR LF on disk and CR LF reads back as "\n"; a lone LF reads as "\n" too.
// Only a regular file is opened; a folder, fifo or device gives null. In
// text mode a Ctrl-Z (1Ah) ends the reading, as DOS's run time ends it.
FILE* fopen(const char* path, const char* mode);
// Switches a text-mode stream from dos::fopen to binary (true) or back, as
// DOS's setmode does for a handle; the stream is flushed first. -1 for a
// stream that is not one of dos::fopen's text streams.
int setmode(FILE* f, bool binary);
// Where on disk the next byte read from `f` lies: for a text stream of
// dos::fopen the place among the bytes on disk (a CR LF read as one "\n"
// counts two), exact when the stream has no buffer of its own (setvbuf
// _IONBF); for any other stream its ftell.
long disk_offset(FILE* f);
// Whether anything is there by that name (DOS: get file attributes), a link
// followed: 1 yes, 0 no such file, -1 the host cannot tell (an I/O error, no
// way to look).
int file_exists(const char* path);
// The full path of a file, whether or not it exists (DOS: TRUENAME).
std::string truename(const char* path);
// Where a file is kept, as the person at the machine knows the place: its
// full path, or what the host calls its storage (Host::kept_at).
std::string kept_at(const char* path);

// The folder of a path: what comes before its last '/', "/" for a file in the
// root, "." for a bare name.
std::string folder_of(const std::string& path);
// `name` in the folder of `file`, written as `file` is (a bare name stays bare).
std::string beside(const std::string& file, const std::string& name);

// One writer at a time. Whoever replaces a file takes this lock first (on a
// lock file beside it, NAME.lock, left there for the next one), then reads the
// file as it is now, writes the new one and puts it in place, then lets go;
// the kernel lets go for a program that dies. The lock file is opened as the
// data file is: a regular file or nothing, never waiting in the open (another
// kind of file there is a failed lock, errno EINVAL). A lock another program
// holds is waited for, at most LOCK_WAIT_MS; -1 then (errno ETIMEDOUT), or
// when the lock file cannot be made. Once had, the lock file is checked to be
// the one at its name, and taken again if it was removed or replaced. A save
// cut short before (NAME.saving left beside the file) is put right before
// this returns. In a web page the page's lock across its tabs is taken
// through the host (Host::lock_shared).
constexpr unsigned LOCK_WAIT_MS = 10000;
int lock_replace(const char* path);
void unlock_replace(int lock);
// The lock file's path for the data file `path` (a link followed).
std::string lock_name(const char* path);
// For a reader: a save cut short (its copy of the old file left beside it) is
// put right first, under the lock. False when that copy is there and could
// not be put back.
bool cut_save_put_back(const char* path);

// A file replaced whole or not at all. freplace_open ("w" or "wb") writes a
// new file beside `path`, leaving `path` alone; it refuses a read-only file or
// folder, anything that is not a regular file and a file the host cannot look
// at, and fails when the new file cannot be given the old one's permissions.
// New files that replaces of dead processes left behind go first.
// freplace_close syncs the new file and renames it over `path` (a link is
// followed, the link stays); a file with other hard links is written through
// instead, its old bytes kept beside it (NAME.saving) until the new ones are
// synced, so that every name keeps seeing the one file. On any failure the new
// file is removed, `path` is as it was and the result is -1; errno ESTALE when
// the lock this program took for `path` is no longer the lock file at its name
// (the caller takes the lock again and starts over). freplace_abort drops the
// new file. Every name beside `path` is reached through its folder, so any
// path that opens also saves.
FILE* freplace_open(const char* path, const char* mode);
int freplace_close(FILE* f);
void freplace_abort(FILE* f);
// The folder the last freplace_close could not sync after putting the new
// file in place (the save may not outlast a power cut), or empty.
std::string replace_unsynced();

void* farmalloc(unsigned long n);
void farfree(void* p);
// Tests: make every farmalloc after the next `n` fail (-1: never fail).
void farheap_fail_after(long n);

// ---- the host below ---------------------------------------------------------

// How the machine meets a person: a window, or the replay of a script.
struct Host {
    virtual ~Host() = default;
    // Every keyboard check: deliver pending input to the machine. May wait a
    // few milliseconds for input when `idle` (no key is waiting in the
    // machine); never waits for a key.
    virtual void poll(bool idle) = 0;
    // Every read of the mouse's position and buttons (INT 33h function 3).
    virtual void mouse_poll() {}
    // Time passes: real time in a window (which keeps repainting), machine
    // time in replay.
    virtual void delay(unsigned ms) = 0;
    virtual uint32_t now_ms() = 0;
    // The video hardware switches to graphics or back to text. graphics_on
    // returns false when no display can be had.
    virtual bool graphics_on() = 0;
    virtual void graphics_off() = 0;
    // A sound from the speaker: pitch in Hz, length in ms.
    virtual void beep(unsigned hz, unsigned ms) { (void)hz; (void)ms; }
    // The writers' lock where the host itself shares the file with other
    // programs (a web page's other tabs): taken around a replace, at most
    // LOCK_WAIT_MS, with the file brought up to date before it returns true.
    virtual bool lock_shared(const char* path) { (void)path; return true; }
    virtual void unlock_shared() {}
    // The place of a file (its full path given) where the host keeps its
    // files somewhere of its own: a web page's in the browser's storage.
    virtual std::string kept_at(const std::string& full) { return full; }
};
void set_host(Host* h);  // null: no host (tests); time is a plain counter
Host* host();
// Drivers call this when the program reads the mouse (tells the host).
void mouse_polled();

// Host rule: closing the window (or the end of a replayed script, or SIGTERM
// or SIGHUP) asks the environment to end. The flag is set by the host (a
// signal only marks itself, and becomes the request at the next keyboard check
// or look at the flag) and taken by the program.
void request_close();
bool take_close_request();
// A close asked for and not yet taken (a pending SIGTERM or SIGHUP counts).
bool close_pending();

// TALM_LOG: one line per thing the machine does that leaves no picture.
// open_log starts the file afresh, as each run does whether or not it writes
// a line; log opens it on first use where nothing did.
void open_log();
void log(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// ---- the program's path -----------------------------------------------------

// DOS hands a program its full path. A program started by a bare name was
// found through PATH: argv[0] becomes the path of the file found there, so
// what it keeps beside itself is found wherever it is started from (a path
// with a '/', a link included, stays as it is). Where the program's folder
// cannot be written, the path is then the program's name in the user's data
// folder (home.h). Called once, before the program's main.
void give_program_its_path(int argc, char** argv);

}  // namespace dos
