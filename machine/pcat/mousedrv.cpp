// The INT 33h mouse driver of the PC/AT: Microsoft-compatible, or the NEC
// dialect. Like the real driver it draws the pointer into the picture itself,
// keeping the 16x16 pixels it covers so that hiding or moving it puts the
// picture back exactly.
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

struct Driver {
    MouseDriver kind = MouseDriver::none;
    int x = WIDTH / 2, y = HEIGHT / 2;
    bool left = false, right = false;
    int hide = -1;                // shown at 0, never above
    int rate_x = 8, rate_y = 8;   // mickeys per 8 pixels
    int acc_x = 0, acc_y = 0;     // mickeys * 8 not yet turned into pixels
    int min_x = 0, max_x = WIDTH - 1, min_y = 0, max_y = HEIGHT - 1;
    uint16_t masks[32] = {};      // screen mask, then pointer mask (function 9)
    int hot_x = 0, hot_y = 0;
    bool nec_pattern = false;     // NEC function 12h BX=2 (see effective_masks)
    int presses[2] = {}, releases[2] = {};
    int press_x[2] = {}, press_y[2] = {};
    uint16_t event_mask = 0, handler_seg = 0, handler_off = 0;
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

Driver drv;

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
    bool pattern = drv.kind == MouseDriver::nec && drv.nec_pattern;
    for (int i = 0; i < 16; ++i) {
        screen[i] = pattern ? 0xFFFF : drv.masks[i];
        pointer[i] = pattern ? swap_bytes(drv.masks[i]) : drv.masks[16 + i];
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
    drv.looks_valid = false;
    drv.parked = false;
}

void make_looks() {
    uint16_t screen[16], pointer[16];
    effective_masks(screen, pointer);
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 16; ++c) {
            uint16_t bit = uint16_t(0x8000 >> c);
            drv.keep[r * 16 + c] = (screen[r] & bit) ? 15 : 0;
            drv.invert[r * 16 + c] = (pointer[r] & bit) ? 15 : 0;
        }
    drv.looks_valid = true;
}

void erase() {
    if (!drv.drawn) return;
    Picture& p = picture();
    Span s;
    if (visible(drv.drawn_x, drv.drawn_y, &s)) {
        restore(drv.under, drv.drawn_x, drv.drawn_y, s);
        drv.parked = p.generation == drv.drawn_gen;
        drv.shown_gen = p.generation;
        p.touch();
        drv.parked_x = drv.drawn_x;
        drv.parked_y = drv.drawn_y;
        drv.parked_gen = p.generation;
    }
    drv.drawn = false;
}

void draw() {
    if (drv.hide != 0 || drv.drawn || drv.kind == MouseDriver::none) return;
    if (!drv.looks_valid) make_looks();
    drv.drawn_x = drv.x - drv.hot_x;
    drv.drawn_y = drv.y - drv.hot_y;
    drv.drawn = true;
    Span s;
    if (!visible(drv.drawn_x, drv.drawn_y, &s)) return;
    Picture& p = picture();
    // Drawn where the last erase took it off, over the pixels that erase put
    // back, with nothing written since, nor between the draw before and that
    // erase: the picture comes out as it was before the erase, and keeps
    // that generation, so that a window that showed it has nothing to show
    // anew.
    const bool same = drv.parked && p.generation == drv.parked_gen && drv.parked_x == drv.drawn_x && drv.parked_y == drv.drawn_y;
    uint8_t* row = at(drv.drawn_x, drv.drawn_y);
    uint64_t changed = 0;
    if (whole(s)) {
#ifdef __SSE2__
        // A row is one 16-byte vector: saved, masked and written back.
        __m128i diff = _mm_setzero_si128();
        for (int i = 0; i < 16 * 16; i += 16, row += WIDTH) {
            const __m128i u = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row));
            __m128i* under = reinterpret_cast<__m128i*>(drv.under + i);
            diff = _mm_or_si128(diff, _mm_xor_si128(u, _mm_loadu_si128(under)));
            _mm_storeu_si128(under, u);
            const __m128i k = _mm_loadu_si128(reinterpret_cast<const __m128i*>(drv.keep + i));
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(drv.invert + i));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(row), _mm_xor_si128(_mm_and_si128(u, k), v));
        }
        changed = _mm_movemask_epi8(_mm_cmpeq_epi8(diff, _mm_setzero_si128())) != 0xFFFF;
#else
        for (int i = 0; i < 16 * 16; i += 16, row += WIDTH) {
            // Eight pixels at a time in local words, which nothing else can
            // alias.
            uint64_t u[2], was[2], k[2], v[2];
            std::memcpy(u, row, 16);
            std::memcpy(was, drv.under + i, 16);
            std::memcpy(k, drv.keep + i, 16);
            std::memcpy(v, drv.invert + i, 16);
            const uint64_t look[2] = {(u[0] & k[0]) ^ v[0], (u[1] & k[1]) ^ v[1]};
            changed |= (u[0] ^ was[0]) | (u[1] ^ was[1]);
            std::memcpy(drv.under + i, u, 16);
            std::memcpy(row, look, 16);
        }
#endif
    } else {
        row += s.r0 * WIDTH;
        for (int r = s.r0; r <= s.r1; ++r, row += WIDTH)
            for (int c = s.c0; c <= s.c1; ++c) {
                const int i = r * 16 + c;
                const uint8_t look = uint8_t((row[c] & drv.keep[i]) ^ drv.invert[i]);
                changed |= row[c] ^ drv.under[i];
                drv.under[i] = row[c];
                row[c] = look;
            }
    }
    if (same && !changed)
        p.generation = drv.shown_gen;
    else
        p.touch();
    drv.drawn_gen = p.generation;
}

void redraw() {
    erase();
    draw();
}

int buttons() { return (drv.left ? 1 : 0) | (drv.right ? 2 : 0); }

// The program's event handler (function 0Ch), called as the driver's
// interrupt would call it: AX the condition, BX buttons, CX/DX position.
void notify(uint16_t condition) {
    if (!(drv.event_mask & condition)) return;
    dos::Vector fn = dos::far_code(drv.handler_seg, drv.handler_off);
    if (!fn) return;
    dos::REGS r;
    r.ax = condition;
    r.bx = uint16_t(buttons());
    r.cx = uint16_t(drv.x);
    r.dx = uint16_t(drv.y);
    dos::SREGS s;
    fn(r, s);
}

void place(int x, int y) {
    x = std::clamp(x, drv.min_x, drv.max_x);
    y = std::clamp(y, drv.min_y, drv.max_y);
    if (x == drv.x && y == drv.y) return;
    drv.x = x;
    drv.y = y;
    redraw();
    notify(1);
}

void set_range(int a, int b, int* lo, int* hi) {
    *lo = std::min(a, b);
    *hi = std::max(a, b);
    int x = std::clamp(drv.x, drv.min_x, drv.max_x), y = std::clamp(drv.y, drv.min_y, drv.max_y);
    if (x != drv.x || y != drv.y) {
        drv.x = x;
        drv.y = y;
        redraw();
    }
}

void fn_reset(dos::REGS& r) {
    erase();
    drv.hide = -1;
    drv.x = WIDTH / 2;
    drv.y = HEIGHT / 2;
    drv.rate_x = drv.rate_y = 8;
    drv.acc_x = drv.acc_y = 0;
    drv.min_x = 0;
    drv.max_x = WIDTH - 1;
    drv.min_y = 0;
    drv.max_y = HEIGHT - 1;
    for (int i = 0; i < 16; ++i) {
        drv.masks[i] = 0xFFFF;
        drv.masks[16 + i] = DEFAULT_POINTER[i];
    }
    drv.hot_x = drv.hot_y = 0;
    drv.nec_pattern = false;
    masks_changed();
    std::memset(drv.presses, 0, sizeof drv.presses);
    std::memset(drv.releases, 0, sizeof drv.releases);
    drv.event_mask = 0;
    r.ax = 0xFFFF;
    r.bx = 2;
}

void fn_status(dos::REGS& r) {
    dos::mouse_polled();  // the host hands over what the hand did first
    r.cx = uint16_t(drv.x);
    r.dx = uint16_t(drv.y);
    if (drv.kind == MouseDriver::nec) {
        r.ax = drv.left ? 0xFFFF : 0;
        r.bx = drv.right ? 0xFFFF : 0;
    } else {
        r.bx = uint16_t(buttons());
    }
}

void fn_press_count(dos::REGS& r) {
    int b = r.bx == 1 ? 1 : 0;
    r.ax = uint16_t(buttons());
    r.bx = uint16_t(drv.presses[b]);
    r.cx = uint16_t(drv.press_x[b]);
    r.dx = uint16_t(drv.press_y[b]);
    drv.presses[b] = 0;
}

void fn_masks(dos::REGS& r, dos::SREGS& s) {
    const uint8_t* p = static_cast<const uint8_t*>(dos::far_pointer(s.es, r.dx));
    if (!p) return;
    erase();
    std::memcpy(drv.masks, p, sizeof drv.masks);
    masks_changed();
    drv.hot_x = int16_t(r.bx);
    drv.hot_y = int16_t(r.cx);
    draw();
}

[[gnu::noinline]] void int33_other(dos::REGS& r, dos::SREGS& s);

// The program asks for the position and buttons on every pass of its loop:
// that call goes straight through.
void int33(dos::REGS& r, dos::SREGS& s) {
    if (r.ax == 0x03)
        fn_status(r);
    else
        int33_other(r, s);
}

void int33_other(dos::REGS& r, dos::SREGS& s) {
    bool nec = drv.kind == MouseDriver::nec;
    switch (r.ax) {
    case 0x00: fn_reset(r); break;
    case 0x01:
        if (drv.hide < 0 && ++drv.hide == 0) draw();
        break;
    case 0x02:
        if (drv.hide-- == 0) erase();
        break;
    case 0x03: fn_status(r); break;
    case 0x04: place(int16_t(r.cx), int16_t(r.dx)); break;
    case 0x05: fn_press_count(r); break;
    case 0x07:
        if (!nec) set_range(int16_t(r.cx), int16_t(r.dx), &drv.min_x, &drv.max_x);
        break;
    case 0x08:
        if (!nec) set_range(int16_t(r.cx), int16_t(r.dx), &drv.min_y, &drv.max_y);
        break;
    case 0x09: fn_masks(r, s); break;
    case 0x0C:
        drv.event_mask = r.cx;
        drv.handler_seg = s.es;
        drv.handler_off = r.dx;
        break;
    case 0x0F:
        // Below 1 mickey per 8 pixels the ratio means nothing; the driver keeps 1.
        drv.rate_x = std::max<int>(1, int16_t(r.cx));
        drv.rate_y = std::max<int>(1, int16_t(r.dx));
        break;
    case 0x10:
        if (nec) set_range(int16_t(r.cx), int16_t(r.dx), &drv.min_x, &drv.max_x);
        break;
    case 0x11:
        if (nec) set_range(int16_t(r.cx), int16_t(r.dx), &drv.min_y, &drv.max_y);
        break;
    case 0x12:
        if (nec) {
            erase();
            drv.nec_pattern = r.bx == 2;
            masks_changed();
            draw();
        }
        break;
    default: break;  // functions this driver does not have leave the registers alone
    }
}

// Mickeys to pixels at `rate` mickeys per 8 pixels; the remainder is kept so
// that slow motion is not lost.
int mickeys_to_pixels(int mickeys, int rate, int* acc) {
    *acc += mickeys * 8;
    int px = *acc / rate;
    *acc -= px * rate;
    return px;
}

}  // namespace

void install_mouse(MouseDriver d) {
    erase();
    drv = Driver{};
    drv.kind = d;
    dos::REGS r;
    fn_reset(r);
    dos::setvect(0x33, d == MouseDriver::none ? nullptr : int33);
}

MouseDriver mouse_driver() { return drv.kind; }

void mouse_move_to(int x, int y) { place(x, y); }

void mouse_move_by(int mickeys_x, int mickeys_y) {
    int dx = mickeys_to_pixels(mickeys_x, drv.rate_x, &drv.acc_x);
    int dy = mickeys_to_pixels(mickeys_y, drv.rate_y, &drv.acc_y);
    place(drv.x + dx, drv.y + dy);
}

void mouse_button(int button, bool down) {
    bool& b = button == 0 ? drv.left : drv.right;
    if (button < 0 || button > 1 || b == down) return;
    b = down;
    int i = button;
    if (down) {
        ++drv.presses[i];
        drv.press_x[i] = drv.x;
        drv.press_y[i] = drv.y;
    } else {
        ++drv.releases[i];
    }
    notify(uint16_t(1 << (1 + 2 * i + (down ? 0 : 1))));
}

void mouse_position(int* x, int* y) {
    *x = drv.x;
    *y = drv.y;
}

int mouse_rate_x() { return drv.rate_x; }
int mouse_rate_y() { return drv.rate_y; }
int mouse_hide_count() { return drv.hide; }

}  // namespace pcat
