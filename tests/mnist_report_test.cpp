// The MNIST report on the forty digits kept in tests/mnist: what it says the
// engine reads right, of the scans and of the pen's drawings, is what the
// real talm read reads from the same images against the same data files;
// what it says of the pixels' nearest neighbour is what was counted by hand;
// the estimate is talm check's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "png_read.h"
#include "support/e2e.h"

namespace {

const char* const FORMS[] = {"scan", "pen"};

struct Row {
    int taught = 0, seed = 0, read = 0, peer = 0;
    int engine[2] = {}, estimable[2] = {}, estimated[2] = {};  // scan, pen
    std::vector<std::string> lesson;
};

std::vector<Row> Rows(const std::string& tsv)
{
    std::istringstream in(tsv);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ("taught\tseed\tread\tscan\tscan_estimable\tscan_estimated\tpen\tpen_estimable\tpen_estimated\tpeer\tlesson", line);
    std::vector<Row> rows;
    while (std::getline(in, line)) {
        std::istringstream f(line);
        Row r;
        f >> r.taught >> r.seed >> r.read;
        for (int k = 0; k < 2; ++k) f >> r.engine[k] >> r.estimable[k] >> r.estimated[k];
        f >> r.peer;
        for (std::string p; f >> p;) r.lesson.push_back(p);
        rows.push_back(r);
    }
    return rows;
}

e2e::Result Launched(const std::string& program, const std::vector<std::string>& args, const std::string& dir)
{
    e2e::Launch l;
    l.program = program;
    l.args = args;
    l.dir = dir;
    l.tag = "run";
    return l.run();
}

e2e::Result Report(const std::string& digits, const std::string& dir, const std::string& taught, int splits)
{
    return Launched(TALM_MNIST_REPORT,
                    {"--digits", digits, "--work", dir + "/work", "--plot", dir + "/plot.png", "--samples",
                     dir + "/samples.png", "--page", dir + "/page.md", "--taught", taught, "--splits",
                     std::to_string(splits)},
                    dir);
}

std::string Trimmed(const std::string& s)
{
    const size_t a = s.find_first_not_of(" \n"), b = s.find_last_not_of(" \n");
    return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

// The cells of the table's line that starts with `start`.
std::vector<std::string> Cells(const std::string& out, const std::string& start)
{
    const size_t at = out.find("\n" + start);
    if (at == std::string::npos) return {};
    std::istringstream line(out.substr(at + 3, out.find('\n', at + 1) - at - 3));
    std::vector<std::string> cells;
    for (std::string c; std::getline(line, c, '|');) cells.push_back(Trimmed(c));
    return cells;
}

TEST(MnistReport, TheEngineReadsAsTalmReadThePixelsAsCountedByHandTheEstimateIsTalmChecks)
{
    const std::string dir = e2e::fresh_dir("mnist");
    const std::string begin = "<!-- mnist_report: begin -->\n", end = "<!-- mnist_report: end -->\n";
    e2e::write_file(dir + "/page.md", "Words before.\n" + begin + "Old tables.\n" + end + "Words after.\n");
    const e2e::Result r = Report(TALM_KEPT, dir, "1,2", 2);
    ASSERT_EQ(0, r.status) << r.err;
    // The page's tables are the ones printed, and the words around them stay.
    EXPECT_EQ("Words before.\n" + begin + r.out + end + "Words after.\n", e2e::read_file(dir + "/page.md"));
    EXPECT_NE(std::string::npos, r.out.find("40 images (4 to 4 a digit), 2 splits, each reading the same 20 unseen images"))
        << r.out;
    // A row for each N, with its entries; with one image a digit, check has
    // nothing to estimate from.
    const std::vector<std::string> one = Cells(r.out, "| 1 | 10 | "), two = Cells(r.out, "| 2 | 20 | ");
    ASSERT_EQ(7u, one.size()) << r.out;
    ASSERT_EQ(7u, two.size()) << r.out;
    EXPECT_EQ("—", one[3]);
    EXPECT_EQ("—", one[5]);
    EXPECT_NE("—", two[3]);
    EXPECT_NE("—", two[5]);

    const std::vector<Row> rows = Rows(e2e::read_file(dir + "/work/splits.tsv"));
    ASSERT_EQ(4u, rows.size());
    // The pixels' nearest neighbour, counted for the same splits by a script
    // of its own from the kept files' values.
    const int peer[4] = {11, 10, 9, 12};
    std::set<std::string> all;
    for (int d = 0; d < 10; ++d)
        for (int i = 0; i < 4; ++i) all.insert(std::to_string(d) + "-" + std::to_string(i));
    int engine_right[2] = {};
    for (size_t k = 0; k < rows.size(); ++k) {
        const Row& row = rows[k];
        SCOPED_TRACE("taught " + std::to_string(row.taught) + ", seed " + std::to_string(row.seed));
        EXPECT_EQ(k % 2 ? 2 : 1, row.taught);
        EXPECT_EQ(int(k / 2) + 1, row.seed);
        ASSERT_EQ(size_t(10 * row.taught), row.lesson.size());
        // The same unseen at every N: all but what the largest N teaches.
        const Row& largest = rows[k | 1];
        std::vector<std::string> unseen;
        for (const std::string& name : all)
            if (std::find(largest.lesson.begin(), largest.lesson.end(), name) == largest.lesson.end()) unseen.push_back(name);
        ASSERT_EQ(20u, unseen.size());
        EXPECT_EQ(20, row.read);
        for (const std::string& name : row.lesson)
            EXPECT_EQ(unseen.end(), std::find(unseen.begin(), unseen.end(), name)) << name << " taught and read";

        EXPECT_EQ(peer[k], row.peer);
        for (int form = 0; form < 2; ++form) {
            SCOPED_TRACE(FORMS[form]);
            const std::string data = dir + "/work/split-" + FORMS[form] + "-" + std::to_string(row.taught) + "-" +
                                     std::to_string(row.seed) + ".tal";
            int right = 0;
            for (const std::string& name : unseen) {
                const e2e::Result read =
                    Launched(TALM_TALM, {"read", "--data", data, dir + "/work/" + FORMS[form] + "/" + name + ".png"}, dir);
                ASSERT_EQ(0, read.status) << read.err;
                right += Trimmed(read.out) == name.substr(0, 1);
            }
            EXPECT_EQ(right, row.engine[form]);
            engine_right[form] += right;

            const e2e::Result check = Launched(TALM_TALM, {"check", "--data", data}, dir);
            ASSERT_EQ(0, check.status) << check.err;
            if (row.taught == 1) {
                EXPECT_EQ(0, row.estimable[form]);
            } else {
                EXPECT_NE(std::string::npos, check.out.find("Estimate: " + std::to_string(row.estimated[form]) + " of " +
                                                            std::to_string(row.estimable[form]) + " entries"))
                    << check.out;
                EXPECT_EQ(20, row.estimable[form]);
            }
        }
    }
    // The comparison means something only when some digits read right and
    // some wrong.
    for (int form = 0; form < 2; ++form) {
        EXPECT_GT(engine_right[form], 0) << FORMS[form];
        EXPECT_LT(engine_right[form], 80) << FORMS[form];
    }

    // What talm was given: the kept values as dark ink on white, the 28x28
    // frame three pixels in from every side of white paper.
    std::istringstream kept(e2e::read_file(std::string(TALM_KEPT) + "/7.json"));
    std::string line;
    for (int i = 0; i < 3; ++i) std::getline(kept, line);  // "{ "data": [", then the images 0 and 1
    std::vector<int> grey;
    std::istringstream values(line);
    for (std::string v; std::getline(values, v, ',');)
        if (!v.empty()) grey.push_back(int(std::lround(std::stod(v) * 255)));
    ASSERT_EQ(784u, grey.size());
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&img, (dir + "/work/scan/7-1.png").c_str()));
    img.format = PNG_FORMAT_GRAY;
    std::vector<png_byte> px(PNG_IMAGE_SIZE(img));
    ASSERT_TRUE(png_image_finish_read(&img, nullptr, px.data(), 0, nullptr));
    ASSERT_EQ(34u, img.width);
    ASSERT_EQ(34u, img.height);
    int wrong = 0, ink = 0;
    for (int y = 0; y < 34; ++y)
        for (int x = 0; x < 34; ++x) {
            const bool frame = x >= 3 && y >= 3 && x < 31 && y < 31;
            const int want = frame ? 255 - grey[size_t((y - 3) * 28 + x - 3)] : 255;
            wrong += px[size_t(y * 34 + x)] != want;
            ink += want < 128;
        }
    EXPECT_EQ(0, wrong);
    EXPECT_GT(ink, 50);

    IndexedPng plot;
    ASSERT_TRUE(read_indexed_png(dir + "/plot.png", &plot));
    EXPECT_EQ(560, plot.width);
    EXPECT_EQ(360, plot.height);
    IndexedPng sheet;
    ASSERT_TRUE(read_indexed_png(dir + "/samples.png", &sheet));
    EXPECT_EQ(1010, sheet.width);
    EXPECT_EQ(202, sheet.height);
}

TEST(MnistReport, DigitsItCannotReadEndItWithOneLineAndStatusOne)
{
    struct Case {
        const char* three;  // 3.json's text
        const char* taught;
        std::string error;  // after "DIR/3.json: "
    };
    const Case cases[] = {
        {nullptr, "1", "cannot be read"},
        {"{\"other\": [0]}", "1", "no \"data\" array"},
        {"{\"data\": [0,2]}", "1", "a value that is not a number from 0 to 1"},
        {"{\"data\": [0,x]}", "1", "a value that is not a number from 0 to 1"},
        {"{\"data\": [0,0", "1", "the \"data\" array is cut short"},
        {"{\"data\": [0,0,0]}", "1", "3 values, not a whole number of 28x28 images"},
        {"{\"data\": []}", "1", "0 values, not a whole number of 28x28 images"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        const std::string dir = e2e::fresh_dir("mnist-bad");
        std::filesystem::create_directory(dir + "/digits");
        for (int d = 0; d < 10; ++d)
            if (d != 3 || c.three)
                e2e::write_file(dir + "/digits/" + std::to_string(d) + ".json",
                                d == 3 ? std::string(c.three) : e2e::read_file(std::string(TALM_KEPT) + "/" + std::to_string(d) + ".json"));
        const e2e::Result r = Report(dir + "/digits", dir, c.taught, 1);
        EXPECT_EQ(1, r.status);
        EXPECT_EQ("mnist_report: " + dir + "/digits/3.json: " + c.error + "\n", r.err);
        EXPECT_FALSE(e2e::exists(dir + "/work/splits.tsv"));
        EXPECT_FALSE(e2e::exists(dir + "/page.md"));
    }
    // Four images a digit cannot teach four and read the rest.
    const std::string dir = e2e::fresh_dir("mnist-few");
    const e2e::Result r = Report(TALM_KEPT, dir, "1,4", 1);
    EXPECT_EQ(1, r.status);
    EXPECT_EQ("mnist_report: " TALM_KEPT "/0.json: 4 images, too few to teach 4 and read the rest\n", r.err);
    EXPECT_FALSE(e2e::exists(dir + "/work/splits.tsv"));
}

}  // namespace
