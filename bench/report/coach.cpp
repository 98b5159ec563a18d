// How well talm check finds what is wrong in a data file, on the recognition
// report's hands: each hand teaches three samples of each digit and capital,
// as the report's own-hand run with k = 3 does; then ten of those entries get
// the label of another character.
//
//   moji_coach [--full FILE] [FONT...]
//
// For each hand, prints: the share its ten unseen samples of each character
// read (as the report reads them), check's estimate on the clean file, and
// how many of the ten planted labels check lists among its first ten
// suspects. --full FILE also writes a data file of 1024 entries (the hands'
// samples in turn) for timing the command on a full table.
#include <algorithm>
#include <cstdio>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "hand.h"
#include "moji.h"
#include "mojidetail.h"
#include "talm/check.h"

namespace {

const std::string CHARS = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr int TAUGHT = 3;     // taught of each character
constexpr int FIRST_READ = 5; // the report's read samples: 5 to 14
constexpr int SAMPLES = 15;
constexpr int PLANTED = 10;

using Vector = std::vector<int16_t>;

struct Sample {
    char ch;
    Vector f;
};

// The hand's samples exactly as the report draws them: [character][sample].
std::vector<std::vector<Vector>> Samples(const Hand& hand) {
    std::vector<std::vector<Vector>> all;
    for (char ch : CHARS) {
        std::mt19937 rng = SampleSeed(hand.Name(), ch);
        std::vector<Vector> v(SAMPLES, Vector(CHR_FEATURE_SIZE));
        for (Vector& f : v) {
            Draw(hand.Write(ch, RandomVariation(rng)));
            ReadArea(f.data());
        }
        all.push_back(std::move(v));
    }
    return all;
}

void Teach(const std::vector<Sample>& entries) {
    MOJI_Reset();
    SetCHR_COLOR(0);
    for (const Sample& s : entries) CharRegister(s.ch, s.f.data());
}

double Percent(long k, long n) { return n ? 100.0 * double(k) / double(n) : 0; }

}  // namespace

int main(int argc, char** argv) {
    std::string full;
    std::vector<std::string> paths;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--full" && i + 1 < argc)
            full = argv[++i];
        else
            paths.push_back(a);
    }
    if (paths.empty()) paths.assign(std::begin(HAND_FONTS), std::end(HAND_FONTS));
    BoardMachine();
    std::printf("| Hand | Unseen samples read right | Check's estimate | Difference | Planted among the first ten suspects |\n");
    std::printf("|---|---:|---:|---:|---:|\n");
    long found = 0, planted = 0, hands = 0, read = 0, right = 0, estimable = 0, correct = 0;
    double gap = 0;
    std::vector<Sample> every;
    for (const std::string& p : paths) {
        Hand h;
        std::string why;
        if (!h.Open(p, CHARS, &why)) {
            std::printf("skipped %s: %s\n", p.c_str(), why.c_str());
            continue;
        }
        const auto samples = Samples(h);
        std::vector<Sample> entries;
        for (std::size_t c = 0; c < CHARS.size(); ++c)
            for (int s = 0; s < TAUGHT; ++s) entries.push_back({CHARS[c], samples[c][std::size_t(s)]});
        for (std::size_t c = 0; c < CHARS.size(); ++c)
            for (int s = 0; s < SAMPLES; ++s) every.push_back({CHARS[c], samples[c][std::size_t(s)]});

        Teach(entries);
        long r = 0, n = 0;
        for (std::size_t c = 0; c < CHARS.size(); ++c)
            for (int s = FIRST_READ; s < SAMPLES; ++s, ++n) r += matching(samples[c][std::size_t(s)].data()) == CHARS[c];
        const talm::CheckReport clean = talm::CheckTable();

        // Ten entries, each given another character's label, from a seed of the hand's own.
        std::mt19937 rng = SampleSeed(h.Name(), '#');
        std::set<int> wrong;
        while (int(wrong.size()) < PLANTED) wrong.insert(int(rng() % entries.size()));
        for (int e : wrong) {
            char other;
            do other = CHARS[rng() % CHARS.size()]; while (other == entries[std::size_t(e)].ch);
            entries[std::size_t(e)].ch = other;
        }
        Teach(entries);
        const talm::CheckReport dirty = talm::CheckTable();
        int hits = 0;
        for (std::size_t i = 0; i < dirty.suspects.size() && i < 10; ++i) hits += wrong.count(dirty.suspects[i].entry - 1) > 0;

        const double unseen = Percent(r, n), estimate = Percent(clean.correct, clean.estimable);
        std::printf("| %s | %.1f %% | %.1f %% | %+.1f | %d of %d |\n", h.Name().c_str(), unseen, estimate,
                    estimate - unseen, hits, PLANTED);
        found += hits, planted += PLANTED, ++hands;
        read += n, right += r, estimable += clean.estimable, correct += clean.correct;
        gap += std::abs(estimate - unseen);
    }
    if (!hands) {
        std::fprintf(stderr, "moji_coach: no handwriting font to read\n");
        return 1;
    }
    std::printf("| all | %.1f %% | %.1f %% | %+.1f (mean of the differences' size %.1f) | %ld of %ld |\n",
                Percent(right, read), Percent(correct, estimable), Percent(correct, estimable) - Percent(right, read),
                gap / double(hands), found, planted);
    if (!full.empty()) {
        every.resize(std::min<std::size_t>(every.size(), CHR_MAX));
        Teach(every);
        DataFile = full;
        LoadCount = 0;
        if (SaveCHR() != 0) {
            std::fprintf(stderr, "moji_coach: cannot write %s\n", full.c_str());
            return 1;
        }
        std::printf("wrote %zu entries to %s\n", every.size(), full.c_str());
    }
    return 0;
}
