// talm read: reads the handwriting in a PNG as the wide board reads its
// drawing area. The image's dark pixels are put as ink into that area of the
// PC/AT picture (used here without a screen), and the engine reads the area
// exactly as the board's "Match" does.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "graphics.h"
#include "talm/image.h"
#include "talm/talm.h"

namespace talm {

namespace {

// The inside of the wide board's drawing area where the board starts: the
// board at (0, 50), its area at (18, 28) in it, 604 by 104, read two pixels
// in from the frame.
constexpr Area LINE{0 + 18 + 2, 50 + 28 + 2, 0 + 18 + 604 - 2, 50 + 28 + 104 - 2};

// Each character read with its nearest entries, as the line reader cuts it.
struct Candidates : LineCut {
    int k;
    explicit Candidates(int k) : k(k) {}
    void space() override {}
    void character(const int16_t* f) override {
        std::vector<NearEntry> all(std::size_t(CharCount > 0 ? CharCount : 0));
        const int n = NearestEntries(f, CharCount, all.data());
        if (n == 0 || all[0].ch == 0) return;  // left out of the text too
        std::printf("%c\t", char(all[0].ch));
        for (int i = 0; i < n && i < k; ++i)
            std::printf("%s%c %d (entry %d)", i ? ", " : "", char(all[i].ch), int(all[i].distance), all[i].index + 1);
        // How sure the reading was: how much farther the nearest entry of
        // any other character lies.
        int i = 1;
        while (i < n && all[i].ch == all[0].ch) ++i;
        if (i < n)
            std::printf("\tgap %d\n", int(all[i].distance - all[0].distance));
        else
            std::printf("\tgap -\n");
    }
};

}  // namespace

int Read(const Args& a) {
    std::string error;
    if (!LoadTable(a.data, &error)) {
        Complain(error);
        return BAD_INPUT;
    }
    if (CharCount == 0) {
        Complain(a.data + ": no entry to read with (nothing taught, or not a data file)");
        return BAD_INPUT;
    }
    Grey g;
    if (!LoadGrey(a.words[0], &g, &error)) {
        Complain(error);
        return BAD_INPUT;
    }
    SetCHR_COLOR(0);  // the ink of the drawing areas, as the program sets it
    const int w = LINE.width(), h = LINE.height();
    const long scaled = (long(g.width) * h + g.height / 2) / g.height;
    const int width = int(scaled < 1 ? 1 : scaled > w ? w : scaled);
    PutInk(g, LINE, width, h, g.height, h);
    if (!Inked(LINE)) {
        Complain(a.words[0] + ": no ink, nothing read");
        return BAD_INPUT;
    }
    if (scaled > w)
        Complain(a.words[0] + ": wider than the line holds at its height; only its left " +
                 std::to_string((long(w) * g.height) / h) + " pixels are read");
    char text[IMAGE_STR_SIZE];
    ImageToStr(LINE.sx, LINE.sy, LINE.ex, LINE.ey, text);
    std::printf("%s\n", text);
    if (a.candidates > 0) {
        Candidates c(a.candidates);
        CutLine(LINE.sx, LINE.sy, LINE.ex, LINE.ey, c);
    }
    return 0;
}

}  // namespace talm
