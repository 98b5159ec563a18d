// The recognition report reads what ocrat reads: the report's samples of two
// handwriting fonts, drawn on "TAL1" by an input script of pen drags, taught
// with "Regist" and "Ok" and read with "Match", leave the same pixels in the
// drawing area and show the same character as the report's own reading.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include <string>
#include <vector>

#include "gtext/gtext.h"
#include "hand.h"
#include "pcat.h"
#include "png_read.h"
#include "support/e2e.h"

namespace {

const char* const RUFSCRIPT = "/usr/share/fonts/truetype/rufscript/Rufscript010.ttf";
const char* const HUMOR = "/usr/share/fonts/truetype/humor-sans/Humor-Sans.ttf";

// "TAL1" uncovered at (200, 50) once the wide board is dragged down, and
// where its buttons and its text display are then; "Ok" on the registration
// board lies where "Match" does.
const char* const UNCOVER = "drag 320 58 320 278\nclick 430 210\n";
const char* const MATCH = "click 385 98\n";
const char* const REGIST = "click 385 118\n";
const char* const OK = "click 385 98\n";
const char* const CLEAR = "click 385 138\n";
const int STR1_X = 220, STR1_Y = 200;

struct Sample {
    const char* font;
    char ch;
    int n;  // which of the writer's samples of ch
};

Strokes Written(const Sample& s)
{
    Hand hand;
    std::string why;
    EXPECT_TRUE(hand.Open(s.font, "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ", &why)) << s.font << ": " << why;
    std::mt19937 rng = SampleSeed(hand.Name(), s.ch);
    Variation v;
    for (int i = 0; i <= s.n; ++i) v = RandomVariation(rng);
    return hand.Write(s.ch, v);
}

// The character of the system font that the text display's first cell
// shows, or '?' when it is none of them.
char Shown(const IndexedPng& img)
{
    for (int ch = 33; ch <= 126; ++ch) {
        bool same = true;
        for (int col = 0; col < 8 && same; ++col)
            for (int row = 0; row < 16 && same; ++row) {
                const bool ink = col < 7 && (gfont[(ch - 33) * 7 + col] >> row & 1);
                same = ink == (img.at(STR1_X + 9 + col, STR1_Y + 1 + row) == 0);
            }
        if (same) return char(ch);
    }
    return '?';
}

// Pixels of the drawing area's inside where the snapshot and the report's
// own picture differ.
int Differences(const IndexedPng& img)
{
    int n = 0;
    for (int y = AREA_BY + 2; y <= AREA_EY - 2; ++y)
        for (int x = AREA_BX + 2; x <= AREA_EX - 2; ++x) n += img.at(x, y) != pcat::picture().get(x, y);
    return n;
}

TEST(Report, ReadsEachGlyphAsOcratsMatchShowsTheSamePixels)
{
    // Rufscript teaches six characters that are easily confused; both fonts
    // are then read, so some readings are wrong, and they must be wrong alike.
    const std::string chars = "0O8B2Z";
    std::vector<Sample> taught, read;
    for (char c : chars) {
        taught.push_back({RUFSCRIPT, c, 0});
        read.push_back({RUFSCRIPT, c, 5});
        read.push_back({HUMOR, c, 5});
    }

    BoardMachine();
    std::string script = UNCOVER;
    for (const Sample& s : taught) {
        const Strokes strokes = Written(s);
        Draw(strokes);
        CHR_FEATURE f;
        ReadArea(f);
        ASSERT_EQ(0, CharRegister(s.ch, f));
        script += ScriptOf(strokes) + REGIST + "type " + s.ch + "\n" + OK + CLEAR;
    }
    std::vector<char> expected;
    for (size_t i = 0; i < read.size(); ++i) {
        const Strokes strokes = Written(read[i]);
        script += ScriptOf(strokes) + MATCH + "snap read" + std::to_string(i) + ".png\n" + CLEAR;
    }
    script += "click 385 158\n";  // "Exit"

    const std::string dir = e2e::fresh_dir("report");
    ASSERT_EQ(0, symlink(TALM_OCRAT, (dir + "/ocrat").c_str()));
    e2e::write_file(dir + "/run.talm", script);
    const e2e::Result r = e2e::run(dir + "/ocrat", dir, {"TALM_SCRIPT=" + dir + "/run.talm"});
    ASSERT_EQ(0, r.status) << r.err;

    int right = 0;
    for (size_t i = 0; i < read.size(); ++i) {
        const Strokes strokes = Written(read[i]);
        Draw(strokes);
        CHR_FEATURE f;
        ReadArea(f);
        const char mine = char(matching(f));
        right += mine == read[i].ch;
        IndexedPng img;
        ASSERT_TRUE(read_indexed_png(dir + "/read" + std::to_string(i) + ".png", &img));
        EXPECT_EQ(0, Differences(img)) << read[i].font << " " << read[i].ch;
        EXPECT_EQ(mine, Shown(img)) << read[i].font << " " << read[i].ch;
    }
    // The check means something only when the engine reads some glyphs right
    // and some wrong.
    EXPECT_GT(right, 0);
    EXPECT_LT(right, int(read.size()));
}

TEST(Report, FontsThatAreNotThereAreSkippedAndNoneAtAllIsAnError)
{
    const std::string dir = e2e::fresh_dir("report-nofont");
    e2e::write_file(dir + "/notafont.ttf", "plain text");
    const std::string command = "'" TALM_REPORT "' --out '" + dir + "' '" + dir + "/missing.ttf' '" + dir +
                                "/notafont.ttf' >'" + dir + "/out' 2>'" + dir + "/err'";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(1, WEXITSTATUS(status));
    EXPECT_EQ("skipped " + dir + "/missing.ttf: not found or not a font\n"
              "skipped " + dir + "/notafont.ttf: not found or not a font\n",
              e2e::read_file(dir + "/out"));
    EXPECT_EQ("moji_report: no handwriting font to read\n", e2e::read_file(dir + "/err"));
    EXPECT_FALSE(e2e::exists(dir + "/recognition.png"));
}

// The report writes its tables into its page between the page's marks: the
// words written around them stay, the old tables go, and a page that has no
// marks yet gets them, with the tables, after what it holds.
TEST(Report, TablesGoBetweenThePagesMarksAndTheWordsAroundThemStay)
{
    const std::string dir = e2e::fresh_dir("report-page");
    struct Case {
        const char* page;
        const char* before;
        const char* after;
    } cases[] = {
        {"Words before.\n\n<!-- moji_report: begin -->\nold tables\n<!-- moji_report: end -->\n\nWords after.\n",
         "Words before.\n\n<!-- moji_report: begin -->\n", "<!-- moji_report: end -->\n\nWords after.\n"},
        {"Words only.\n", "Words only.\n\n<!-- moji_report: begin -->\n", "<!-- moji_report: end -->\n"},
        {"", "<!-- moji_report: begin -->\n", "<!-- moji_report: end -->\n"},
    };
    for (const Case& c : cases) {
        e2e::write_file(dir + "/recognition.md", c.page);
        const std::string command = "'" TALM_REPORT "' --out '" + dir + "' '" + RUFSCRIPT + "' >/dev/null";
        ASSERT_EQ(0, std::system(command.c_str())) << c.page;
        const std::string page = e2e::read_file(dir + "/recognition.md");
        const std::string before = c.before, after = c.after;
        ASSERT_GT(page.size(), before.size() + after.size()) << page;
        EXPECT_EQ(before, page.substr(0, before.size())) << page;
        EXPECT_EQ(after, page.substr(page.size() - after.size())) << page;
        const std::string tables = page.substr(before.size(), page.size() - before.size() - after.size());
        EXPECT_EQ(0u, tables.find("Digits and capitals (36 characters), 1 hands")) << tables;
        EXPECT_EQ(std::string::npos, tables.find("old tables")) << tables;
        EXPECT_EQ(std::string::npos, tables.find("moji_report:")) << tables;
    }
}

}  // namespace
