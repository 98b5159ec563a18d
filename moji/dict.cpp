// MOJI, dictionary half: the taught characters, nearest-neighbour matching
// and the data file "chrdata.tal".
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "moji.h"
#include "mojidetail.h"
#include "machine/dos/dos.h"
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

// Reading the data file stops after this many bytes, so that a huge file of
// junk never delays the start: 64 times a full table of 1024 lines of 255
// bytes. The lines beyond it stay in the file, unread, as lines beyond the
// 1024th do.
constexpr long READ_BOUND = 64L * CHR_MAX * LINE_SIZE;

// The reader's place in the file: bytes left before the bound, and bytes
// read ahead and given back (with where each lay on disk, when that is kept).
struct Reader {
    long left = READ_BOUND;
    int back[3] = {};
    long back_at[3] = {};
    int nback = 0;
    bool where = false;  // the places on disk are kept (ReadCHRFile)
} reading;

int ReadByte(FILE* fp) {
    if (reading.nback > 0) return reading.back[--reading.nback];
    if (reading.left <= 0) return EOF;
    --reading.left;
    return std::getc(fp);
}

// Where on disk the next byte the reader hands out lies.
long Place(FILE* fp) {
    if (!reading.where) return 0;
    return reading.nback > 0 ? reading.back_at[reading.nback - 1] : dos::disk_offset(fp);
}

// A byte that may be given back, with its place.
int ReadByteAt(FILE* fp, long* at) {
    *at = Place(fp);
    return ReadByte(fp);
}

void Unread(int c, long at) {
    if (c == EOF || reading.nback >= 3) return;
    reading.back_at[reading.nback] = at;
    reading.back[reading.nback++] = c;
}

// A fresh read of a file: the bound starts again, and a UTF-8 byte-order mark
// at its start (an editor's) is passed over.
void StartReading(FILE* fp, bool where) {
    reading = Reader{};
    reading.where = where;
    int b[3];
    long at[3];
    int n = 0;
    while (n < 3 && (b[n] = ReadByteAt(fp, &at[n])) != EOF) ++n;
    if (n == 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) return;
    while (n > 0) {
        --n;
        Unread(b[n], at[n]);
    }
}

// One line without its end; what does not fit in the buffer is read and
// dropped, so the rest of a long line never passes for a line of its own. A
// line ends in LF (CR LF reads as LF) or in a CR alone, as some editors
// write it. -1 when no line is left.
int ReadLine(FILE* fp, char* buf) {
    int c = ReadByte(fp);
    if (c == EOF) return -1;
    int n = 0;
    for (; c != EOF && c != '\n' && c != '\r'; c = ReadByte(fp))
        if (n < LINE_SIZE - 1) buf[n++] = char(c);
    if (c == '\r') {
        long at = 0;
        const int next = ReadByteAt(fp, &at);
        if (next != '\n') Unread(next, at);
    }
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

int ReadCHRFile(const char* path, CHRLines& lines) {
    dos::cut_save_put_back(path);
    FILE* fp = PLIO_fopen(path, "r");
    if (!fp) return 1;
    // Without a buffer of its own the stream's place on disk is the reader's.
    std::setvbuf(fp, nullptr, _IONBF, 0);
    StartReading(fp, true);
    CHRLine l;
    for (bool more = true; more;) {
        l.begin = Place(fp);
        const int r = l.data.fIn(fp);
        if (r == 1) break;
        l.end = Place(fp);
        l.entry = r == 0;
        more = lines.line(l);
    }
    const bool failed = std::ferror(fp);
    lines.end(Place(fp), reading.left <= 0 && reading.nback == 0);
    std::fclose(fp);
    return failed ? 1 : 0;
}

int LoadCHR() {
    // A save cut short in the middle of writing through to the file leaves
    // the old bytes beside it: they are put back before anything is read.
    dos::cut_save_put_back(DataFile.c_str());
    FILE* fp = PLIO_fopen(DataFile.c_str(), "r");
    if (!fp) return 1;
    StartReading(fp, false);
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

namespace {

// What the run's save did: its result, the lines it wrote, the entries the
// table had no room for in the file as the save found it, the entries the
// file held before its lines, why it failed (an errno) and a folder it could
// not sync.
SaveReport Report;
int SaveLocked();

int Saved(int result) {
    Report.result = result;
    return result;
}

constexpr int CTRL_Z = 0x1A;

// The old file's bytes up to its end-of-file mark (or its end), as they are,
// then a line end where its last line has none, so that the lines added after
// them are lines of their own. *mark is where the mark lies, or -1.
bool CopyHead(FILE* old, FILE* out, long* mark) {
    char buf[1 << 16];
    long at = 0;
    int last = EOF;
    *mark = -1;
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, old)) > 0; at += long(n)) {
        const void* z = std::memchr(buf, CTRL_Z, n);
        const std::size_t keep = z ? std::size_t(static_cast<const char*>(z) - buf) : n;
        if (keep > 0) {
            if (std::fwrite(buf, 1, keep, out) != keep) return false;
            last = static_cast<unsigned char>(buf[keep - 1]);
        }
        if (z) {
            *mark = at + long(keep);
            break;
        }
    }
    if (std::ferror(old)) return false;
    const char* end = last == EOF || last == '\n' ? "" : last == '\r' ? "\n" : "\r\n";
    return std::fputs(end, out) >= 0;
}

// The mark and whatever follows it, as they were.
bool CopyTail(FILE* old, FILE* out, long mark) {
    if (std::fseek(old, mark, SEEK_SET) != 0) return false;
    char buf[1 << 16];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, old)) > 0;)
        if (std::fwrite(buf, 1, n, out) != n) return false;
    return !std::ferror(old);
}

// The entries a load of the file would read, and whether lines added at its
// end would be read at all (a reading stopped at its bound never reaches them).
struct Count : CHRLines {
    int entries = 0;
    bool bound = false;
    bool line(const CHRLine& l) override {
        entries += l.entry;
        return entries <= CHR_MAX;
    }
    void end(long, bool b) override { bound = b; }
};

// A save that lost its lock to another writer (the lock file removed or
// replaced: SaveLocked's LOCK_LOST) starts over under the lock there now, a
// few times at most.
constexpr int LOCK_TRIES = 4;
constexpr int LOCK_LOST = 2;

}  // namespace

// The file is never changed in place: a new one is written beside it (the old
// bytes as they are, the new lines in front of an end-of-file mark so that the
// next load still reads them) and takes its place only once it is whole on
// the disk. A failure anywhere leaves the old file as it was.
//
// Another program may save to the same file at the same time (the other
// machine, a second window, talm): the file is read only under the lock that
// every writer takes, so what another saved a moment before is in the bytes
// copied, and nothing anyone saved is lost; and the room left in the table is
// judged against the file as it is then, so no line is added past the entries
// a load reads.
int SaveCHR() {
    const char* path = DataFile.c_str();
    Report = SaveReport{};
    // Nothing taught: a file there is left as it is (and so is one the host
    // cannot look at, which is never taken for a missing one).
    if (LoadCount >= CharCount && dos::file_exists(path) != 0) return Saved(0);
    if (CharCount == 0) return Saved(0);
    for (int tries = 1;; ++tries) {
        const int lock = dos::lock_replace(path);
        if (lock < 0) {
            Report.error = errno;
            Report.lock_failed = true;
            return Saved(1);
        }
        Report.left_out = Report.kept = Report.before = 0;
        const int result = SaveLocked();
        if (result != 0 && Report.error == 0) Report.error = errno;
        dos::unlock_replace(lock);
        if (result != LOCK_LOST) return Saved(result);
        if (tries == LOCK_TRIES) return Saved(1);
        Report.error = 0;
    }
}

namespace {

// The save itself, with the lock held: 0, 1 for a failure, or LOCK_LOST.
int SaveLocked() {
    // A file the host cannot look at is not taken for a missing one, which
    // the lines of this run alone would replace.
    const int there = dos::file_exists(DataFile.c_str());
    if (there < 0) return 1;
    const bool exists = there == 1;
    const int from = exists ? LoadCount : 0;
    if (from >= CharCount) return 0;
    // What fits in the table as the file is now: another program may have
    // saved since this one loaded.
    Count count;
    if (exists && ReadCHRFile(DataFile.c_str(), count) != 0) return 1;
    const int room = count.bound ? 0 : std::max(0, CHR_MAX - count.entries);
    const int to = std::min(CharCount, from + room);
    Report.before = count.entries;
    Report.left_out = CharCount - to;
    if (from >= to) return 0;
    // A file that is there but cannot be read is kept, not replaced by the
    // lines of this run alone.
    FILE* old = nullptr;
    if (exists && !(old = PLIO_fopen(DataFile.c_str(), "rb"))) return 1;
    FILE* out = dos::freplace_open(DataFile.c_str(), "w");
    if (!out) {
        Report.error = errno;
        if (old) std::fclose(old);
        return 1;
    }
    long mark = -1;
    bool ok = true;
    if (old) ok = dos::setmode(out, true) == 0 && CopyHead(old, out, &mark) && dos::setmode(out, false) == 0;
    for (int i = from; i < to && ok; ++i) ok = CHR[i]->fOut(out) == 0;
    if (ok && mark >= 0) ok = dos::setmode(out, true) == 0 && CopyTail(old, out, mark);
    if (!ok) Report.error = errno;
    if (old) std::fclose(old);
    if (!ok) {
        dos::freplace_abort(out);
        return 1;
    }
    if (dos::freplace_close(out) != 0) {
        Report.error = errno;
        return errno == ESTALE ? LOCK_LOST : 1;
    }
    Report.kept = to - from;
    Report.unsynced = dos::replace_unsynced();
    return 0;
}

}  // namespace

const SaveReport& SaveCHRReport() { return Report; }

int SaveCHRResult() { return Report.result; }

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
    Report = SaveReport{};
    DataFile = DATA_NAME;
    CHR_COLOR = 15;
}
