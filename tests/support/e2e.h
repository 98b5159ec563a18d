// Helpers for end-to-end tests: run a real program with an input script and
// read back what a person would see (its output, its exit status, its PNG
// snapshots, its files).
#pragma once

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


// A fresh empty directory under the system's temporary folder.
std::string fresh_dir(const std::string& tag);
void write_file(const std::string& path, const std::string& text);
std::string read_file(const std::string& path);
bool exists(const std::string& path);

}  // namespace e2e
