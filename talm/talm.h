// talm: the companion command beside the boards. It shows what was taught,
// takes back bad samples and reads handwriting from images, all through the
// recognition engine the boards use.
#pragma once

#include <string>
#include <vector>

#include "moji/moji.h"

namespace talm {

// Exit statuses: 1 bad input (a file that cannot be read or written, a
// number out of range), 2 bad use (unknown option or command).
constexpr int BAD_INPUT = 1;
constexpr int BAD_USE = 2;

// The options every command may take, and its remaining words.
struct Args {
    std::string data;  // --data, else DefaultData()
    int candidates = 0;
    std::vector<std::string> words;
};

// One line of the data file as it lies on disk, and what the engine makes of it.
struct Line {
    std::string bytes;     // the whole line, its CR LF (or LF) included
    bool read = false;     // the engine's reader reached it
    bool entry = false;    // and took it as an entry
    CharData data;         // that entry
    bool canonical = false;  // the line is exactly as the engine writes that entry
    bool loaded = false;     // among the entries the engine loads (the first CHR_MAX)
};

struct DataFile {
    std::string path;
    std::vector<Line> lines;
    std::vector<int> entries;  // index into lines of entry 1, 2, ...
};

// Reads the data file line by line with the engine's own line reader. False
// with a one-line reason in *error when it cannot be read.
bool ReadDataFile(const std::string& path, DataFile* out, std::string* error);
// Loads the file into the engine's table as the boards do; false with a reason.
bool LoadTable(const std::string& path, std::string* error);

// The data file when --data is not given: chrdata.tal in the current folder
// when there is one there; else, for a talm installed where the user cannot
// write, the file the installed boards keep in the user's data folder; else
// chrdata.tal in the current folder.
std::string DefaultData();

int List(const Args& a);
int Remove(const Args& a);
int Read(const Args& a);

void Complain(const std::string& message);  // "talm: message" on standard error

}  // namespace talm
