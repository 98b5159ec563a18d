// MOJI: the entries nearest to a drawing, for whoever wants to know how sure
// a reading was. It reads the table only through the dictionary's public
// face (CHR, CharCount and each entry's distance), next to `matching`.
#include <algorithm>
#include <vector>

#include "moji.h"

int NearestEntries(const int16_t* data, int k, NearEntry* out) {
    if (k <= 0) return 0;
    std::vector<NearEntry> all;
    all.reserve(std::size_t(std::max(CharCount, 0)));
    for (int i = 0; i < CharCount; ++i) all.push_back(NearEntry{i, CHR[i]->Char(), CHR[i]->comp(data)});
    const std::size_t n = std::min(all.size(), std::size_t(k));
    // Stable on the table's order: of two entries at the same distance the
    // one taught first comes first, as it wins in matching.
    std::partial_sort(all.begin(), all.begin() + long(n), all.end(), [](const NearEntry& a, const NearEntry& b) {
        return a.distance != b.distance ? a.distance < b.distance : a.index < b.index;
    });
    std::copy(all.begin(), all.begin() + long(n), out);
    return int(n);
}
