// talm teach: teaching from images, as drawing on "TAL1", "Regist" and "Ok"
// would. Each image's ink goes into TAL1's drawing area of the PC/AT picture
// (used here without a screen), the engine takes the area's features with
// GetFeature and teaches them with CharRegister, and the table is saved
// with the boards' own SaveCHR.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "graphics.h"
#include "talm/image.h"
#include "talm/talm.h"

namespace talm {

namespace {

// The inside of TAL1's drawing area where the board starts: the board at
// (200, 50), its area at (18, 28) in it, 104 by 104, read two pixels in from
// the frame.
constexpr Area TAL1{200 + 18 + 2, 50 + 28 + 2, 200 + 18 + 104 - 2, 50 + 28 + 104 - 2};

// The characters of the registration grid: the printable ASCII characters
// without the space.
bool InGrid(const std::string& w) { return w.size() == 1 && talm::InGrid(w[0]); }

// The image in the area, its longer side made the area's side.
void Draw(const Grey& g) {
    const int side = TAL1.width(), from = std::max(g.width, g.height);
    auto scaled = [&](int n) { return std::clamp(int((long(n) * side + from / 2) / from), 1, side); };
    PutInk(g, TAL1, scaled(g.width), scaled(g.height), from, side);
}

void PrintEntry(int number, char ch, const int16_t* f) {
    std::printf("%d\t%c\t", number, ch);
    for (int i = 0; i < CHR_FEATURE_SIZE; ++i) std::printf(i ? ",%d" : "%d", f[i]);
    std::printf("\n");
}

// An entry with the features of one taught before it under another
// character is never read: matching takes the first of equal distances,
// the entry taught first.
void SayWhenNeverRead(int entry, const std::string& image) {
    for (int i = 0; i < entry; ++i) {
        if (CHR[i]->comp(CHR[entry]->features()) != 0) continue;
        if (CHR[i]->Char() != CHR[entry]->Char())
            Complain(image + ": the same features as entry " + std::to_string(i + 1) + " ('" + char(CHR[i]->Char()) +
                     "'), which is read in its place: the new entry " + std::to_string(entry + 1) + " ('" +
                     char(CHR[entry]->Char()) + "') will never be read");
        return;
    }
}

}  // namespace

int Teach(const Args& a) {
    const std::string& ch = a.words[0];
    if (!InGrid(ch)) {
        Complain("'" + ch + "' is not a character of the registration grid (one of ! to ~, the space left out)");
        return BAD_INPUT;
    }
    std::string error;
    if (!LoadTableOrNone(a.data, &error)) {
        Complain(error);
        return BAD_INPUT;
    }
    SetCHR_COLOR(0);  // the ink of the drawing areas, as the program sets it
    // One image at a time: only its features are kept.
    struct Taught {
        CHR_FEATURE f;
    };
    std::vector<Taught> taught;
    const std::size_t images = a.words.size() - 1;
    for (std::size_t i = 0; i < images; ++i) {
        const std::string& image = a.words[i + 1];
        Grey g;
        if (!LoadGrey(image, &g, &error)) {
            Complain(error);
            return BAD_INPUT;
        }
        Draw(g);
        if (!Inked(TAL1)) {
            Complain(image + ": no ink, nothing taught");
            return BAD_INPUT;
        }
        Taught& t = taught.emplace_back();
        GetFeature(TAL1.sx, TAL1.sy, TAL1.ex, TAL1.ey, t.f);
    }
    if (CharCount + int(taught.size()) > CHR_MAX) {
        Complain(a.data + ": holds " + std::to_string(CharCount) + " entries; " + std::to_string(taught.size()) +
                 " more would pass the " + std::to_string(CHR_MAX) + " the table holds; nothing taught");
        return BAD_INPUT;
    }
    for (const Taught& t : taught) CharRegister(ch[0], t.f);
    if (!SaveTable(a.data, &error)) {
        Complain(error);
        return BAD_INPUT;
    }
    // Another program may have saved since the load: the numbers are those
    // the entries have in the file, and what found no room there is told.
    const SaveReport& save = SaveCHRReport();
    const int saved = int(taught.size()) - save.left_out;
    const int first = save.before + save.kept - saved;
    for (int k = 0; k < saved; ++k) {
        PrintEntry(first + k + 1, ch[0], taught[std::size_t(k)].f);
        SayWhenNeverRead(LoadCount + k, a.words[std::size_t(k) + 1]);
    }
    if (int(taught.size()) > saved) {
        Complain(a.data + ": another program filled the table meanwhile; " + std::to_string(int(taught.size()) - saved) +
                 " not taught");
        return BAD_INPUT;
    }
    return 0;
}

}  // namespace talm
