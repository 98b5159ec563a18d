// talm check reads each entry exactly as matching would with that entry
// never taught: on tables full of ties and copies, its tallies are those of
// matching run on the table without the entry.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <vector>

#include "moji/moji.h"
#include "moji/mojidetail.h"
#include "talm/check.h"

namespace {

struct Entry {
    char ch;
    std::vector<int16_t> f;
};

void Teach(const std::vector<Entry>& entries, int without) {
    MOJI_Reset();
    for (int i = 0; i < int(entries.size()); ++i)
        if (i != without) CharRegister(entries[std::size_t(i)].ch, entries[std::size_t(i)].f.data());
}

TEST(CheckMatching, EveryReadingIsMatchingWithoutTheEntry) {
    struct Case {
        int entries, chars, values;  // values of each feature: 0 .. values - 1
        unsigned seed;
    } cases[] = {{60, 3, 2, 1}, {200, 8, 3, 2}, {300, 20, 4, 3}, {1024, 36, 6, 4}};
    for (const Case& c : cases) {
        std::mt19937 rng(c.seed);
        std::vector<Entry> entries;
        for (int i = 0; i < c.entries; ++i) {
            Entry e{char('A' + int(rng() % unsigned(c.chars))), std::vector<int16_t>(CHR_FEATURE_SIZE)};
            // A few features only, so that equal distances and copies are common.
            for (int k = 0; k < 4; ++k) e.f[std::size_t(k)] = int16_t(rng() % unsigned(c.values));
            entries.push_back(e);
        }
        std::map<int, int> count, correct;
        std::map<std::pair<int, int>, int> confused;
        for (const Entry& e : entries) ++count[e.ch];
        for (int i = 0; i < c.entries; ++i) {
            Teach(entries, i);
            const int ch = entries[std::size_t(i)].ch, got = matching(entries[std::size_t(i)].f.data());
            if (got == ch)
                ++correct[ch];
            else if (count[ch] > 1)
                ++confused[{ch, got}];
        }
        Teach(entries, -1);
        const talm::CheckReport r = talm::CheckTable();
        int estimable = 0, right = 0;
        for (const auto& [ch, n] : count) {
            ASSERT_EQ(n, r.characters.at(ch).entries) << c.seed << " " << char(ch);
            EXPECT_EQ(correct[ch], r.characters.at(ch).correct) << c.seed << " " << char(ch);
            if (n > 1) estimable += n, right += correct[ch];
        }
        EXPECT_EQ(estimable, r.estimable) << c.seed;
        EXPECT_EQ(right, r.correct) << c.seed;
        std::map<std::pair<int, int>, int> listed;
        for (const talm::Confusion& k : r.confusions) listed[{k.taught, k.read}] = k.count;
        EXPECT_EQ(confused, listed) << c.seed;
    }
}

}  // namespace
