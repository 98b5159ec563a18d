#include "hand.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <numbers>

#include "graphics.h"
#include "mojidetail.h"
#include "mouselib.h"
#include "pcat.h"

const char* const HAND_FONTS[9] = {
    "/usr/share/fonts/truetype/fifthhorseman/dkg.ttf",
    "/usr/share/fonts/truetype/breip/Breip.ttf",
    "/usr/share/fonts/truetype/rufscript/Rufscript010.ttf",
    "/usr/share/fonts/truetype/sjfonts/Delphine.ttf",
    "/usr/share/fonts/truetype/sjfonts/SteveHand.ttf",
    "/usr/share/fonts/truetype/tlwg/Purisa.ttf",
    "/usr/share/fonts/opentype/comic-neue/ComicNeue-Regular.otf",
    "/usr/share/fonts/truetype/humor-sans/Humor-Sans.ttf",
    "/usr/share/fonts/truetype/kristi/Kristi.ttf",
};

namespace {

constexpr int INK = 0;
constexpr int PAPER = 7;
constexpr int INK_HEIGHT = 60;

// The drawing area's pixels, relative to its top-left corner.
constexpr int SIDE = AREA_EX - AREA_BX + 1;

struct Bitmap {
    int w = 0, h = 0;
    std::vector<uint8_t> px;  // 1 ink
    uint8_t at(int x, int y) const { return x < 0 || y < 0 || x >= w || y >= h ? 0 : px[size_t(y * w + x)]; }
    uint8_t& ref(int x, int y) { return px[size_t(y * w + x)]; }
};

// A uniform number in [lo, hi] from the raw generator, so the samples do not
// depend on how a library shapes its distributions.
double Uniform(std::mt19937& rng, double lo, double hi) { return lo + (hi - lo) * (double(rng()) / 4294967295.0); }

FT_Face Face(void* f) { return static_cast<FT_Face>(f); }

// The glyph as ink where it covers at least half a pixel.
Bitmap Render(FT_Face face, char ch, const FT_Matrix* m)
{
    FT_Set_Transform(face, const_cast<FT_Matrix*>(m), nullptr);
    Bitmap b;
    if (FT_Load_Char(face, FT_ULong(uint8_t(ch)), FT_LOAD_RENDER | FT_LOAD_NO_HINTING) != 0) return b;
    const FT_Bitmap& g = face->glyph->bitmap;
    b.w = int(g.width);
    b.h = int(g.rows);
    b.px.assign(size_t(b.w * b.h), 0);
    for (int y = 0; y < b.h; ++y)
        for (int x = 0; x < b.w; ++x) b.ref(x, y) = g.buffer[y * g.pitch + x] >= 128;
    return b;
}

struct Box {
    int x0 = 1 << 20, y0 = 1 << 20, x1 = -1, y1 = -1;
    bool empty() const { return x1 < x0; }
};

Box InkBox(const Bitmap& b)
{
    Box r;
    for (int y = 0; y < b.h; ++y)
        for (int x = 0; x < b.w; ++x)
            if (b.at(x, y)) {
                r.x0 = std::min(r.x0, x), r.x1 = std::max(r.x1, x);
                r.y0 = std::min(r.y0, y), r.y1 = std::max(r.y1, y);
            }
    return r;
}

// The eight neighbours, clockwise from the top, as the thinning counts them.
constexpr int NX[8] = {0, 1, 1, 1, 0, -1, -1, -1};
constexpr int NY[8] = {-1, -1, 0, 1, 1, 1, 0, -1};

// Zhang and Suen's thinning: peels the ink down to lines one pixel wide that
// keep its connections, which is what a pen would have drawn along.
void Thin(Bitmap& b)
{
    for (bool changed = true; changed;) {
        changed = false;
        for (int pass = 0; pass < 2; ++pass) {
            std::vector<int> gone;
            for (int y = 0; y < b.h; ++y)
                for (int x = 0; x < b.w; ++x) {
                    if (!b.at(x, y)) continue;
                    int p[8], n = 0, t = 0;
                    for (int i = 0; i < 8; ++i) n += p[i] = b.at(x + NX[i], y + NY[i]);
                    for (int i = 0; i < 8; ++i) t += !p[i] && p[(i + 1) % 8];
                    if (n < 2 || n > 6 || t != 1) continue;
                    const bool a = pass == 0 ? !(p[0] && p[2] && p[4]) : !(p[0] && p[2] && p[6]);
                    const bool c = pass == 0 ? !(p[2] && p[4] && p[6]) : !(p[0] && p[4] && p[6]);
                    if (a && c) gone.push_back(y * b.w + x);
                }
            for (int i : gone) b.px[size_t(i)] = 0;
            changed = changed || !gone.empty();
        }
    }
}

int Neighbours(const Bitmap& b, int x, int y)
{
    int n = 0;
    for (int i = 0; i < 8; ++i) n += b.at(x + NX[i], y + NY[i]);
    return n;
}

// Straight neighbours first, so a walk follows the line rather than cutting
// its corners.
constexpr int ORDER[8] = {0, 2, 4, 6, 1, 3, 5, 7};

// Walks the skeleton into strokes: from each free end first, then around
// whatever is left (closed loops). A stroke that starts or ends beside ink
// already walked joins it, so branches and loops stay connected.
std::vector<std::vector<Point>> Trace(const Bitmap& b)
{
    Bitmap seen = b;
    std::fill(seen.px.begin(), seen.px.end(), 0);
    auto walked = [&](int x, int y) { return b.at(x, y) && seen.at(x, y); };
    auto start = [&](bool ends_only, Point* p) {
        for (int y = 0; y < b.h; ++y)
            for (int x = 0; x < b.w; ++x)
                if (b.at(x, y) && !seen.at(x, y) && (!ends_only || Neighbours(b, x, y) == 1)) {
                    *p = {x, y};
                    return true;
                }
        return false;
    };
    // Walked ink beside p, other than the last few points of p's own stroke.
    auto joint = [&](Point p, const std::vector<Point>& s, Point* out) {
        const auto recent = s.end() - std::min<ptrdiff_t>(3, ptrdiff_t(s.size()));
        for (int i : ORDER) {
            const Point q{p.x + NX[i], p.y + NY[i]};
            if (walked(q.x, q.y) && std::find(recent, s.end(), q) == s.end()) {
                *out = q;
                return true;
            }
        }
        return false;
    };
    std::vector<std::vector<Point>> strokes;
    Point p;
    while (start(true, &p) || start(false, &p)) {
        std::vector<Point> s;
        Point j;
        if (joint(p, s, &j)) s.push_back(j);
        for (bool more = true; more;) {
            s.push_back(p);
            seen.ref(p.x, p.y) = 1;
            more = false;
            for (int i : ORDER) {
                const Point q{p.x + NX[i], p.y + NY[i]};
                if (b.at(q.x, q.y) && !seen.at(q.x, q.y)) {
                    p = q;
                    more = true;
                    break;
                }
            }
        }
        if (s.size() > 2 && joint(p, s, &j)) s.push_back(j);
        // A spur of a pixel or two is the thinning's, not the writer's.
        if (s.size() >= 4) strokes.push_back(std::move(s));
    }
    return strokes;
}

double Off(Point p, Point a, Point b)
{
    const double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
    if (len == 0) return std::hypot(p.x - a.x, p.y - a.y);
    return std::fabs(dx * (p.y - a.y) - dy * (p.x - a.x)) / len;
}

// Keeps the points where the line bends by more than a pixel (Douglas and
// Peucker): the drags a hand would make, not one per pixel.
void Simplify(const std::vector<Point>& s, size_t lo, size_t hi, std::vector<Point>* out)
{
    double worst = 0;
    size_t at = lo;
    for (size_t i = lo + 1; i < hi; ++i)
        if (const double d = Off(s[i], s[lo], s[hi]); d > worst) worst = d, at = i;
    if (worst > 1.0) {
        Simplify(s, lo, at, out);
        Simplify(s, at, hi, out);
    } else {
        out->push_back(s[hi]);
    }
}

void Fill(int x1, int y1, int x2, int y2, int c)
{
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) pcat::picture().set(x, y, uint8_t(c));
}

}  // namespace

std::mt19937 SampleSeed(const std::string& name, char ch)
{
    uint32_t h = 2166136261u;
    for (char c : name) h = (h ^ uint8_t(c)) * 16777619u;
    std::seed_seq seq{19931222u, h, uint32_t(uint8_t(ch))};
    return std::mt19937(seq);
}

Variation RandomVariation(std::mt19937& rng)
{
    Variation v;
    v.scale = Uniform(rng, 0.88, 1.12);
    v.degrees = Uniform(rng, -6, 6);
    v.dx = int(std::lround(Uniform(rng, -6, 6)));
    v.dy = int(std::lround(Uniform(rng, -6, 6)));
    return v;
}

Hand::~Hand()
{
    if (face) FT_Done_Face(Face(face));
    if (lib) FT_Done_FreeType(static_cast<FT_Library>(lib));
}

bool Hand::Open(const std::string& path, const std::string& chars, std::string* why)
{
    const size_t slash = path.rfind('/');
    name = slash == std::string::npos ? path : path.substr(slash + 1);
    name = name.substr(0, name.rfind('.'));
    FT_Library l;
    if (FT_Init_FreeType(&l) != 0) return *why = "FreeType did not start", false;
    lib = l;
    FT_Face f;
    if (FT_New_Face(l, path.c_str(), 0, &f) != 0) return *why = "not found or not a font", false;
    face = f;
    for (char c : chars)
        if (FT_Get_Char_Index(f, FT_ULong(uint8_t(c))) == 0) return *why = std::string("has no ") + c, false;
    // The median height of the capitals at 100 pixels gives the size at
    // which this hand's capitals stand about 60 pixels tall.
    FT_Set_Pixel_Sizes(f, 0, 100);
    std::vector<int> heights;
    for (char c = 'A'; c <= 'Z'; ++c) {
        const Box box = InkBox(Render(f, c, nullptr));
        if (!box.empty()) heights.push_back(box.y1 - box.y0 + 1);
    }
    if (heights.empty()) return *why = "draws no capitals", false;
    std::nth_element(heights.begin(), heights.begin() + ptrdiff_t(heights.size() / 2), heights.end());
    pixels = int(std::lround(100.0 * INK_HEIGHT / heights[heights.size() / 2]));
    return true;
}

Strokes Hand::Write(char ch, const Variation& v) const
{
    FT_Face f = Face(face);
    FT_Set_Pixel_Sizes(f, 0, FT_UInt(pixels));
    auto render = [&](double scale) {
        const double a = v.degrees * std::numbers::pi / 180;
        const FT_Matrix m = {FT_Fixed(std::lround(scale * std::cos(a) * 65536)),
                             FT_Fixed(std::lround(-scale * std::sin(a) * 65536)),
                             FT_Fixed(std::lround(scale * std::sin(a) * 65536)),
                             FT_Fixed(std::lround(scale * std::cos(a) * 65536))};
        return Render(f, ch, &m);
    };
    Bitmap glyph = render(v.scale);
    Box box = InkBox(glyph);
    Strokes out;
    if (box.empty()) return out;
    // A character too wide or too tall for the box is written smaller, as a
    // hand would, rather than cut off at the pen's reach.
    const int reach = SIDE - 2 * PEN_MARGIN - 4, size = std::max(box.x1 - box.x0, box.y1 - box.y0) + 1;
    if (size > reach) {
        glyph = render(v.scale * reach / size);
        box = InkBox(glyph);
    }

    // The ink's box centred in the area, then moved by the hand's shift;
    // what would fall where the pen cannot go is left out.
    Bitmap area;
    area.w = area.h = SIDE;
    area.px.assign(size_t(SIDE * SIDE), 0);
    const int ox = (SIDE - (box.x1 - box.x0 + 1)) / 2 + v.dx - box.x0;
    const int oy = (SIDE - (box.y1 - box.y0 + 1)) / 2 + v.dy - box.y0;
    for (int y = box.y0; y <= box.y1; ++y)
        for (int x = box.x0; x <= box.x1; ++x) {
            const int ax = x + ox, ay = y + oy;
            if (glyph.at(x, y) && ax >= PEN_MARGIN && ay >= PEN_MARGIN && ax <= SIDE - 1 - PEN_MARGIN &&
                ay <= SIDE - 1 - PEN_MARGIN)
                area.ref(ax, ay) = 1;
        }
    return PenStrokes(area.px);
}

Strokes PenStrokes(const std::vector<uint8_t>& ink)
{
    Bitmap area;
    area.w = area.h = SIDE;
    area.px = ink;
    area.px.resize(size_t(SIDE * SIDE), 0);
    Thin(area);
    Strokes out;
    for (const std::vector<Point>& s : Trace(area)) {
        Stroke drag{s.front()};
        Simplify(s, 0, s.size() - 1, &drag);
        for (Point& p : drag) p = {p.x + AREA_BX, p.y + AREA_BY};
        out.push_back(std::move(drag));
    }
    return out;
}

void BoardMachine()
{
    pcat::reset(pcat::MouseDriver::ms);
    initmouse();
    MOJI_Reset();
    SetCHR_COLOR(INK);
    Fill(0, 0, pcat::WIDTH - 1, pcat::HEIGHT - 1, PAPER);
}

void Draw(const Strokes& strokes)
{
    Fill(AREA_BX + 1, AREA_BY + 1, AREA_EX - 1, AREA_EY - 1, PAPER);
    setcolor(INK);
    setfillstyle(SOLID_FILL, INK);
    for (const Stroke& s : strokes) {
        Point last = s.front();
        bar(last.x - 1, last.y - 1, last.x + 1, last.y + 1);
        for (const Point& p : s) {
            if (p == last) continue;  // the pointer did not move: no event
            setlinestyle(SOLID_LINE, 0xFFFF, THICK_WIDTH);
            line(last.x, last.y, p.x, p.y);
            setlinestyle(SOLID_LINE, 0xFFFF, NORM_WIDTH);
            last = p;
        }
    }
}

void ReadArea(int16_t* features) { GetFeature(AREA_BX + 2, AREA_BY + 2, AREA_EX - 2, AREA_EY - 2, features); }

std::string ScriptOf(const Strokes& strokes)
{
    std::string out;
    auto move = [&](Point p) { out += "move " + std::to_string(p.x) + " " + std::to_string(p.y) + "\n"; };
    for (const Stroke& s : strokes) {
        move(s.front());
        out += "down left\n";
        for (size_t i = 1; i < s.size(); ++i)
            if (!(s[i] == s[i - 1])) move(s[i]);
        out += "up left\n";
    }
    return out;
}
