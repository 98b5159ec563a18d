// MOJI: the recognition engine. Feature vectors read back from the screen,
// the dictionary of taught characters with nearest-neighbour matching, and
// the data file that keeps the dictionary between runs.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// One drawn character: stroke crossings of 20 probe segments, the box's
// shape, height and place, and the ink spread along three rows.
constexpr int CHR_FEATURE_SIZE = 26;
using CHR_FEATURE = int16_t[CHR_FEATURE_SIZE];

// The table holds at most this many taught characters.
constexpr int CHR_MAX = 1024;

class CharData {
public:
    CharData() = default;
    void setData(char ch, const int16_t* feature);
    // City-block distance. Summed in 32 bits: 26 differences of 16-bit values
    // overflow 16 bits, and a wrapped sum would let a far entry win.
    int32_t comp(const int16_t* data) const;
    // 0 written, 1 a write failed.
    int fOut(FILE* fp) const;
    // 0 an entry read, 1 no line left, 2 a line that holds no entry (cut,
    // blank, or a NUL as its character); the entry is left alone unless 0.
    int fIn(FILE* fp);
    int Char() const { return Ch; }
    const int16_t* features() const { return Feature; }

private:
    signed char Ch = -1;
    CHR_FEATURE Feature = {};
};

extern CharData* CHR[CHR_MAX];
extern int CharCount;  // entries 0..CharCount-1 are in use
extern int LoadCount;  // entries LoadCount.. were taught in this run
// The data file's path; it grows with the directory it is given.
extern std::string DataFile;

int GetCHR_COLOR();
void SetCHR_COLOR(int c);

void SetCHRDataDir(const char* dir);
// 0 loaded, 1 file not opened or not readable, 2 out of memory (entries read
// so far stay).
int LoadCHR();
// 0 done (or nothing to write), 1 the file could not be created, opened or
// written.
// The lines reach the disk whole or not at all: a failure leaves the file as
// it was.
int SaveCHR();
// What the run's SaveCHR returned (0 while it has not run).
int SaveCHRResult();
// What it did: the lines it wrote; the entries taught that the table had no
// room for in the file as the save found it under the lock (another program
// may have saved meanwhile), which were not written; the entries the file held
// before its lines; on a failure, why (an errno: ETIMEDOUT for a lock held
// too long); and a folder it could not sync after its file was in place.
struct SaveReport {
    int result = 0;
    int kept = 0;
    int left_out = 0;
    int before = 0;
    int error = 0;
    bool lock_failed = false;  // the error is the lock's
    std::string unsynced;
};
const SaveReport& SaveCHRReport();
// The data file read as LoadCHR reads it (the same lines, the same rules),
// for a reader that must also know where each line lies on disk: LoadCHR
// stops after CHR_MAX entries, a caller of ReadCHRFile decides for itself.
struct CHRLine {
    long begin = 0, end = 0;  // the line's bytes on disk, its line end included
    bool entry = false;       // false: a line LoadCHR skips (blank, cut short)
    CharData data;            // the entry, when it is one
};
struct CHRLines {
    virtual ~CHRLines() = default;
    // Each line in the order read; false stops the reading.
    virtual bool line(const CHRLine& l) = 0;
    // Where the reading stopped on disk, and whether that was the reader's
    // bound (the file may go on past it) rather than its end or its mark.
    virtual void end(long at, bool bound) = 0;
};
// 0 read, 1 the file cannot be opened or read (LoadCHR's 1).
int ReadCHRFile(const char* path, CHRLines& lines);
// The character of the nearest entry, or -1 on an empty table.
int matching(const int16_t* data);
// 0 added, 2 table full or out of memory.
int CharRegister(char ch, const int16_t* data);

// The feature vector of the drawing in the area (sx, sy)-(ex, ey).
void GetFeature(int sx, int sy, int ex, int ey, int16_t* data);
// The 26 features of the box (sx, sy)-(ex, ey) inside an area whose top and
// bottom rows are TopY and BottomY.
void MakeData(int sx, int sy, int ex, int ey, int TopY, int BottomY, int16_t* data);

// A line of characters as the line reader cuts it, in order from the left:
// each character's feature vector (taken over its window and the line's full
// height), and each wide gap. The line's probe columns are all looked at
// before the first call.
struct LineCut {
    virtual ~LineCut() = default;
    virtual void character(const int16_t* data) = 0;
    virtual void space() = 0;
};
void CutLine(int sx, int sy, int ex, int ey, LineCut& cut);

// The text a caller's buffer for ImageToStr holds, NUL included.
constexpr int IMAGE_STR_SIZE = 256;
// Reads the line of characters in the area into str (IMAGE_STR_SIZE bytes):
// recognised characters, spaces for wide gaps, a NUL at the end.
void ImageToStr(int sx, int sy, int ex, int ey, char* str);

// One entry of the table and its distance from a vector.
struct NearEntry {
    int index;  // into CHR
    int ch;     // the entry's character
    int32_t distance;
};
// The k entries nearest to data, nearest first; entries at the same distance
// in the order they were taught, so the first is the one matching picks.
// Returns how many were written (fewer than k on a small table).
int NearestEntries(const int16_t* data, int k, NearEntry* out);
