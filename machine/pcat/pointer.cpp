// The PC/AT driver's pointer. Like the real driver it draws the pointer into
// the picture itself, keeping the 16x16 pixels it covers so that hiding or
// moving it puts the picture back exactly.
#include <algorithm>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "machine/dos/dos.h"
#include "machine/pcat/pcat.h"

namespace pcat {

namespace {

// The arrow a reset installs: picture kept, arrow pixels inverted.
constexpr uint16_t DEFAULT_POINTER[16] = {0x8000, 0xC000, 0xA000, 0x9000, 0x8800, 0x8400, 0x8200, 0x8100,
                                          0x8080, 0x87C0, 0x9400, 0xAA00, 0xC500, 0x8500, 0x0280, 0x0300};

struct State {
    int hide = -1;                // shown at 0, never above
    uint16_t masks[32] = {};      // screen mask, then pointer mask (function 9)
    int hot_x = 0, hot_y = 0;
    bool nec_pattern = false;     // NEC function 12h BX=2 (see effective_masks)
    // The pointer as drawn: where its top-left pixel went and what it covers.
    bool drawn = false;
    int drawn_x = 0, drawn_y = 0;
    uint8_t under[16 * 16] = {};
    // The masks as one byte a pixel (see masks_changed).
    bool looks_valid = false;
    uint8_t keep[16 * 16] = {}, invert[16 * 16] = {};
    // The last erase, for a show that finds the picture as that erase left
    // it (see draw).
    uint32_t drawn_gen = 0;   // the picture's generation right after the draw
    bool parked = false;      // nothing was written between that draw and the erase
    int parked_x = 0, parked_y = 0;
    uint32_t parked_gen = 0;  // the generation right after the erase
    uint32_t shown_gen = 0;   // and right before it
};

State ptr;

uint16_t swap_bytes(uint16_t w) { return uint16_t(w << 8 | w >> 8); }

// Rows of the screen mask (ANDed) and pointer mask (exclusive-ored).
//
// The NEC driver takes its pointer pattern as a byte image, a row's left
// eight pixels in its first byte, which is why MOUSELIB hands it the words
// with their bytes exchanged and 0 in the second half. Function 12h with
// BX=2 tells it that the first half is such a pattern to be inverted onto the
// picture: the driver reads the bytes back into rows and keeps the picture
// elsewhere, so the pointer looks as the Microsoft driver draws the same
// shape. Until then (and always on the Microsoft driver) the 32 words are the
// two masks as given.
void effective_masks(uint16_t screen[16], uint16_t pointer[16]) {
    bool pattern = mousedrv::mouse_driver() == MouseDriver::nec && ptr.nec_pattern;
    for (int i = 0; i < 16; ++i) {
        screen[i] = pattern ? 0xFFFF : ptr.masks[i];
        pointer[i] = pattern ? swap_bytes(ptr.masks[i]) : ptr.masks[16 + i];
    }
}

// The part of the 16x16 block at (x, y) on the screen: rows r0..r1,
// columns c0..c1 of the block; false when none of it is.
struct Span {
    int r0, r1, c0, c1;
};
bool visible(int x, int y, Span* s) {
    s->r0 = std::max(0, -y);
    s->r1 = std::min(15, HEIGHT - 1 - y);
    s->c0 = std::max(0, -x);
    s->c1 = std::min(15, WIDTH - 1 - x);
    return s->r0 <= s->r1 && s->c0 <= s->c1;
}

uint8_t* at(int x, int y) { return picture().px + y * WIDTH + x; }

bool whole(const Span& s) { return s.r0 == 0 && s.r1 == 15 && s.c0 == 0 && s.c1 == 15; }

// A 16x16 buffer back onto the block's pixels on the screen: a row at a
// time, one 16-byte move for a whole row.
void restore(const uint8_t* buf, int x, int y, const Span& s) {
    if (whole(s)) {
        for (int r = 0; r < 16; ++r) std::memcpy(at(x, y + r), buf + r * 16, 16);
        return;
    }
    for (int r = s.r0; r <= s.r1; ++r) std::memcpy(at(x + s.c0, y + r), buf + r * 16 + s.c0, size_t(s.c1 - s.c0 + 1));
}

// Shape, hot spot or dialect changed: the byte masks are made again at the
// next draw, and a parked pointer no longer looks as it would be drawn.
void masks_changed() {
    ptr.looks_valid = false;
    ptr.parked = false;
}

void make_looks() {
    uint16_t screen[16], pointer[16];
    effective_masks(screen, pointer);
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 16; ++c) {
            uint16_t bit = uint16_t(0x8000 >> c);
            ptr.keep[r * 16 + c] = (screen[r] & bit) ? 15 : 0;
            ptr.invert[r * 16 + c] = (pointer[r] & bit) ? 15 : 0;
        }
    ptr.looks_valid = true;
}

void erase() {
    if (!ptr.drawn) return;
    Picture& p = picture();
    Span s;
    if (visible(ptr.drawn_x, ptr.drawn_y, &s)) {
        restore(ptr.under, ptr.drawn_x, ptr.drawn_y, s);
        ptr.parked = p.generation == ptr.drawn_gen;
        ptr.shown_gen = p.generation;
        p.touch();
        ptr.parked_x = ptr.drawn_x;
        ptr.parked_y = ptr.drawn_y;
        ptr.parked_gen = p.generation;
    }
    ptr.drawn = false;
}

void draw() {
    if (ptr.hide != 0 || ptr.drawn || mousedrv::mouse_driver() == MouseDriver::none) return;
    if (!ptr.looks_valid) make_looks();
    int x, y;
    mousedrv::mouse_position(&x, &y);
    ptr.drawn_x = x - ptr.hot_x;
    ptr.drawn_y = y - ptr.hot_y;
    ptr.drawn = true;
    Span s;
    if (!visible(ptr.drawn_x, ptr.drawn_y, &s)) return;
    Picture& p = picture();
    // Drawn where the last erase took it off, over the pixels that erase put
    // back, with nothing written since, nor between the draw before and that
    // erase: the picture comes out as it was before the erase, and keeps
    // that generation, so that a window that showed it has nothing to show
    // anew.
    const bool same = ptr.parked && p.generation == ptr.parked_gen && ptr.parked_x == ptr.drawn_x && ptr.parked_y == ptr.drawn_y;
    uint8_t* row = at(ptr.drawn_x, ptr.drawn_y);
    uint64_t changed = 0;
    if (whole(s)) {
#ifdef __SSE2__
        // A row is one 16-byte vector: saved, masked and written back.
        __m128i diff = _mm_setzero_si128();
        for (int i = 0; i < 16 * 16; i += 16, row += WIDTH) {
            const __m128i u = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row));
            __m128i* under = reinterpret_cast<__m128i*>(ptr.under + i);
            diff = _mm_or_si128(diff, _mm_xor_si128(u, _mm_loadu_si128(under)));
            _mm_storeu_si128(under, u);
            const __m128i k = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ptr.keep + i));
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ptr.invert + i));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(row), _mm_xor_si128(_mm_and_si128(u, k), v));
        }
        changed = _mm_movemask_epi8(_mm_cmpeq_epi8(diff, _mm_setzero_si128())) != 0xFFFF;
#else
        for (int i = 0; i < 16 * 16; i += 16, row += WIDTH) {
            // Eight pixels at a time in local words, which nothing else can
            // alias.
            uint64_t u[2], was[2], k[2], v[2];
            std::memcpy(u, row, 16);
            std::memcpy(was, ptr.under + i, 16);
            std::memcpy(k, ptr.keep + i, 16);
            std::memcpy(v, ptr.invert + i, 16);
            const uint64_t look[2] = {(u[0] & k[0]) ^ v[0], (u[1] & k[1]) ^ v[1]};
            changed |= (u[0] ^ was[0]) | (u[1] ^ was[1]);
            std::memcpy(ptr.under + i, u, 16);
            std::memcpy(row, look, 16);
        }
#endif
    } else {
        row += s.r0 * WIDTH;
        for (int r = s.r0; r <= s.r1; ++r, row += WIDTH)
            for (int c = s.c0; c <= s.c1; ++c) {
                const int i = r * 16 + c;
                const uint8_t look = uint8_t((row[c] & ptr.keep[i]) ^ ptr.invert[i]);
                changed |= row[c] ^ ptr.under[i];
                ptr.under[i] = row[c];
                row[c] = look;
            }
    }
    if (same && !changed)
        p.generation = ptr.shown_gen;
    else
        p.touch();
    ptr.drawn_gen = p.generation;
}

void redraw() {
    erase();
    draw();
}

// Function 0: hidden, the arrow, hot spot at its tip.
void reset_pointer() {
    erase();
    ptr = State{};
    for (int i = 0; i < 16; ++i) {
        ptr.masks[i] = 0xFFFF;
        ptr.masks[16 + i] = DEFAULT_POINTER[i];
    }
}

void fn_masks(dos::REGS& r, dos::SREGS& s) {
    const uint8_t* p = static_cast<const uint8_t*>(dos::far_pointer(s.es, r.dx));
    if (!p) return;
    erase();
    std::memcpy(ptr.masks, p, sizeof ptr.masks);
    masks_changed();
    ptr.hot_x = int16_t(r.bx);
    ptr.hot_y = int16_t(r.cx);
    draw();
}

void pointer_function(dos::REGS& r, dos::SREGS& s) {
    switch (r.ax) {
    case 0x01:
        if (ptr.hide < 0 && ++ptr.hide == 0) draw();
        break;
    case 0x02:
        if (ptr.hide-- == 0) erase();
        break;
    case 0x09: fn_masks(r, s); break;
    case 0x12:
        if (mousedrv::mouse_driver() == MouseDriver::nec) {
            erase();
            ptr.nec_pattern = r.bx == 2;
            masks_changed();
            draw();
        }
        break;
    default: break;
    }
}

const mousedrv::Pointer POINTER = {reset_pointer, redraw, pointer_function};

}  // namespace

void install_mouse(MouseDriver d) { mousedrv::install(d, WIDTH, HEIGHT, &POINTER); }

int mouse_hide_count() { return ptr.hide; }

}  // namespace pcat
