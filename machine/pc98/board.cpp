// The GA-1024 board itself: its two planes, its registers, and the picture a
// person sees, with the input-method line and the hardware cursor laid over
// the plane shown. The GA library (ga.cpp) draws into it.
#include <cstring>

#include "machine/pc98/pc98.h"

namespace pc98 {

namespace {

uint8_t planes[PLANES][WIDTH * HEIGHT];
Board brd;

}  // namespace

// Drawing in ga.cpp writes through this pointer, so it must move whenever the active plane
// changes, as GAsetActivePlane does.
uint8_t* active_pixels = planes[0];

Board& board() { return brd; }

namespace {
GaInstall ga_install = GaInstall::installed;  // the hardware: a reset keeps it
}  // namespace

void install_ga(GaInstall g) { ga_install = g; }

bool ga_install_named(const char* name, GaInstall* out) {
    // Null or empty counts as installed; an unknown name returns false and leaves *out untouched.
    if (!name || !*name || !std::strcmp(name, "installed"))
        *out = GaInstall::installed;
    else if (!std::strcmp(name, "missing"))
        *out = GaInstall::missing;
    else if (!std::strcmp(name, "nodriver"))
        *out = GaInstall::nodriver;
    else
        return false;
    return true;
}

// Empty for both missing and nodriver, so GAinit's comparison fails in either case.
const char* ga_driver_name() { return ga_install == GaInstall::installed ? "$GA-1024" : ""; }

bool ga_board_present() { return ga_install != GaInstall::missing; }

void reset_board() {
    std::memset(planes, 0, sizeof planes);
    // The count is carried over the fresh Board and raised, so the reset itself shows as a change.
    uint32_t gen = brd.generation;
    brd = Board{};
    brd.generation = gen + 1;
    active_pixels = planes[0];
}
uint8_t* plane(int p) { return planes[p]; }

void screen(uint8_t* out) {
    if (!brd.on || !brd.crt) {
        std::memset(out, 0, WIDTH * HEIGHT);
        return;
    }
    // The overlays below go into this copy only, so GAsaveImage and GAcopyImage never pick them up
    // from the plane.
    std::memcpy(out, planes[brd.visual], WIDTH * HEIGHT);
    if (brd.fep) {
        const uint8_t* mode = glyph('A');
        for (int r = 0; r < FEP_ROWS; ++r) {
            // Widened before adding, since a program may pass a position near the limit of int.
            long long y = (long long)brd.fep_y + r;
            if (y < 0 || y >= HEIGHT) continue;
            uint8_t* row = out + y * WIDTH;
            std::memset(row, brd.fep_colours[0], WIDTH);
            for (int c = 0; c < 8; ++c)
                if (mode[r] & (0x80 >> c)) row[c] = brd.fep_colours[7];
        }
    }
    if (brd.cursor_shown) {
        for (int r = 0; r < CURSOR; ++r) {
            long long y = (long long)brd.cursor_y + r;
            if (y < 0 || y >= HEIGHT) continue;
            for (int c = 0; c < CURSOR; ++c) {
                long long x = (long long)brd.cursor_x + c;
                if (x < 0 || x >= WIDTH) continue;
                // Four bytes a row, leftmost pixel in the high bit: r = 2, c = 10 reads byte 9,
                // bit 0x20.
                uint8_t bit = uint8_t(0x80 >> (c & 7));
                uint8_t& v = out[y * WIDTH + x];
                // AND 1 with XOR 0 keeps the pixel, 1 with 1 inverts it, 0 with 0 gives 0, and 0
                // with 1 gives 0xFF; the AND must come first.
                if (!(brd.cursor_and[r * 4 + c / 8] & bit)) v = 0;
                if (brd.cursor_xor[r * 4 + c / 8] & bit) v ^= 0xFF;
            }
        }
    }
}

}  // namespace pc98
