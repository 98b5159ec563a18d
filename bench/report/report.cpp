// How well the engine reads handwriting nobody here drew: the digits and
// capitals of Debian's handwriting fonts, each font one writer, drawn with
// the pen of "TAL1" and read as its "Match" reads them.
//
//   moji_report [--out DIR] [FONT...]
//
// Writes the figures to standard output and to DIR/recognition.md (between
// its report's marks, so the words written around them stay), the curve of recognition against the samples taught to DIR/recognition.png,
// and the first sample of the most confused characters of each hand, as the
// drawing area shows them, to DIR/samples.png (DIR is the current directory
// unless given). Without FONT arguments it reads the fonts of the packages
// scripts/setup.sh installs. A font that is not there is skipped with a line
// saying so; with none at all the status is 1.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "graphics.h"
#include "hand.h"
#include "moji.h"
#include "mojidetail.h"
#include "page.h"
#include "plot.h"

namespace {

const std::string CHARS = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr int TAUGHT = 5;   // samples a writer may teach of each character
constexpr int READ = 10;    // further samples of each character that are read
// The sample sheet: characters that look alike, side by side, one hand a row.
const std::string SHEET = "0OD1I8B2Z5SHM";
constexpr int CELL = AREA_EX - AREA_BX - 3;  // the drawing area's inside

using Vector = std::array<int16_t, CHR_FEATURE_SIZE>;

struct Writer {
    std::string name;
    // [character][sample]: the first TAUGHT may be taught, the rest are read.
    std::vector<std::vector<Vector>> samples;
};

using Clock = std::chrono::steady_clock;

double Micros(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

// The machine is shared: of a few runs of the same call, the fastest is the
// one nothing else got in the way of.
template <class F>
double Fastest(F call)
{
    double best = 1e300;
    for (int i = 0; i < 3; ++i) {
        const Clock::time_point t0 = Clock::now();
        call();
        best = std::min(best, Micros(Clock::now() - t0));
    }
    return best;
}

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
            feature_micros += Fastest([&] { ReadArea(f.data()); });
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

// How often each character (first) was read as another (second).
using Confusion = std::map<std::pair<char, char>, long>;

// How many samples of each character each writer teaches.
using Lesson = std::vector<std::pair<const Writer*, int>>;

// Teaches the lesson, then reads the read samples of `reader`.
Tally Run(const Lesson& lesson, const Writer& reader, Confusion* confusion)
{
    MOJI_Reset();
    SetCHR_COLOR(0);
    Tally t;
    for (const auto& [w, k] : lesson)
        for (size_t c = 0; c < CHARS.size(); ++c)
            for (int s = 0; s < k; ++s)
                if (CharRegister(CHARS[c], w->samples[c][size_t(s)].data()) == 0) ++t.entries;
    for (size_t c = 0; c < CHARS.size(); ++c)
        for (int s = TAUGHT; s < TAUGHT + READ; ++s) {
            int got = 0;
            t.match_micros += Fastest([&] { got = matching(reader.samples[c][size_t(s)].data()); });
            ++t.reads;
            if (got == CHARS[c])
                ++t.right;
            else
                ++(*confusion)[{CHARS[c], char(got)}];
        }
    return t;
}

// One way of teaching, tried with several k on every writer in turn.
struct Series {
    std::string name;   // in the tables
    std::string label;  // in the plot
    std::string column; // in the table of hands
    int colour;
    std::vector<int> k;
    // The lesson for reading `reader` with k samples; empty when it cannot
    // be given (no other writer, or more than the dictionary holds).
    Lesson (*lesson)(const std::vector<Writer>& all, const Writer& reader, int k);
    std::vector<std::vector<Tally>> by;  // [writer][k]
    std::vector<Tally> all;              // [k], every writer together
};

Lesson Own(const std::vector<Writer>&, const Writer& reader, int k) { return {{&reader, k}}; }

Lesson Others(const std::vector<Writer>& all, const Writer& reader, int k, int own)
{
    Lesson l;
    int entries = own;
    for (const Writer& w : all)
        if (&w != &reader) l.push_back({&w, k}), entries += k;
    if (l.empty() || entries * int(CHARS.size()) > CHR_MAX) return {};
    if (own > 0) l.push_back({&reader, own});
    return l;
}

Lesson Independent(const std::vector<Writer>& all, const Writer& reader, int k) { return Others(all, reader, k, 0); }

// A shared data file: one sample of each character from every other writer,
// then k of one's own.
Lesson Shared(const std::vector<Writer>& all, const Writer& reader, int k) { return Others(all, reader, 1, k); }


std::string Tables(const std::vector<std::string>& hands, const std::vector<Series>& series, const Confusion& confusion)
{
    std::ostringstream o;
    const double feature = feature_micros / double(std::max(1L, feature_calls));
    o << "Digits and capitals (" << CHARS.size() << " characters), " << hands.size() << " hands, " << READ
      << " samples of each character read per hand.\n\n";
    o << "| Taught | Entries | Read | Correct | Time per character read |\n";
    o << "|---|---:|---:|---:|---:|\n";
    for (const Series& s : series)
        for (size_t i = 0; i < s.all.size(); ++i) {
            const Tally& t = s.all[i];
            const double match = t.match_micros / double(std::max(1L, t.reads));
            o << "| " << s.name << ", k = " << s.k[i] << " | " << t.entries << " | " << t.reads << " | "
              << Fixed(t.Percent(), 1) << " % | " << Fixed(feature + match, 1) << " µs (features "
              << Fixed(feature, 1) << ", matching " << Fixed(match, 1) << ") |\n";
        }
    o << "\nEntries: the characters in the dictionary when one hand is read. "
         "Time: GetFeature over the drawing area plus the nearest-neighbour search, per character, "
         "the fastest of three runs.\n\n";

    o << "Correct by hand: own k (own hand), shared k (own k after 1 of every other hand), others k (every "
         "other hand, k each).\n\n| Hand |";
    std::string rule = "|---|";
    for (const Series& s : series)
        for (size_t i = 0; i < s.all.size(); ++i) o << " " << s.column << " " << s.k[i] << " |", rule += "---:|";
    o << "\n" << rule << "\n";
    for (size_t h = 0; h < hands.size(); ++h) {
        o << "| " << hands[h] << " |";
        for (const Series& s : series)
            for (size_t i = 0; i < s.all.size(); ++i) o << " " << Fixed(s.by[h][i].Percent(), 1) << " % |";
        o << "\n";
    }

    // Confusions counted both ways round: O read as 0 and 0 read as O are one pair.
    std::map<std::pair<char, char>, long> pairs;
    long errors = 0;
    for (const auto& [tr, n] : confusion) {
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
            const auto it = confusion.find({t, g});
            return std::string(1, t) + " read as " + g + ": " + std::to_string(it == confusion.end() ? 0 : it->second);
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
    if (paths.empty()) paths.assign(std::begin(HAND_FONTS), std::end(HAND_FONTS));

    BoardMachine();
    std::vector<std::string> hands;
    std::vector<Writer> writers;
    for (const std::string& p : paths) {
        Hand h;
        std::string why;
        if (!h.Open(p, CHARS, &why)) {
            std::printf("skipped %s: %s\n", p.c_str(), why.c_str());
            continue;
        }
        writers.push_back(Samples(h));
        hands.push_back(h.Name());
    }
    if (writers.empty()) {
        std::fprintf(stderr, "moji_report: no handwriting font to read\n");
        return 1;
    }

    std::vector<Series> series = {
        {"own hand", "own hand, k samples", "own", 1, {1, 2, 3, 5}, Own, {}, {}},
        {"own hand after 1 of every other hand", "own k after others' 1 each", "shared", 2, {1, 2, 3, 5}, Shared,
         {}, {}},
        {"every other hand, each", "other hands, k each", "others", 12, {1, 2, 3}, Independent, {}, {}},
    };
    Confusion confusion;
    for (Series& s : series) {
        // A k is kept only when every writer could be read with it.
        std::vector<int> ks;
        for (int k : s.k) {
            bool given = true;
            for (const Writer& w : writers) given = given && !s.lesson(writers, w, k).empty();
            if (given) ks.push_back(k);
        }
        s.k = ks;
        s.all.resize(ks.size());
        for (const Writer& w : writers) {
            std::vector<Tally> row;
            for (size_t i = 0; i < ks.size(); ++i) {
                row.push_back(Run(s.lesson(writers, w, ks[i]), w, &confusion));
                s.all[i].Add(row.back());
            }
            s.by.push_back(row);
        }
    }
    std::erase_if(series, [](const Series& s) { return s.k.empty(); });

    const std::string tables = Tables(hands, series, confusion);
    std::fputs(tables.c_str(), stdout);
    const std::string md = out + "/recognition.md", png = out + "/recognition.png", samples = out + "/samples.png";
    std::error_code made;
    std::filesystem::create_directories(out, made);
    if (!WriteTables(md, "moji_report", tables)) {
        std::fprintf(stderr, "moji_report: cannot write %s\n", md.c_str());
        return 1;
    }
    std::vector<Curve> curves;
    for (const Series& s : series) {
        curves.push_back({s.label, s.colour, s.k, {}});
        for (const Tally& t : s.all) curves.back().percent.push_back(t.Percent());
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
