// The VGA picture of the PC/AT: 640x480 pixels of 16 colours, one byte a
// pixel, row after row. The BGI reads and writes it in place.
#pragma once

#include <cstdint>

namespace pcat {

constexpr int WIDTH = 640;
constexpr int HEIGHT = 480;

struct Picture {
    uint8_t px[WIDTH * HEIGHT] = {};  // colour index 0..15, row after row
    // Changes with every write. A value always stands for one content of
    // px: the mouse driver may hand back the value of an earlier, identical
    // picture, so new values come from `issued`, never from generation + 1.
    uint32_t generation = 0;
    uint32_t issued = 0;
    bool graphics = false;  // graphics mode on

    uint8_t get(int x, int y) const { return px[y * WIDTH + x]; }
    void set(int x, int y, uint8_t c) {
        px[y * WIDTH + x] = c & 15;
        touch();
    }
    void touch() { generation = ++issued; }
    static bool inside(int x, int y) { return x >= 0 && y >= 0 && x < WIDTH && y < HEIGHT; }
};

// Inline, so a pixel read is a load.
inline Picture the_picture{};
inline Picture& picture() { return the_picture; }

}  // namespace pcat
