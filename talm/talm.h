// talm: the companion command beside the boards. It shows what was taught,
// takes back bad samples, reads handwriting from images, checks how well the
// taught entries read one another and teaches from images and other data
// files, all through the recognition engine the boards use.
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
    bool json = false;
    std::vector<std::string> words;
};

// One line of the data file as the engine reads it, and where it lies on disk.
struct Line {
    long begin = 0, end = 0;  // its bytes, its line end included
    long number = 0;          // the engine's count of lines, from 1
    bool entry = false;       // the engine takes it as an entry
    CharData data;            // that entry
    bool canonical = false;   // the line is as the engine writes that entry
};

struct DataFile {
    std::string path;
    long size = 0;
    std::vector<Line> lines;   // every line the engine reads up to its last entry loaded
    std::vector<int> entries;  // index into lines of entry 1, 2, ... (the entries the boards load)
    long unloaded = 0;         // lines after the last entry loaded, which the boards never load
    long end = 0;              // where the engine's reading stopped on disk
    bool bound = false;        // it stopped at its bound, and the file goes on
};

// Reads the data file with the engine's own reader and rules (regular files
// only, its line ends, byte-order mark, end-of-file mark, line length, table
// size and read bound), as the boards load it. False with a one-line reason
// in *error when it cannot be read.
bool ReadDataFile(const std::string& path, DataFile* out, std::string* error);
// Loads the file into the engine's table as the boards do; false with a reason.
bool LoadTable(const std::string& path, std::string* error);
// Opens a file the command reads (regular files only; a fifo or a device in
// its place is refused at once, as the boards refuse them).
FILE* OpenInput(const std::string& path);
// Why OpenInput failed: "PATH: cannot open the WHAT (reason)", or for what is
// there but no regular file, "PATH: cannot read the WHAT (not a regular file)".
std::string OpenError(const std::string& path, const char* what);
// The same, or an empty table when the file is not there yet.
bool LoadTableOrNone(const std::string& path, std::string* error);
// Saves what was taught since the load as the boards do; false with a reason.
// What the file had no room for is in SaveCHRReport().left_out.
bool SaveTable(const std::string& path, std::string* error);
// Why the data file's lock could not be had (errno err), naming the lock file.
std::string LockError(const std::string& path, int err);

// The data file when --data is not given: chrdata.tal in the current folder
// when there is one there; else, for a talm installed where the user cannot
// write, the file the installed boards keep in the user's data folder (the
// folder made if missing); else chrdata.tal in the current folder. False,
// with the reason in *error, for an installed talm whose user's data folder
// cannot be made: the boards could not save there either.
bool DefaultData(std::string* data, std::string* error);

int List(const Args& a);
int Remove(const Args& a);
int Read(const Args& a);
int Check(const Args& a);
int Teach(const Args& a);
int Add(const Args& a);

void Complain(const std::string& message);  // "talm: message" on standard error
// The warning for a data file written whose folder could not be synced.
void ComplainUnsynced(const std::string& folder, const std::string& path);
// The characters "Ok" can teach, the registration grid's: ! to ~.
inline bool InGrid(int c) { return c >= 0x21 && c <= 0x7E; }

}  // namespace talm
