// talm check: each entry read against all the others with the engine's own
// search (NearestEntries: its distance, and its order among equal distances,
// which is the order matching picks in), then what follows for teaching.
#include "talm/check.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "moji/moji.h"

namespace talm {

namespace {

// Masking gives one code from 0 to 255 whether or not char is signed: a byte E9h held as -23
// becomes 233, so comparisons and map keys agree.
int Code(int ch) { return ch & 0xFF; }

// The entry as if it had never been taught: the first of the nearest
// entries that is not itself is the one matching would pick.
Reading Read(int i, std::vector<NearEntry>& all) {
    Reading r;
    r.entry = i + 1;
    r.ch = Code(CHR[i]->Char());
    // The whole ranking is asked for, so all must hold CharCount elements; its old contents do not
    // matter.
    const int n = NearestEntries(CHR[i]->features(), CharCount, all.data());
    for (int k = 0; k < n; ++k) {
        const NearEntry& e = all[std::size_t(k)];
        // The entry is skipped by its index, not by distance 0, so that a copy of it still counts
        // as a neighbour.
        if (e.index == i) continue;
        const int ch = Code(e.ch);
        // Only the first entry past itself sets read. The walk goes on because own and nearest may
        // lie further down: with neighbours b, b, a, an entry taught as a gets read and nearest
        // from the first b, and own from the a.
        if (!r.read) r.read = ch;
        if (ch == r.ch && !r.own) {
            r.own = e.index + 1;
            r.own_distance = int(e.distance);
        } else if (ch != r.ch && !r.nearest) {
            r.nearest = e.index + 1;
            r.distance = int(e.distance);
        }
        if (r.own && r.nearest) break;
    }
    return r;
}

// Read as another character while its own nearest lies at least twice as
// far: more likely a wrong label (or a hand that changed) than a near miss.
// An entry alone under its character is suspect when it lies as near to
// another character's entry as that entry's own nearest does: it looks like
// one more sample of that character.
bool Suspect(const Reading& r, const std::vector<Reading>& all) {
    // Past this line the first neighbour was of another character, so nearest is set and the index
    // taken from it below is valid.
    if (!r.read || r.read == r.ch) return false;
    // The first test settles distance 0, where doubling proves nothing: 0 against 0 is a tie and
    // no suspect. Otherwise, with distance 10, an own_distance of 20 makes a suspect and 19 does
    // not.
    if (r.own) return r.own_distance > r.distance && r.own_distance >= 2 * r.distance;
    const Reading& other = all[std::size_t(r.nearest - 1)];
    // The other entry must have a neighbour of its own character, or there is no spread to measure
    // against. If that neighbour lies at 12, a lone entry at 12 or nearer is suspect.
    return other.own && r.distance <= other.own_distance;
}

// Pairs each entry with at most one earlier entry of the same vector, a copy before a clash. With
// entries 1 a, 2 b and 3 b all alike, the result is 1 and 2 as a clash, then 2 and 3 as a copy.
void Conflicts(CheckReport* out) {
    for (int j = 1; j < CharCount; ++j) {
        int copy = -1, other = -1;
        for (int i = 0; i < j && copy < 0; ++i) {
            if (CHR[i]->comp(CHR[j]->features()) != 0) continue;
            if (CHR[i]->Char() == CHR[j]->Char())
                copy = i;
            else if (other < 0)
                other = i;
        }
        const int i = copy >= 0 ? copy : other;
        if (i >= 0) out->conflicts.push_back({i + 1, j + 1, Code(CHR[i]->Char()), Code(CHR[j]->Char())});
    }
}

std::string Ch(int c) { return std::string(1, char(c)); }

std::string Quoted(int c) { return std::string("'") + char(c) + "'"; }

// A percentage with one decimal, rounded in whole numbers: 2 of 3 gives (2000 + 1) / 3 = 667,
// shown as 66.7. n must not be 0.
std::string Share(int k, int n) {
    const int tenths = (k * 1000 + n / 2) / n;
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " %";
}

// Works from the finished report, with conflicts filled and suspects and confusions already
// sorted. The order of the blocks is their priority, since the list is cut at its end. The
// pointers kept here stay valid because only advice grows.
void Advise(CheckReport* r) {
    std::vector<std::string>& a = r->advice;
    std::vector<const Conflict*> clashes, copies;
    for (const Conflict& c : r->conflicts) (c.first_ch == c.second_ch ? copies : clashes).push_back(&c);
    if (!clashes.empty()) {
        const Conflict& c = *clashes[0];
        std::string s = "Entries " + std::to_string(c.first) + " (" + Quoted(c.first_ch) + ") and " +
                        std::to_string(c.second) + " (" + Quoted(c.second_ch) + ") have the same features, so entry " +
                        std::to_string(c.second) + " is never read: remove the one that is wrong (talm remove " +
                        std::to_string(c.second) + ")";
        if (clashes.size() > 1) s += "; " + std::to_string(clashes.size() - 1) + " more such pairs above";
        a.push_back(s + ".");
    }
    // An entry of such a pair is suspect for the pair's sake alone, and the
    // advice above already names the one to take out: were it named again
    // here, the two pieces of advice could name both entries of the pair.
    std::vector<const Reading*> suspects;
    for (const Reading& e : r->suspects) {
        const bool paired = std::any_of(clashes.begin(), clashes.end(), [&](const Conflict* c) {
            return c->first == e.entry || c->second == e.entry;
        });
        if (!paired) suspects.push_back(&e);
    }
    if (!suspects.empty()) {
        std::string s = "Look at ";
        const std::size_t n = std::min<std::size_t>(suspects.size(), 3);
        for (std::size_t i = 0; i < n; ++i) {
            const Reading& e = *suspects[i];
            s += i ? ", " : n > 1 ? "entries " : "entry ";
            s += std::to_string(e.entry) + " (taught as " + Quoted(e.ch) + ", reads as " + Quoted(e.read) + ")";
        }
        if (n > 1) s += ", the likeliest first";
        a.push_back(s + ": one taught under the wrong character is best taken out (talm remove " +
                    std::to_string(suspects[0]->entry) + (n > 1 ? " for the first" : "") + ").");
    }
    // Both counters run on past 8 while only the first eight characters are listed; the surplus
    // shows as dots. Weak is strict: 2 right of 3 gives 6 < 6 and passes, 1 of 2 gives 3 < 4 and
    // is listed.
    std::string single, weak;
    int singles = 0, weaks = 0;
    for (const auto& [ch, t] : r->characters) {
        if (t.entries == 1 && singles++ < 8) (single += single.empty() ? "" : " ") += char(ch);
        // Below two in three read right: the character needs more samples.
        if (t.entries > 1 && t.correct * 3 < t.entries * 2 && weaks++ < 8) (weak += weak.empty() ? "" : " ") += char(ch);
    }
    if (singles) a.push_back("Teach more of " + single + (singles > 8 ? " ..." : "") +
                             ": with one entry a character cannot be checked, and one sample reads about 9 times in 10.");
    if (weaks) a.push_back("Teach a sample or two more of " + weak + (weaks > 8 ? " ..." : "") +
                           ": they read as another character most often.");
    std::vector<std::pair<int, int>> pairs;
    std::string apart;
    for (const Confusion& c : r->confusions) {
        // Both directions of a confusion make one pair: a read as o 3 times and o read as a twice
        // give a and o once, ranked by the 3, as the confusions come most frequent first.
        const std::pair<int, int> p{std::min(c.taught, c.read), std::max(c.taught, c.read)};
        if (std::find(pairs.begin(), pairs.end(), p) != pairs.end()) continue;
        pairs.push_back(p);
        apart += std::string(apart.empty() ? "" : ", ") + Ch(p.first) + " and " + Ch(p.second);
        if (pairs.size() == 3) break;
    }
    if (!pairs.empty()) a.push_back("Write " + apart + " apart on purpose, and teach them again.");
    if (!copies.empty()) {
        std::string numbers;
        // The later entry of each pair is named, so the earliest stays: three alike under one
        // character give 1 and 2, then 1 and 3, and the numbers 2 and 3.
        for (std::size_t i = 0; i < copies.size() && i < 8; ++i) numbers += ' ' + std::to_string(copies[i]->second);
        a.push_back(std::to_string(copies.size()) + (copies.size() == 1 ? " entry is a copy" : " entries are copies") +
                    " of another under the same character, a slot spent for nothing (talm remove" + numbers +
                    (copies.size() > 8 ? " ..." : "") + ").");
    }
    // A misread entry has already left advice, as a confusion if its character has other entries
    // or as a single one if not. An empty list with estimable entries therefore means that each of
    // them read right.
    if (a.empty()) {
        if (r->estimable == 0)
            a.push_back("No character has two entries yet: teach each one two or three times.");
        else
            a.push_back("Every entry reads as its own character: nothing to mend.");
    }
    // Up to six pieces can be gathered; when all are, the one on copies, added last, is dropped.
    if (a.size() > 5) a.resize(5);
}

}  // namespace

CheckReport CheckTable() {
    CheckReport r;
    r.entries = CharCount;
    // Entries are counted before the readings are tallied, because the loop below needs each
    // character's full count to tell whether the entry is estimable.
    for (int i = 0; i < CharCount; ++i) ++r.characters[Code(CHR[i]->Char())].entries;
    std::vector<NearEntry> all(std::size_t(std::max(CharCount, 1)));
    std::map<std::pair<int, int>, int> confused;
    std::vector<Reading> readings;
    // All readings are made first and in table order: Suspect looks up another entry's reading by
    // its number less one, which may be later in the table.
    for (int i = 0; i < CharCount; ++i) readings.push_back(Read(i, all));
    for (const Reading& e : readings) {
        Tally& t = r.characters[e.ch];
        if (e.read == e.ch) ++t.correct;
        if (Suspect(e, readings)) r.suspects.push_back(e);
        // A lone entry has nothing of its character left to be read by, so counting it would only
        // lower the estimate. It can still be a suspect, hence the test above this line.
        if (t.entries < 2) continue;
        ++r.estimable;
        if (e.read == e.ch)
            ++r.correct;
        else
            ++confused[{e.ch, e.read}];
    }
    for (const auto& [ch, t] : r.characters) r.single += t.entries == 1;
    for (const auto& [pair, n] : confused) r.confusions.push_back({pair.first, pair.second, n});
    // Equal counts keep the map's order, by taught code and then by read code, so the same table
    // gives the same report.
    std::stable_sort(r.confusions.begin(), r.confusions.end(),
                     [](const Confusion& a, const Confusion& b) { return a.count > b.count; });
    // Those with an entry of their own first, the farther that lies beyond
    // the nearest the likelier; then those alone, the nearer the likelier.
    std::stable_sort(r.suspects.begin(), r.suspects.end(), [](const Reading& a, const Reading& b) {
        if (!a.own != !b.own) return a.own != 0;
        // An entry with own_distance 30 and distance 10 (20 beyond) comes before one with 25 and
        // 12 (13 beyond).
        if (a.own) return a.own_distance - a.distance > b.own_distance - b.distance;
        return a.distance < b.distance;
    });
    // Conflicts must come before Advise, which keeps clashing entries out of the suspects it
    // names.
    Conflicts(&r);
    Advise(&r);
    return r;
}

std::string CheckText(const CheckReport& r) {
    std::string s;
    // The test also keeps Share from dividing by zero.
    if (r.estimable)
        s += "Estimate: " + std::to_string(r.correct) + " of " + std::to_string(r.estimable) +
             " entries read as their own character (" + Share(r.correct, r.estimable) + ")\n";
    else
        s += "Estimate: none, no character has two entries\n";
    s += "Characters with one entry, not estimated: " + std::to_string(r.single) + "\n";
    s += "Characters (entries, read right):\n";
    for (const auto& [ch, t] : r.characters)
        s += "  " + Ch(ch) + "\t" + std::to_string(t.entries) + "\t" + std::to_string(t.correct) + "\n";
    s += "Confused (taught, read as, times):\n";
    for (const Confusion& c : r.confusions)
        s += "  " + Ch(c.taught) + "\t" + Ch(c.read) + "\t" + std::to_string(c.count) + "\n";
    s += "Suspects (entry, character, nearest of another character, nearest of its own):\n";
    for (const Reading& e : r.suspects) {
        // A suspect's read is the character of its nearest entry, since its first neighbour was
        // already of another character; the two can be printed together.
        s += "  " + std::to_string(e.entry) + "\t" + Ch(e.ch) + "\t" + Ch(e.read) + " (entry " +
             std::to_string(e.nearest) + ") " + std::to_string(e.distance) + "\t";
        s += e.own ? Ch(e.ch) + " (entry " + std::to_string(e.own) + ") " + std::to_string(e.own_distance)
                   : std::string("none");
        s += "\n";
    }
    s += "Conflicts and copies:\n";
    for (const Conflict& c : r.conflicts) {
        s += "  entries " + std::to_string(c.first) + " and " + std::to_string(c.second) + ": ";
        if (c.first_ch == c.second_ch)
            s += "copies of " + Ch(c.first_ch) + ", a slot spent for nothing\n";
        else
            s += "the same vector as " + Ch(c.first_ch) + " and " + Ch(c.second_ch) + ", entry " +
                 std::to_string(c.second) + " is never read\n";
    }
    s += "Advice:\n";
    for (const std::string& line : r.advice) s += "  " + line + "\n";
    return s;
}

namespace {

// The quotes are part of the result, so it serves both as a key and as a value.
std::string JsonChar(int c) {
    if (c == '"' || c == '\\') return std::string("\"\\") + char(c) + "\"";
    if (c >= 0x20 && c < 0x7F) return std::string("\"") + char(c) + "\"";
    // Control characters and bytes beyond ASCII, each as the code it has.
    char buf[16];
    std::snprintf(buf, sizeof buf, "\"\\u%04x\"", c);
    return buf;
}

std::string Num(int n) { return std::to_string(n); }

// The entry number decides, not the value: a distance of 0 is a real one, that of a copy.
std::string OrNull(int entry, int value) { return entry ? Num(value) : "null"; }

}  // namespace

// The advice and the count of single characters are in the text form only; the latter can be had
// from the characters whose entries are 1.
std::string CheckJson(const CheckReport& r) {
    std::string s = std::string("{\"entries\":") + Num(r.entries) + ",\"estimable\":" + Num(r.estimable) +
                    ",\"correct\":" + Num(r.correct) + ",\"characters\":{";
    bool first = true;
    for (const auto& [ch, t] : r.characters) {
        if (!first) s += ',';
        s += JsonChar(ch) + ":{\"entries\":" + Num(t.entries) + ",\"correct\":" + Num(t.correct) + "}";
        first = false;
    }
    s += "},\"confusions\":[";
    for (std::size_t i = 0; i < r.confusions.size(); ++i) {
        const Confusion& c = r.confusions[i];
        if (i) s += ',';
        s += std::string("{\"taught\":") + JsonChar(c.taught) + ",\"read\":" + JsonChar(c.read) +
             ",\"count\":" + Num(c.count) + "}";
    }
    s += "],\"suspects\":[";
    for (std::size_t i = 0; i < r.suspects.size(); ++i) {
        const Reading& e = r.suspects[i];
        if (i) s += ',';
        s += std::string("{\"entry\":") + Num(e.entry) + ",\"char\":" + JsonChar(e.ch) +
             ",\"nearest\":" + Num(e.nearest) + ",\"nearest_char\":" + JsonChar(e.read) +
             ",\"distance\":" + Num(e.distance) + ",\"own\":" + OrNull(e.own, e.own) +
             ",\"own_distance\":" + OrNull(e.own, e.own_distance) + "}";
    }
    s += "],\"conflicts\":[";
    for (std::size_t i = 0; i < r.conflicts.size(); ++i) {
        const Conflict& c = r.conflicts[i];
        if (i) s += ',';
        s += std::string("{\"entries\":[") + Num(c.first) + "," + Num(c.second) + "],\"chars\":[" +
             JsonChar(c.first_ch) + "," + JsonChar(c.second_ch) + "]}";
    }
    return s + "]}\n";
}

}  // namespace talm

