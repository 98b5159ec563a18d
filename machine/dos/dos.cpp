// DOS as both machines see it: vectors and far pointers, console, break,
// clock, files, the far heap, the host below, the log and the program's path.
#include "machine/dos/dos.h"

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

void on_sigint(int) { raise_break(); }
void on_end_signal(int) { end_flag = 1; }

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
    REGS r = *in;
    SREGS local;
    SREGS& sr = s ? *s : local;
    if (Vector v = getvect(intno)) v(r, sr);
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

// ---- files --------------------------------------------------------------------------

namespace {

constexpr int CTRL_Z = 0x1A;  // the end-of-file mark of a DOS text file

// A text-mode stream over a binary one: "\n" is CR LF on disk.
struct TextFile {
    FILE* disk;
    FILE* stream = nullptr;   // the stream the program holds
    bool cr_pending = false;  // a CR read last, not yet known to start CR LF
    bool at_mark = false;     // reading met the end-of-file mark
    bool binary = false;      // translation switched off by setmode
};

std::vector<TextFile*>& text_files() {
    static std::vector<TextFile*> files;
    return files;
}

TextFile* text_file_of(FILE* f) {
    for (TextFile* t : text_files())
        if (t->stream == f) return t;
    return nullptr;
}

// The next byte as a text-mode read sees it: the end-of-file mark ends the
// reading, as DOS's C run time ends it, and the bytes after it are never read.
int text_getc(TextFile* t) {
    if (t->at_mark) return EOF;
    int c = std::fgetc(t->disk);
    if (c == CTRL_Z && !t->binary) {
        t->at_mark = true;
        return EOF;
    }
    return c;
}

ssize_t text_read(void* cookie, char* buf, size_t size) {
    TextFile* t = static_cast<TextFile*>(cookie);
    if (t->binary) return ssize_t(std::fread(buf, 1, size, t->disk));
    size_t n = 0;
    while (n < size) {
        int c = text_getc(t);
        if (t->cr_pending) {
            t->cr_pending = false;
            if (c == '\n') {
                buf[n++] = '\n';
                continue;
            }
            buf[n++] = '\r';  // a lone CR is kept as it is
            if (n == size) {
                if (c != EOF) std::ungetc(c, t->disk);
                break;
            }
        }
        if (c == EOF) break;
        if (c == '\r')
            t->cr_pending = true;
        else
            buf[n++] = char(c);
    }
    if (n == 0 && std::ferror(t->disk)) return -1;
    return ssize_t(n);
}

ssize_t text_write(void* cookie, const char* buf, size_t size) {
    TextFile* t = static_cast<TextFile*>(cookie);
    if (t->binary) {
        size_t n = std::fwrite(buf, 1, size, t->disk);
        return n ? ssize_t(n) : -1;
    }
    for (size_t i = 0; i < size; ++i) {
        if (buf[i] == '\n' && std::fputc('\r', t->disk) == EOF) return i ? ssize_t(i) : -1;
        if (std::fputc(buf[i], t->disk) == EOF) return i ? ssize_t(i) : -1;
    }
    return ssize_t(size);
}

// Positions are those on disk, as DOS's ftell gives them in text mode.
int text_seek(void* cookie, off64_t* pos, int whence) {
    TextFile* t = static_cast<TextFile*>(cookie);
    t->cr_pending = false;
    t->at_mark = false;
    if (fseeko(t->disk, *pos, whence) != 0) return -1;
    *pos = ftello(t->disk);
    return 0;
}

int text_close(void* cookie) {
    TextFile* t = static_cast<TextFile*>(cookie);
    int r = std::fclose(t->disk);
    std::vector<TextFile*>& files = text_files();
    files.erase(std::remove(files.begin(), files.end(), t), files.end());
    delete t;
    return r;
}

int open_flags(const std::string& host_mode) {
    const bool plus = host_mode.find('+') != std::string::npos;
    switch (host_mode[0]) {
    case 'r': return plus ? O_RDWR : O_RDONLY;
    case 'w': return (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC;
    case 'a': return (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
    default: return -1;
    }
}

// Only a regular file is opened: DOS opens no folder, and a fifo or a device
// in a file's place would stall the program in its open or its first read.
// The open itself never waits (O_NONBLOCK), so a fifo without a writer cannot
// hold it up either.
int open_regular(const char* path, int flags, mode_t perms) {
    int fd = ::open(path, flags | O_NONBLOCK | O_CLOEXEC, perms);
    if (fd < 0) return -1;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        errno = EACCES;
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

FILE* stream_over(int fd, const std::string& host_mode, bool binary) {
    FILE* disk = ::fdopen(fd, host_mode.c_str());
    if (!disk) {
        ::close(fd);
        return nullptr;
    }
    if (binary) return disk;
    cookie_io_functions_t io = {text_read, text_write, text_seek, text_close};
    TextFile* t = new TextFile{disk};
    FILE* f = fopencookie(t, host_mode.c_str(), io);
    if (!f) {
        std::fclose(disk);
        delete t;
        return nullptr;
    }
    t->stream = f;
    text_files().push_back(t);
    return f;
}

// Mode letters as DOS's C run time takes them: 't' text (the default), 'b' binary.
std::string host_mode_of(const char* mode, bool* binary) {
    std::string host_mode;
    *binary = false;
    for (const char* m = mode; *m; ++m) {
        if (*m == 'b') *binary = true;
        if (*m != 't' && *m != 'b') host_mode += *m;
    }
    return host_mode + 'b';
}

// A file being written beside the one it will replace.
struct Replacement {
    FILE* stream;
    std::string target;  // the file it replaces
    std::string temp;    // the new file, beside it
};

std::vector<Replacement>& replacements() {
    static std::vector<Replacement> r;
    return r;
}

std::string folder_of(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool no_write_bits(mode_t m) { return (m & 0222) == 0; }

}  // namespace

FILE* fopen(const char* path, const char* mode) {
    bool binary = false;
    std::string host_mode = host_mode_of(mode, &binary);
    int flags = open_flags(host_mode);
    if (flags < 0) {
        errno = EINVAL;
        return nullptr;
    }
    int fd = open_regular(path, flags, 0666);
    return fd < 0 ? nullptr : stream_over(fd, host_mode, binary);
}

int setmode(FILE* f, bool binary) {
    TextFile* t = text_file_of(f);
    if (!t || std::fflush(f) != 0) return -1;
    t->binary = binary;
    return 0;
}

bool file_exists(const char* path) {
    struct stat st;
    return ::lstat(path, &st) == 0;
}

std::string truename(const char* path) {
    std::string p = path;
    std::size_t slash = p.find_last_of('/');
    std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : p.substr(0, slash));
    std::string name = slash == std::string::npos ? p : p.substr(slash + 1);
    if (char* real = ::realpath(folder.c_str(), nullptr)) {
        std::string full = real;
        std::free(real);
        return full == "/" ? "/" + name : full + "/" + name;
    }
    if (!p.empty() && p[0] == '/') return p;
    char cwd[4096];
    return ::getcwd(cwd, sizeof cwd) ? std::string(cwd) + "/" + p : p;
}

FILE* freplace_open(const char* path, const char* mode) {
    bool binary = false;
    std::string host_mode = host_mode_of(mode, &binary);
    if (host_mode[0] != 'w') {
        errno = EINVAL;
        return nullptr;
    }
    // A link is followed: what it points at is replaced, and the link stays.
    std::string target = path;
    struct stat st;
    bool existed = ::lstat(path, &st) == 0;
    if (existed && S_ISLNK(st.st_mode)) {
        char* real = ::realpath(path, nullptr);
        if (!real) return nullptr;
        target = real;
        std::free(real);
        existed = ::stat(target.c_str(), &st) == 0;
    }
    // A read-only file or folder stays as it is, for every user: DOS's
    // read-only attribute holds for everyone.
    if (existed && (!S_ISREG(st.st_mode) || no_write_bits(st.st_mode) || ::access(target.c_str(), W_OK) != 0)) {
        errno = EACCES;
        return nullptr;
    }
    const std::string folder = folder_of(target);
    struct stat fst;
    if (::stat(folder.c_str(), &fst) != 0) return nullptr;
    if (no_write_bits(fst.st_mode)) {
        errno = EACCES;
        return nullptr;
    }
    static unsigned serial = 0;
    for (int tries = 0; tries < 100; ++tries) {
        std::string temp = target + ".new" + std::to_string(::getpid()) + "-" + std::to_string(serial++);
        int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return nullptr;
        }
        // The new file keeps the permissions of the one it replaces.
        if (existed) ::fchmod(fd, st.st_mode & 07777);
        FILE* f = stream_over(fd, host_mode, binary);
        if (!f) {
            ::unlink(temp.c_str());
            return nullptr;
        }
        replacements().push_back({f, target, temp});
        return f;
    }
    errno = EEXIST;
    return nullptr;
}

namespace {

// The disk has the bytes of fd. In a web page the page stores the folder
// after the program's step (an fsync there would wait for the browser in the
// middle of the program's run).
bool sync_fd(int fd) {
#ifdef __EMSCRIPTEN__
    return fd >= 0;
#else
    return fd >= 0 && ::fsync(fd) == 0;
#endif
}

// The bytes reach the disk before the name is changed, so that after a crash
// or a power cut the file is either the old one or the whole new one.
bool finish(FILE* f) {
    if (std::fflush(f) != 0 || std::ferror(f)) return false;
    int fd = -1;
    if (TextFile* t = text_file_of(f)) {
        if (std::fflush(t->disk) != 0) return false;
        fd = ::fileno(t->disk);
    } else {
        fd = ::fileno(f);
    }
    return sync_fd(fd);
}

bool take_replacement(FILE* f, Replacement* out) {
    std::vector<Replacement>& r = replacements();
    for (std::size_t i = 0; i < r.size(); ++i)
        if (r[i].stream == f) {
            *out = r[i];
            r.erase(r.begin() + long(i));
            return true;
        }
    return false;
}

}  // namespace

int freplace_close(FILE* f) {
    Replacement r;
    if (!take_replacement(f, &r)) return -1;
    bool ok = finish(f);
    if (std::fclose(f) != 0) ok = false;
    // The file it replaces may have become read-only meanwhile.
    struct stat st;
    if (ok && ::stat(r.target.c_str(), &st) == 0 && (!S_ISREG(st.st_mode) || no_write_bits(st.st_mode))) ok = false;
    if (ok && ::rename(r.temp.c_str(), r.target.c_str()) != 0) ok = false;
    if (!ok) {
        ::unlink(r.temp.c_str());
        return -1;
    }
    int dir = ::open(folder_of(r.target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        sync_fd(dir);
        ::close(dir);
    }
    return 0;
}

void freplace_abort(FILE* f) {
    Replacement r;
    if (!take_replacement(f, &r)) return;
    std::fclose(f);
    ::unlink(r.temp.c_str());
}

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

char* program_path = nullptr;  // kept for the program's whole life

}  // namespace

void give_program_its_path(int argc, char** argv) {
    if (argc < 1 || !argv || !argv[0] || !*argv[0] || std::strchr(argv[0], '/')) return;
    std::string found = found_on_path(argv[0]);
    if (found.empty()) return;
    program_path = ::strdup(found.c_str());
    if (program_path) argv[0] = program_path;
}
#endif

}  // namespace dos
