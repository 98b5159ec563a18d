// Handwriting nobody here drew: glyphs of a handwriting font, varied the way
// a hand varies, thinned to the strokes a pen leaves, and drawn with the pen
// of "TAL1" into its drawing area, where the engine reads them exactly as the
// board's "Match" does.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "moji.h"

// Where "TAL1" keeps its drawing area on the PC/AT screen: the board at
// (200, 50), the area pasted at (18, 28) in it, 104 pixels square, its right
// and bottom edges at Bx + 104 and By + 104.
constexpr int AREA_BX = 218, AREA_BY = 78, AREA_EX = AREA_BX + 104, AREA_EY = AREA_BY + 104;
// The pen draws only this far inside the area's edges.
constexpr int PEN_MARGIN = 4;

// The hands of the report, one writer a font: Debian's handwriting fonts.
extern const char* const HAND_FONTS[9];

struct Point {
    int x, y;  // screen pixels
    bool operator==(const Point&) const = default;
};
// One drag of the pen: a dot at the first point, a 3-pixel line to each next.
using Stroke = std::vector<Point>;
using Strokes = std::vector<Stroke>;

// How one sample departs from the font's own glyph.
struct Variation {
    double scale = 1.0;   // of the ink's size
    double degrees = 0;   // turned, counter-clockwise
    int dx = 0, dy = 0;   // off the area's centre, pixels
};
// The same writer always writes the same samples of a character, whichever
// other fonts are there: the seed comes from the font's name and the
// character.
std::mt19937 SampleSeed(const std::string& name, char ch);
// A few degrees, a tenth in size, a few pixels either way; the same seed
// gives the same hand.
Variation RandomVariation(std::mt19937& rng);

// One font as one writer's hand.
class Hand {
public:
    Hand() = default;
    Hand(const Hand&) = delete;
    Hand& operator=(const Hand&) = delete;
    ~Hand();
    // False with the reason in *why when the file is not there, is no font,
    // or lacks one of `chars`.
    bool Open(const std::string& path, const std::string& chars, std::string* why);
    // The pen strokes of `ch` as this hand writes it with `v`, ink about 60
    // pixels tall (times v.scale), centred in the drawing area.
    Strokes Write(char ch, const Variation& v) const;
    // The font file's name without its folder and extension.
    const std::string& Name() const { return name; }

private:
    void* lib = nullptr;   // FT_Library
    void* face = nullptr;  // FT_Face
    int pixels = 0;        // the font's size for capitals 60 pixels tall
    std::string name;
};

// The strokes a pen follows along ink of any width: `ink` holds the drawing
// area's pixels (1 ink) row after row from its top-left corner, 105 a row,
// and is thinned to lines one pixel wide, walked and simplified into drags.
Strokes PenStrokes(const std::vector<uint8_t>& ink);

// The board's screen with "TAL1"'s drawing area blank, the ink colour set,
// the mouse driver in place; the dictionary is emptied.
void BoardMachine();
// Wipes the drawing area and draws the strokes with the pen, as the board's
// pen procedure does for the same drags.
void Draw(const Strokes& s);
// What "Match" computes: the features of the drawing area's inside.
void ReadArea(int16_t* features);
// The input-script lines that draw the same strokes on "TAL1".
std::string ScriptOf(const Strokes& s);
