// talm check: how well the taught entries read one another. Each entry is
// read against all the others exactly as `matching` reads a drawing, as if
// that entry had never been taught.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace talm {

// One entry read against the rest of the table. Entry numbers count from 1,
// as talm list shows them; 0 where there is no such entry.
struct Reading {
    int entry = 0;
    int ch = 0;             // its character
    int read = 0;           // the character the rest reads it as (0: nothing else taught)
    int nearest = 0;        // the nearest entry of another character
    int distance = 0;
    int own = 0;            // the nearest other entry of its own character
    int own_distance = 0;
};

struct Tally {
    int entries = 0, correct = 0;
};

struct Confusion {
    int taught, read, count;
};

// Two entries with the same vector: a conflict when their characters differ
// (the later one is never read), a copy when they agree.
struct Conflict {
    int first, second;
    int first_ch, second_ch;
};

struct CheckReport {
    int entries = 0;
    int estimable = 0;   // entries whose character has another entry
    int correct = 0;     // of those, read as their own character
    int single = 0;      // characters with one entry
    std::map<int, Tally> characters;  // by character code
    std::vector<Confusion> confusions;  // most frequent first
    std::vector<Reading> suspects;      // most likely first
    std::vector<Conflict> conflicts;    // in entry order
    std::vector<std::string> advice;    // at most five lines
};

// Reads the engine's table (CHR, CharCount) entry by entry.
CheckReport CheckTable();

std::string CheckText(const CheckReport& r);
std::string CheckJson(const CheckReport& r);

}  // namespace talm
