/*
 * Starts programs in forked children and turns their exit status, standard output and standard
 * error into a Result. The child sets its folder, environment and descriptors between fork and
 * exec, so the test process keeps its own. The one-call runs capture through temporary files or a
 * pseudo-terminal, while a Launch writes named files that are read back once the child has been
 * waited for. The small file helpers prepare and inspect the folders such runs use.
 */
#include "e2e.h"

#include <fcntl.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace e2e {

// Reads from the descriptor's current offset, so a file just written must be rewound first; a read
// error ends the text just as end of file does.
static std::string slurp_fd(int fd)
{
    std::string s;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) > 0) s.append(buf, static_cast<size_t>(n));
    return s;
}

Result run(const std::string& program, const std::string& dir, const std::vector<std::string>& env)
{
    // Output goes to files, not pipes, so a chatty program never blocks on a full pipe.
    char outname[] = "/tmp/talm-e2e-outXXXXXX";
    char errname[] = "/tmp/talm-e2e-errXXXXXX";
    const int outfd = mkstemp(outname);
    const int errfd = mkstemp(errname);
    Result r;
    const pid_t pid = fork();
    if (pid == 0) {
        // Status 126 means the folder could not be entered, 127 that exec failed. _exit skips the
        // atexit handlers and stdio buffers inherited from the test process.
        if (!dir.empty() && chdir(dir.c_str()) != 0) _exit(126);
        // putenv keeps the pointer itself, which is good until exec because the child has its own
        // copy of env; a name already set is replaced.
        for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
        const int in = open("/dev/null", O_RDONLY);
        dup2(in, 0);
        dup2(outfd, 1);
        dup2(errfd, 2);
        char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
        execve(program.c_str(), argv, environ);
        _exit(127);
    }
    int st = 0;
    waitpid(pid, &st, 0);
    // An exit with 2 gives 2; death by SIGKILL (9) gives 137.
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    // The child's descriptors share their offset with these, so it stands after the last byte
    // written.
    lseek(outfd, 0, SEEK_SET);
    lseek(errfd, 0, SEEK_SET);
    r.out = slurp_fd(outfd);
    r.err = slurp_fd(errfd);
    close(outfd);
    close(errfd);
    unlink(outname);
    unlink(errname);
    return r;
}

Result run_tty(const std::string& program, const std::string& dir, const std::vector<std::string>& env)
{
    char errname[] = "/tmp/talm-e2e-errXXXXXX";
    const int errfd = mkstemp(errname);
    int master = -1, slave = -1;
    Result r;
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return r;
    const pid_t pid = fork();
    if (pid == 0) {
        close(master);
        if (!dir.empty() && chdir(dir.c_str()) != 0) _exit(126);
        for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
        const int in = open("/dev/null", O_RDONLY);
        dup2(in, 0);
        dup2(slave, 1);
        dup2(errfd, 2);
        close(slave);
        char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
        execve(program.c_str(), argv, environ);
        _exit(127);
    }
    // While the parent held this end open, the read loop below would never see the last writer go.
    close(slave);
    // Read until the last writer is gone (EIO on Linux), so that the
    // program never blocks on a full terminal.
    char buf[4096];
    ssize_t n;
    while ((n = ::read(master, buf, sizeof buf)) > 0) r.out.append(buf, static_cast<size_t>(n));
    close(master);
    int st = 0;
    // Waiting comes after draining: a program blocked on a full terminal would never exit.
    waitpid(pid, &st, 0);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    lseek(errfd, 0, SEEK_SET);
    r.err = slurp_fd(errfd);
    close(errfd);
    unlink(errname);
    return r;
}

// Only the parent returns from here. The output paths are opened after the chdir, so dir should be
// absolute, as fresh_dir gives it.
pid_t Launch::start() const
{
    const std::string out = out_file(), err = err_file();
    const pid_t pid = fork();
    if (pid != 0) return pid;
    if (chdir(dir.c_str()) != 0) _exit(126);
    for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
    // The limit survives exec and covers the redirected output files too; 0 is a real limit,
    // letting no file grow.
    if (fsize >= 0) {
        rlimit lim = {rlim_t(fsize), rlim_t(fsize)};
        setrlimit(RLIMIT_FSIZE, &lim);
    }
    dup2(open("/dev/null", O_RDONLY), 0);
    dup2(open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 1);
    dup2(open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 2);
    std::string name = argv0.empty() ? program : argv0;
    std::vector<std::string> words = args;
    // These pointers lead into name and words, which must stay unchanged until exec.
    std::vector<char*> argv = {name.data()};
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    if (name.find('/') == std::string::npos)
        execvp(name.c_str(), argv.data());  // found through PATH, as a shell finds it
    else
        execv(program.c_str(), argv.data());
    _exit(127);
}

Result Launch::finish(pid_t pid) const
{
    int st = 0;
    waitpid(pid, &st, 0);
    Result r;
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    r.out = read_file(out_file());
    r.err = read_file(err_file());
    return r;
}

Result Launch::run() const
{
    const pid_t pid = start();
    // Polls for up to 30 s (3000 times 10 ms), then sends the signal even if the file never
    // appeared. A child that has already ended stays unreaped until finish, so its pid cannot have
    // passed to another process.
    if (signal) {
        for (int i = 0; i < 3000 && !exists(signal_after); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        kill(pid, signal);
    }
    Result r = finish(pid);
    unlink(out_file().c_str());
    unlink(err_file().c_str());
    return r;
}

// mkdtemp fills in the X's in place, hence the writable, terminated copy; failure gives an empty
// string.
std::string fresh_dir(const std::string& tag)
{
    std::string templ = "/tmp/talm-" + tag + "-XXXXXX";
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back('\0');
    const char* d = mkdtemp(buf.data());
    return d ? std::string(d) : std::string();
}

void write_file(const std::string& path, const std::string& text)
{
    // The temporary stream closes at the end of this statement, so a program started next sees the
    // whole text.
    std::ofstream(path, std::ios::binary) << text;
}

// A file that cannot be opened reads as empty; exists tells the two apart.
std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// stat follows links, so a dangling link counts as absent.
bool exists(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

std::string kept_line(const std::string& dir)
{
    char* real = ::realpath(dir.c_str(), nullptr);
    const std::string full = real ? real : dir;
    std::free(real);
    return "Taught characters are kept in " + full + "/chrdata.tal.\n";
}

}  // namespace e2e
