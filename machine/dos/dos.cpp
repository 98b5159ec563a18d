// DOS as both machines see it: vectors and far pointers, console, break,
// clock, the far heap, the host below, the log and the program's path. Its
// files are in files.cpp.
#include "machine/dos/dos.h"
#include "machine/dos/home.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace dos {

namespace {

Vector vectors[256] = {};
ConsoleInput* console = nullptr;
int unget_byte = -1;   // ungetch's slot
int second_byte = -1;  // scan code of a two-byte key, read next
volatile std::sig_atomic_t break_flag = 0;
volatile std::sig_atomic_t end_flag = 0;  // SIGTERM or SIGHUP arrived
SignalHandler program_handler = nullptr;
bool host_handler_installed = false;
Host* the_host = nullptr;
uint32_t counter_ms = 0;  // the clock when no host is there
long fail_after = -1;
bool close_flag = false;
int signal_pipe[2] = {-1, -1};  // written by the signal handlers, read by a sleeping host

struct FarEntry {
    const void* data;
    Vector code;
};

std::vector<FarEntry>& far_table() {
    static std::vector<FarEntry> table;
    return table;
}

// Segment numbers start at 1 so that 0 stays a null far pointer.
uint16_t far_register(FarEntry e) {
    std::vector<FarEntry>& t = far_table();
    for (std::size_t i = 0; i < t.size(); ++i)
        if (t[i].data == e.data && t[i].code == e.code) return uint16_t(i + 1);
    if (t.size() >= 0xFFFF) return 0;
    t.push_back(e);
    return uint16_t(t.size());
}

const FarEntry* far_lookup(uint16_t seg) {
    std::vector<FarEntry>& t = far_table();
    if (seg == 0 || seg > t.size()) return nullptr;
    return &t[seg - 1];
}

std::string vformat(const char* fmt, va_list ap) {
    va_list copy;
    va_copy(copy, ap);
    int n = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    if (n <= 0) return std::string();
    std::string s(std::size_t(n) + 1, '\0');
    std::vsnprintf(s.data(), s.size(), fmt, ap);
    s.resize(std::size_t(n));
    return s;
}

// A signal can come between a host's last look at the flags and its sleep:
// the byte in the pipe wakes it all the same.
void wake_host() {
    if (signal_pipe[1] < 0) return;
    const int saved = errno;
    (void)!::write(signal_pipe[1], "", 1);  // a full pipe is awake already
    errno = saved;
}

void on_sigint(int) {
    raise_break();
    wake_host();
}
void on_end_signal(int) {
    end_flag = 1;
    wake_host();
}

void catch_signal(int sig, void (*handler)(int)) {
    struct sigaction sa = {};
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(sig, &sa, nullptr);
}

// The host's signals as DOS would see them. SIGINT is the break; SIGTERM
// and SIGHUP (logging out, the terminal closed) ask to end as a closed
// window does; a write past the file size limit is a failed write, as a full
// disk is on DOS, not the end of the program.
void install_host_signals() {
    if (host_handler_installed) return;
    host_handler_installed = true;
#if !defined(__EMSCRIPTEN__)
    if (::pipe2(signal_pipe, O_NONBLOCK | O_CLOEXEC) != 0) signal_pipe[0] = signal_pipe[1] = -1;
#endif
    catch_signal(SIGINT, on_sigint);
    catch_signal(SIGTERM, on_end_signal);
    catch_signal(SIGHUP, on_end_signal);
    std::signal(SIGXFSZ, SIG_IGN);
}

// A pending SIGTERM or SIGHUP becomes a close request, outside the handler.
void take_end_signal() {
    if (!end_flag) return;
    end_flag = 0;
    request_close();
}

}  // namespace

// ---- software interrupts ----------------------------------------------------

void setvect(int intno, Vector v) {
    if (intno >= 0 && intno < 256) vectors[intno] = v;
}

Vector getvect(int intno) { return intno >= 0 && intno < 256 ? vectors[intno] : nullptr; }

int int86x(int intno, const REGS* in, REGS* out, SREGS* s) {
    SREGS local;
    SREGS& sr = s ? *s : local;
    const Vector v = getvect(intno);
    // Nearly every caller answers into the block it called with, having
    // just set a register or two in it: the routine works on that block
    // itself, since a copy read whole right after those writes waits for
    // them to reach memory, which costs more than the call.
    if (in == out) {
        if (v) v(*out, sr);
        return out->ax;
    }
    REGS r = *in;
    if (v) v(r, sr);
    *out = r;
    return out->ax;
}

uint16_t far_segment(const void* p) { return p ? far_register({p, nullptr}) : 0; }

void* far_pointer(uint16_t seg, uint16_t off) {
    const FarEntry* e = far_lookup(seg);
    if (!e || !e->data) return nullptr;
    return const_cast<char*>(static_cast<const char*>(e->data)) + off;
}

uint16_t far_code_segment(Vector fn) { return fn ? far_register({nullptr, fn}) : 0; }

Vector far_code(uint16_t seg, uint16_t off) {
    const FarEntry* e = far_lookup(seg);
    // Code is entered at its start only; an offset into a routine means nothing here.
    return e && off == 0 ? e->code : nullptr;
}

// ---- console ------------------------------------------------------------------

static bool graphics_mode = false;
static unsigned bell_hz = BEL_HZ, bell_ms = BEL_MS;

void set_bell(unsigned hz, unsigned ms) {
    bell_hz = hz;
    bell_ms = ms;
}

void set_graphics(bool on) { graphics_mode = on; }
bool graphics() { return graphics_mode; }

void beep(unsigned hz, unsigned ms) {
    if (Host* h = host())
        h->beep(hz, ms);
    else
        log("beep %u Hz %u ms", hz, ms);
}

namespace {

// A colour set by an escape sequence (ESC [ ... m) stays in force in a
// terminal after the program is gone: a run that wrote one to a terminal
// puts the terminal's own colours back (SGR 0) as it ends, however it ends.
// Output that goes to a file is left exactly as the program wrote it.
bool sets_colour(const char* s, std::size_t n) {
    for (std::size_t i = 0; i + 1 < n; ++i) {
        if (s[i] != '\033' || s[i + 1] != '[') continue;
        std::size_t j = i + 2;
        while (j < n && ((s[j] >= '0' && s[j] <= '9') || s[j] == ';')) ++j;
        if (j < n && s[j] == 'm') return true;
    }
    return false;
}

volatile bool colour_on[3] = {};  // by file descriptor: 1 and 2

void put_colours_back() {
    static const char sgr0[] = "\033[0m";
    for (int fd = 1; fd <= 2; ++fd) {
        if (!colour_on[fd]) continue;
        colour_on[fd] = false;
        std::fflush(fd == 1 ? stdout : stderr);
        (void)!::write(fd, sgr0, sizeof sgr0 - 1);
    }
}

void note_colour(int fd, const char* s, std::size_t n) {
    if (colour_on[fd] || !sets_colour(s, n) || !isatty(fd)) return;
    static const bool registered = std::atexit(put_colours_back) == 0;
    (void)registered;
    colour_on[fd] = true;
}

}  // namespace

void write_stdout(const char* s, std::size_t n) {
    Vector fast = getvect(0x29);
    if (fast && isatty(STDOUT_FILENO)) {
        // In graphics mode the bytes are drawn on the graphics screen, and the
        // text screen's cursor stays where it is.
        if (!graphics_mode) track_console(s, n);
        // The C run time writes "\n" in text mode as CR LF.
        for (std::size_t i = 0; i < n; ++i) {
            SREGS sr;
            REGS r;
            if (s[i] == '\n') {
                r.ax = '\r';
                fast(r, sr);
                r = REGS();
            }
            r.ax = uint8_t(s[i]);
            fast(r, sr);
        }
        return;
    }
    track_console(s, n);
    note_colour(STDOUT_FILENO, s, n);
    std::fwrite(s, 1, n, stdout);
    // Flushed at once so that standard output and error interleave as written.
    std::fflush(stdout);
    // The console device of a machine in graphics mode sounds a BEL on the
    // speaker, as the BIOS teletype output does.
    if (graphics_mode)
        for (std::size_t i = 0; i < n; ++i)
            if (s[i] == '\a') beep(bell_hz, bell_ms);
}

void write_stderr(const char* s, std::size_t n) {
    track_console(s, n);
    note_colour(STDERR_FILENO, s, n);
    std::fwrite(s, 1, n, stderr);
    std::fflush(stderr);
}

int printf(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    std::string s = vformat(fmt, ap);
    va_end(ap);
    write_stdout(s.data(), s.size());
    return int(s.size());
}

int eprintf(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    std::string s = vformat(fmt, ap);
    va_end(ap);
    write_stderr(s.data(), s.size());
    return int(s.size());
}

void set_console_input(ConsoleInput* in) {
    console = in;
    second_byte = -1;
}

namespace {

bool byte_ready() { return unget_byte >= 0 || second_byte >= 0 || (console && console->ready()); }

}  // namespace

int kbhit() {
    if (the_host) the_host->poll(!byte_ready());
    take_end_signal();
    check_break();
    return byte_ready() ? 1 : 0;
}

int getch() {
    if (unget_byte >= 0) {
        int c = unget_byte;
        unget_byte = -1;
        return c;
    }
    if (second_byte >= 0) {
        int c = second_byte;
        second_byte = -1;
        return c;
    }
    while (!kbhit()) {
        // Without a host nothing can ever arrive: answer a key the program
        // does not know rather than hang.
        if (!the_host) return 0;
    }
    if (unget_byte >= 0 || second_byte >= 0) return getch();
    uint16_t word = console->read();
    uint8_t ch = word & 0xFF;
    if (ch == 0) second_byte = word >> 8;
    return ch;
}

int ungetch(int c) {
    if (unget_byte >= 0) return EOF;
    unget_byte = c & 0xFF;
    return unget_byte;
}

// ---- break ----------------------------------------------------------------------

SignalHandler signal(int sig, SignalHandler h) {
    if (sig != SIGINT_) return nullptr;
    SignalHandler old = program_handler;
    program_handler = h;
    install_host_signals();
    return old;
}

void raise_break() { break_flag = 1; }

bool break_pending() { return break_flag != 0; }

int signal_fd() { return signal_pipe[0]; }

void drain_signal_fd() {
    if (signal_pipe[0] < 0) return;
    char bytes[64];
    while (::read(signal_pipe[0], bytes, sizeof bytes) > 0) {
    }
}

void check_break() {
    if (!break_flag) return;
    break_flag = 0;
    log("break");
    if (program_handler) {
        program_handler(SIGINT_);
        return;
    }
    exit(1);
}

void exit(int status) {
    std::fflush(stdout);
    std::fflush(stderr);
    std::exit(status);
}

// ---- time -----------------------------------------------------------------------

uint32_t clock_ms() { return the_host ? the_host->now_ms() : counter_ms; }

void delay(unsigned ms) {
    if (the_host)
        the_host->delay(ms);
    else
        counter_ms += ms;
}

// ---- memory ------------------------------------------------------------------------

void* farmalloc(unsigned long n) {
    if (fail_after == 0) return nullptr;
    if (fail_after > 0) --fail_after;
    return std::malloc(n ? n : 1);
}

void farfree(void* p) { std::free(p); }

void farheap_fail_after(long n) { fail_after = n; }

// ---- the host ------------------------------------------------------------------------

void set_host(Host* h) {
    the_host = h;
    if (h) install_host_signals();
}

Host* host() { return the_host; }

void mouse_polled() {
    if (the_host) the_host->mouse_poll();
}

void request_close() {
    close_flag = true;
    log("close");
}

bool close_pending() {
    take_end_signal();
    return close_flag;
}

bool take_close_request() {
    take_end_signal();
    bool r = close_flag;
    close_flag = false;
    return r;
}

namespace {

FILE* log_file = nullptr;
bool log_opened = false;

}  // namespace

void open_log() {
    if (log_opened) return;
    log_opened = true;
    const char* name = std::getenv("TALM_LOG");
    if (name && *name) log_file = std::fopen(name, "w");
}

void log(const char* fmt, ...) {
    open_log();
    if (!log_file) return;
    va_list ap;
    va_start(ap, fmt);
    std::string s = vformat(fmt, ap);
    va_end(ap);
    std::fprintf(log_file, "%s\n", s.c_str());
    std::fflush(log_file);
}

// ---- the program's path -----------------------------------------------------------

// A web page has no PATH and no program file: nothing to find there.
#ifdef __EMSCRIPTEN__
void give_program_its_path(int, char**) {}
#else
namespace {

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// The file PATH finds for `name`, as a shell's search finds it: the first
// executable regular file in the folders of PATH (an empty entry is the current
// folder). Where the running program's own file is known, only a file that is
// that program counts, so a namesake earlier in PATH is passed over.
std::string found_on_path(const char* name) {
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/bin:/usr/bin";
    struct stat self;
    const bool known = ::stat("/proc/self/exe", &self) == 0;
    std::size_t at = 0;
    for (;;) {
        std::size_t colon = folders.find(':', at);
        std::string folder = folders.substr(at, colon == std::string::npos ? std::string::npos : colon - at);
        std::string candidate = (folder.empty() ? std::string(".") : folder) + "/" + name;
        struct stat st;
        if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(candidate.c_str(), X_OK) == 0 &&
            (!known || same_file(st, self)))
            return candidate;
        if (colon == std::string::npos) return std::string();
        at = colon + 1;
    }
}

// Kept for the program's whole life, even once argv[0] is handed another path.
char* volatile program_path = nullptr;

// A program started by a bare name was found through PATH: it is given the
// path of the file found there. A path with a '/' (a link included) is left
// as it stands, and so is a name PATH does not lead to this program.
void find_program_on_path(char** argv) {
    if (std::strchr(argv[0], '/')) return;
    std::string found = found_on_path(argv[0]);
    if (found.empty()) return;
    program_path = ::strdup(found.c_str());
    if (program_path) argv[0] = program_path;
}

}  // namespace

void give_program_its_path(int argc, char** argv) {
    if (argc < 1 || !argv || !argv[0] || !*argv[0]) return;
    find_program_on_path(argv);
    argv[0] = path_for_user(argv[0]);  // installed where the user cannot write
}
#endif

}  // namespace dos
