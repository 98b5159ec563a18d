// The nearest entries of the table: the search behind talm's candidates.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "moji/moji.h"
#include "moji/mojidetail.h"

namespace {

// Zero past the first two places, so the distance between two such vectors can be worked out by
// hand.
std::vector<int16_t> Vec(int v0, int v1 = 0) {
    std::vector<int16_t> v(CHR_FEATURE_SIZE, 0);
    v[0] = int16_t(v0);
    v[1] = int16_t(v1);
    return v;
}

// The table outlives a test, so it is emptied on both sides of each one.
struct Nearest : ::testing::Test {
    void SetUp() override { MOJI_Reset(); }
    void TearDown() override { MOJI_Reset(); }
    std::vector<NearEntry> near(const std::vector<int16_t>& v, int k) {
        // At least one element, so data() points at real storage even when k is 0; the count
        // returned then trims the rest.
        std::vector<NearEntry> out(std::size_t(k > 0 ? k : 1));
        out.resize(std::size_t(NearestEntries(v.data(), k, out.data())));
        return out;
    }
};

TEST_F(Nearest, EmptyTableAndNoRoomGiveNothing) {
    EXPECT_TRUE(near(Vec(1), 3).empty());
    CharRegister('a', Vec(1).data());
    EXPECT_TRUE(near(Vec(1), 0).empty());
}

TEST_F(Nearest, NearestFirstTiesInTheOrderTaughtAndAtMostWhatTheTableHolds) {
    CharRegister('a', Vec(5).data());      // distance 4 from Vec(1)
    CharRegister('b', Vec(3).data());      // 2
    // One off in each of two places, 1 + 1 = 2. Distances add absolute differences: squared, a
    // would be at 16, not 4.
    CharRegister('c', Vec(0, 1).data());   // 2, taught after b
    CharRegister('d', Vec(1).data());      // 0
    const std::vector<NearEntry> n = near(Vec(1), 10);
    ASSERT_EQ(4u, n.size());
    // Indexes count from 0 in the order taught, so d, taught last, is 3.
    const int want_index[] = {3, 1, 2, 0};
    const int want_ch[] = {'d', 'b', 'c', 'a'};
    const int32_t want_d[] = {0, 2, 2, 4};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(want_index[i], n[std::size_t(i)].index);
        EXPECT_EQ(want_ch[i], n[std::size_t(i)].ch);
        EXPECT_EQ(want_d[i], n[std::size_t(i)].distance);
    }
    EXPECT_EQ(2u, near(Vec(1), 2).size());
}

TEST_F(Nearest, TheFirstIsTheEntryMatchingPicks) {
    std::srand(7);
    for (int i = 0; i < 200; ++i) {
        std::vector<int16_t> v(CHR_FEATURE_SIZE);
        // Only the values 0 to 3, which keeps distances close together and makes ties likely.
        for (int16_t& x : v) x = int16_t(std::rand() % 4);
        // Letters repeat after 26 entries, so the comparison below cannot tell entry 0 from entry
        // 26.
        CharRegister(char('a' + i % 26), v.data());
    }
    for (int t = 0; t < 100; ++t) {
        std::vector<int16_t> q(CHR_FEATURE_SIZE);
        for (int16_t& x : q) x = int16_t(std::rand() % 4);
        const std::vector<NearEntry> n = near(q, 1);
        ASSERT_EQ(1u, n.size());
        EXPECT_EQ(matching(q.data()), n[0].ch);
    }
}

}  // namespace
