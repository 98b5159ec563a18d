// MOJI, dictionary half: the taught characters, nearest-neighbour matching
// and the data file "chrdata.tal".
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "moji.h"
#include "mojidetail.h"
#include "plio.h"
#include "table.h"

CharData* CHR[CHR_MAX];
int CharCount = 0;
int LoadCount = 0;
std::string DataFile = "chrdata.tal";

namespace {

constexpr const char DATA_NAME[] = "chrdata.tal";
// A line of the data file is read into a buffer of this size, NUL included.
constexpr int LINE_SIZE = 256;

int CHR_COLOR = 15;

// Slots keep their entry once allocated, so a slot refilled never leaks.
CharData* Slot(int n) {
    if (!CHR[n]) CHR[n] = new (std::nothrow) CharData;
    return CHR[n];
}

void FreeSlot(int n) {
    delete CHR[n];
    CHR[n] = nullptr;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// One line without its end; what does not fit in the buffer is read and
// dropped, so the rest of a long line never passes for a line of its own.
// -1 when no line is left.
int ReadLine(FILE* fp, char* buf) {
    int c = std::fgetc(fp);
    if (c == EOF) return -1;
    int n = 0;
    for (; c != EOF && c != '\n'; c = std::fgetc(fp))
        if (n < LINE_SIZE - 1) buf[n++] = char(c);
    return n;
}

// The 26 values of a line: every byte that is no digit separates. A minus
// sign right before a value is its sign, as fOut writes it; a value beyond
// 16 bits saturates. False when the line holds fewer than 26 values.
bool ReadValues(const char* p, const char* end, int16_t* v) {
    const char* first = p;
    for (int i = 0; i < CHR_FEATURE_SIZE; ++i) {
        while (p < end && !IsDigit(*p)) ++p;
        if (p == end) return false;
        const bool negative = p > first && p[-1] == '-';
        long value = 0;
        for (; p < end && IsDigit(*p); ++p) value = std::min(value * 10 + (*p - '0'), 100000L);
        v[i] = int16_t(std::clamp(negative ? -value : value, long(INT16_MIN), long(INT16_MAX)));
    }
    return true;
}

}  // namespace

void CharData::setData(char ch, const int16_t* feature) {
    Ch = static_cast<signed char>(ch);
    std::copy(feature, feature + CHR_FEATURE_SIZE, Feature);
    TableChanged();
}

int32_t CharData::comp(const int16_t* data) const {
    int32_t d = 0;
    for (int i = 0; i < CHR_FEATURE_SIZE; ++i) d += std::abs(int32_t(Feature[i]) - data[i]);
    return d;
}

int CharData::fOut(FILE* fp) const {
    if (std::fprintf(fp, "%c\t", Ch) < 0) return 1;
    for (int i = 0; i < CHR_FEATURE_SIZE - 1; ++i)
        if (std::fprintf(fp, "%d,", Feature[i]) < 0) return 1;
    return std::fprintf(fp, "%d\n", Feature[CHR_FEATURE_SIZE - 1]) < 0 ? 1 : 0;
}

int CharData::fIn(FILE* fp) {
    char line[LINE_SIZE];
    const int n = ReadLine(fp, line);
    if (n < 0) return 1;
    // A NUL would end the text the line reader builds from the table.
    if (n == 0 || line[0] == 0) return 2;
    CHR_FEATURE v;
    if (!ReadValues(line + 1, line + n, v)) return 2;
    setData(line[0], v);
    return 0;
}

int GetCHR_COLOR() { return CHR_COLOR; }

void SetCHR_COLOR(int c) { CHR_COLOR = c; }

void SetCHRDataDir(const char* dir) {
    DataFile = dir;
    if (!DataFile.empty() && DataFile.back() != '/' && DataFile.back() != '\\') {
        // A DOS-form directory keeps the DOS separator.
        const bool dos = DataFile.find('\\') != std::string::npos && DataFile.find('/') == std::string::npos;
        DataFile += dos ? '\\' : '/';
    }
    DataFile += DATA_NAME;
}

int LoadCHR() {
    FILE* fp = PLIO_fopen(DataFile.c_str(), "r");
    if (!fp) return 1;
    int n = 0, result = 0;
    while (n < CHR_MAX) {
        CharData* e = Slot(n);
        if (!e) {
            result = 2;
            break;
        }
        const int r = e->fIn(fp);
        if (r == 1) {
            FreeSlot(n);
            break;
        }
        if (r == 0) ++n;
    }
    // A read that failed is a file that could not be read, not an empty one
    // (a directory in its place opens here, where DOS would refuse it).
    if (std::ferror(fp)) result = 1;
    // What was read is in the file, even after a shortage: a later save
    // appends only what is taught from here on.
    CharCount = LoadCount = n;
    std::fclose(fp);
    return result;
}

int SaveCHR() {
    int from = 0;
    if (FILE* fp = PLIO_fopen(DataFile.c_str(), "r")) {
        std::fclose(fp);
        from = LoadCount;
    }
    if (from >= CharCount) return 0;
    // Appending creates a missing file just as writing would, and never
    // empties one that exists but could not be read.
    FILE* fp = PLIO_fopen(DataFile.c_str(), "a");
    if (!fp) return 1;
    int result = 0;
    for (int i = from; i < CharCount && result == 0; ++i) result = CHR[i]->fOut(fp);
    // Buffered lines reach the disk only here; a failure here is a failed save.
    if (std::fclose(fp) != 0) result = 1;
    return result;
}

int matching(const int16_t* data) {
    const int index = TableNearest(data);
    return index < 0 ? -1 : CHR[index]->Char();
}

int CharRegister(char ch, const int16_t* data) {
    if (CharCount >= CHR_MAX) return 2;
    CharData* e = Slot(CharCount);
    if (!e) return 2;
    e->setData(ch, data);
    ++CharCount;
    return 0;
}

void MOJI_Reset() {
    for (int i = 0; i < CHR_MAX; ++i) FreeSlot(i);
    CharCount = 0;
    LoadCount = 0;
    DataFile = DATA_NAME;
    CHR_COLOR = 15;
}
