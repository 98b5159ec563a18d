// How well the engine reads handwriting nobody here drew: the digits and
// capitals of Debian's handwriting fonts, each font one writer, drawn with
// the pen of "TAL1" and read as its "Match" reads them.
//
//   moji_report [--out DIR] [FONT...]
//
// Writes the figures to standard output and to DIR/recognition.md, the
// curve of recognition against the samples taught to DIR/recognition.png,
// and the first sample of the most confused characters of each hand, as the
// drawing area shows them, to DIR/samples.png (DIR is the current directory
// unless given). Without FONT arguments it
// reads the fonts of the packages scripts/setup.sh installs. A font that is
// not there is skipped with a line saying so; with none at all the status
// is 1.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "graphics.h"
#include "hand.h"
#include "moji.h"
#include "mojidetail.h"
#include "plot.h"

namespace {

const std::string CHARS = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr int TAUGHT = 5;   // samples a writer may teach of each character
constexpr int READ = 10;    // further samples of each character that are read
constexpr int OWN_K[] = {1, 2, 3, 5};
constexpr int OTHER_K[] = {1, 2, 3};
constexpr int BLUE = 1, RED = 12;
// The sample sheet: characters that look alike, side by side, one hand a row.
const std::string SHEET = "0OD1I8B2Z5SHM";
constexpr int CELL = AREA_EX - AREA_BX - 3;  // the drawing area's inside

const char* const FONTS[] = {
    "/usr/share/fonts/truetype/fifthhorseman/dkg.ttf",
    "/usr/share/fonts/truetype/breip/Breip.ttf",
    "/usr/share/fonts/truetype/rufscript/Rufscript010.ttf",
    "/usr/share/fonts/truetype/sjfonts/Delphine.ttf",
    "/usr/share/fonts/truetype/sjfonts/SteveHand.ttf",
    "/usr/share/fonts/truetype/tlwg/Purisa.ttf",
    "/usr/share/fonts/opentype/comic-neue/ComicNeue-Regular.otf",
    "/usr/share/fonts/truetype/humor-sans/Humor-Sans.ttf",
    "/usr/share/fonts/truetype/kristi/Kristi.ttf",
};

using Vector = std::array<int16_t, CHR_FEATURE_SIZE>;

struct Writer {
    std::string name;
    // [character][sample]: the first TAUGHT may be taught, the rest are read.
    std::vector<std::vector<Vector>> samples;
};

using Clock = std::chrono::steady_clock;

double Micros(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

double feature_micros = 0;  // GetFeature, per character
long feature_calls = 0;

std::vector<uint8_t> sheet;  // rows of CELL pixels, one row of cells a hand

void AddToSheet(size_t column)
{
    const size_t width = SHEET.size() * CELL, top = sheet.size() / width - CELL;
    for (int y = 0; y < CELL; ++y)
        for (int x = 0; x < CELL; ++x)
            sheet[(top + size_t(y)) * width + column * CELL + size_t(x)] =
                uint8_t(getpixel(AREA_BX + 2 + x, AREA_BY + 2 + y));
}

Writer Samples(const Hand& hand)
{
    Writer w{hand.Name(), {}};
    sheet.resize(sheet.size() + SHEET.size() * CELL * CELL, 15);
    for (char ch : CHARS) {
        std::mt19937 rng = SampleSeed(hand.Name(), ch);
        std::vector<Vector> v(TAUGHT + READ);
        for (Vector& f : v) {
            Draw(hand.Write(ch, RandomVariation(rng)));
            if (&f == &v.front() && SHEET.find(ch) != std::string::npos) AddToSheet(SHEET.find(ch));
            const Clock::time_point t0 = Clock::now();
            ReadArea(f.data());
            feature_micros += Micros(Clock::now() - t0);
            ++feature_calls;
        }
        w.samples.push_back(std::move(v));
    }
    return w;
}

struct Tally {
    long reads = 0, right = 0;
    int entries = 0;
    double match_micros = 0;
    double Percent() const { return reads ? 100.0 * double(right) / double(reads) : 0; }
    void Add(const Tally& t)
    {
        reads += t.reads, right += t.right, match_micros += t.match_micros;
        entries = std::max(entries, t.entries);
    }
};

// confusion[truth][read]
using Confusion = std::map<std::pair<char, char>, long>;

// Teaches the first k samples of each character of every writer in
// `teachers`, then reads the read samples of `reader`.
Tally Run(const std::vector<const Writer*>& teachers, int k, const Writer& reader, Confusion* confusion)
{
    MOJI_Reset();
    SetCHR_COLOR(0);
    Tally t;
    for (const Writer* w : teachers)
        for (size_t c = 0; c < CHARS.size(); ++c)
            for (int s = 0; s < k; ++s)
                if (CharRegister(CHARS[c], w->samples[c][size_t(s)].data()) == 0) ++t.entries;
    for (size_t c = 0; c < CHARS.size(); ++c)
        for (int s = TAUGHT; s < TAUGHT + READ; ++s) {
            const Clock::time_point t0 = Clock::now();
            const int got = matching(reader.samples[c][size_t(s)].data());
            t.match_micros += Micros(Clock::now() - t0);
            ++t.reads;
            if (got == CHARS[c])
                ++t.right;
            else
                ++(*confusion)[{CHARS[c], char(got)}];
        }
    return t;
}

std::string Fixed(double v, int digits)
{
    char b[32];
    std::snprintf(b, sizeof b, "%.*f", digits, v);
    return b;
}

struct Report {
    std::vector<std::string> hands;
    std::vector<Tally> own, other;                     // per k, all writers together
    std::vector<std::vector<Tally>> own_by, other_by;  // [writer][k]
    Confusion confusion;
};

std::string Tables(const Report& r)
{
    std::ostringstream o;
    const double feature = feature_micros / double(std::max(1L, feature_calls));
    o << "Digits and capitals (" << CHARS.size() << " characters), " << r.hands.size() << " hands, "
      << READ << " samples of each character read per hand.\n\n";
    o << "| Taught | Entries | Read | Correct | Time per character read |\n";
    o << "|---|---:|---:|---:|---:|\n";
    auto row = [&](const std::string& what, const Tally& t) {
        const double match = t.match_micros / double(std::max(1L, t.reads));
        o << "| " << what << " | " << t.entries << " | " << t.reads << " | " << Fixed(t.Percent(), 1) << " % | "
          << Fixed(feature + match, 1) << " µs (features " << Fixed(feature, 1) << ", matching " << Fixed(match, 1)
          << ") |\n";
    };
    for (size_t i = 0; i < r.own.size(); ++i)
        row("own hand, k = " + std::to_string(OWN_K[i]), r.own[i]);
    for (size_t i = 0; i < r.other.size(); ++i)
        row("every other hand, k = " + std::to_string(OTHER_K[i]) + " each", r.other[i]);
    o << "\nEntries: the taught characters in the dictionary for one reader (the largest). "
         "Time: GetFeature over the drawing area plus the nearest-neighbour search, mean per character.\n\n";

    o << "| Hand |";
    for (int k : OWN_K) o << " own, k = " << k << " |";
    for (size_t i = 0; i < r.other.size(); ++i) o << " others, k = " << OTHER_K[i] << " |";
    o << "\n|---|";
    for (size_t i = 0; i < std::size(OWN_K) + r.other.size(); ++i) o << "---:|";
    o << "\n";
    for (size_t h = 0; h < r.hands.size(); ++h) {
        o << "| " << r.hands[h] << " |";
        for (const Tally& t : r.own_by[h]) o << " " << Fixed(t.Percent(), 1) << " % |";
        for (const Tally& t : r.other_by[h]) o << " " << Fixed(t.Percent(), 1) << " % |";
        o << "\n";
    }

    // Confusions counted both ways round: O read as 0 and 0 read as O are one pair.
    std::map<std::pair<char, char>, long> pairs;
    long errors = 0;
    for (const auto& [tr, n] : r.confusion) {
        pairs[{std::min(tr.first, tr.second), std::max(tr.first, tr.second)}] += n;
        errors += n;
    }
    std::vector<std::pair<long, std::pair<char, char>>> order;
    for (const auto& [p, n] : pairs) order.push_back({n, p});
    std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first > b.first : a.second < b.second;
    });
    o << "\nMost often confused, over every reading above (" << errors << " misreadings):\n\n";
    o << "| Pair | Misreadings | Share | One way | The other way |\n|---|---:|---:|---:|---:|\n";
    for (size_t i = 0; i < order.size() && i < 12; ++i) {
        const auto [a, b] = order[i].second;
        auto way = [&](char t, char g) {
            const auto it = r.confusion.find({t, g});
            return std::string(1, t) + " read as " + g + ": " + std::to_string(it == r.confusion.end() ? 0 : it->second);
        };
        o << "| " << a << " " << b << " | " << order[i].first << " | "
          << Fixed(100.0 * double(order[i].first) / double(std::max(1L, errors)), 1) << " % | " << way(a, b) << " | "
          << way(b, a) << " |\n";
    }
    return o.str();
}

}  // namespace

int main(int argc, char** argv)
{
    std::string out = ".";
    std::vector<std::string> paths;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--out" && i + 1 < argc)
            out = argv[++i];
        else
            paths.push_back(a);
    }
    if (paths.empty()) paths.assign(std::begin(FONTS), std::end(FONTS));

    BoardMachine();
    std::vector<std::unique_ptr<Hand>> hands;
    Report r;
    std::vector<Writer> writers;
    for (const std::string& p : paths) {
        auto h = std::make_unique<Hand>();
        std::string why;
        if (!h->Open(p, CHARS, &why)) {
            std::printf("skipped %s: %s\n", p.c_str(), why.c_str());
            continue;
        }
        writers.push_back(Samples(*h));
        r.hands.push_back(h->Name());
    }
    if (writers.empty()) {
        std::fprintf(stderr, "moji_report: no handwriting font to read\n");
        return 1;
    }

    for (const Writer& w : writers) {
        std::vector<Tally> own, other;
        for (int k : OWN_K) own.push_back(Run({&w}, k, w, &r.confusion));
        std::vector<const Writer*> rest;
        for (const Writer& v : writers)
            if (&v != &w) rest.push_back(&v);
        if (!rest.empty())
            for (int k : OTHER_K)
                if (int(rest.size() * CHARS.size()) * k <= CHR_MAX) other.push_back(Run(rest, k, w, &r.confusion));
        r.own_by.push_back(own);
        r.other_by.push_back(other);
    }
    r.own.resize(std::size(OWN_K));
    r.other.resize(r.other_by.front().size());
    for (size_t h = 0; h < writers.size(); ++h) {
        for (size_t i = 0; i < r.own.size(); ++i) r.own[i].Add(r.own_by[h][i]);
        for (size_t i = 0; i < r.other.size(); ++i) r.other[i].Add(r.other_by[h][i]);
    }

    const std::string tables = Tables(r);
    std::fputs(tables.c_str(), stdout);
    const std::string md = out + "/recognition.md", png = out + "/recognition.png", samples = out + "/samples.png";
    std::ofstream(md) << tables;
    std::vector<Curve> curves;
    curves.push_back({"own hand, k samples", BLUE, {}, {}});
    for (size_t i = 0; i < r.own.size(); ++i) {
        curves.back().k.push_back(OWN_K[i]);
        curves.back().percent.push_back(r.own[i].Percent());
    }
    if (!r.other.empty()) {
        curves.push_back({"other hands, k samples each", RED, {}, {}});
        for (size_t i = 0; i < r.other.size(); ++i) {
            curves.back().k.push_back(OTHER_K[i]);
            curves.back().percent.push_back(r.other[i].Percent());
        }
    }
    if (!PlotCurves(png, "Digits and capitals read correctly", curves)) {
        std::fprintf(stderr, "moji_report: cannot write %s\n", png.c_str());
        return 1;
    }
    if (!WritePicture(samples, int(SHEET.size()) * CELL, int(sheet.size() / (SHEET.size() * CELL)), sheet.data())) {
        std::fprintf(stderr, "moji_report: cannot write %s\n", samples.c_str());
        return 1;
    }
    std::printf("\nwritten: %s %s %s\n", md.c_str(), png.c_str(), samples.c_str());
    return 0;
}
