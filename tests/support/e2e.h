// Helpers for end-to-end tests: run a real program with an input script and
// read back what a person would see (its output, its exit status, its PNG
// snapshots, its files).
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace e2e {

struct Result {
    int status = -1;  // exit status; 128 + signal when killed
    std::string out;
    std::string err;
};

// Runs `program` (argv[0] as given) in `dir` with `env` added to the current
// environment ("NAME=value" each). Standard input is /dev/null.
Result run(const std::string& program, const std::string& dir, const std::vector<std::string>& env);
// The same with standard output a terminal (a pseudo-terminal whose bytes
// come back in `out`); standard error still goes to a file.
Result run_tty(const std::string& program, const std::string& dir, const std::vector<std::string>& env);


// A run with what `run` cannot set: arguments, argv[0], a file size limit, a
// signal sent once a file has appeared; and one that may be left going while
// the test does something else (start, then finish).
struct Launch {
    std::string program;            // the file run
    std::vector<std::string> args;  // after argv[0]
    std::string argv0;              // empty: the program's path; a bare name is found through PATH
    std::string dir;                // the current folder; standard output and error go to
    std::string tag;                // DIR/TAG.out and DIR/TAG.err
    std::vector<std::string> env;
    long fsize = -1;                // RLIMIT_FSIZE, -1: none
    int signal = 0;                 // run: sent once `signal_after` exists
    std::string signal_after;

    std::string out_file() const { return dir + "/" + tag + ".out"; }
    std::string err_file() const { return dir + "/" + tag + ".err"; }
    pid_t start() const;
    // Waits for the run started as `pid` to end; its status and output.
    Result finish(pid_t pid) const;
    // Start and finish, the signal sent between them; the output files removed.
    Result run() const;
};

// A fresh empty directory under the system's temporary folder.
std::string fresh_dir(const std::string& tag);
void write_file(const std::string& path, const std::string& text);
std::string read_file(const std::string& path);
bool exists(const std::string& path);

// The closing line of a run that taught characters and saved them in the
// data file in `dir`: the file by its full path.
std::string kept_line(const std::string& dir);

}  // namespace e2e
