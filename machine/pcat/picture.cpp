// The VGA picture of the PC/AT and the colours its DAC shows by default.
#include "machine/pcat/pcat.h"

namespace pcat {

Picture& picture() {
    // Built on first use, so a driver or test touching it during static
    // start-up never sees an unconstructed picture.
    static Picture p;
    return p;
}

const uint8_t PALETTE[16][3] = {
    {0, 0, 0},       {0, 0, 170},     {0, 170, 0},     {0, 170, 170},
    {170, 0, 0},     {170, 0, 170},   {170, 85, 0},    {170, 170, 170},
    {85, 85, 85},    {85, 85, 255},   {85, 255, 85},   {85, 255, 255},
    {255, 85, 85},   {255, 85, 255},  {255, 255, 85},  {255, 255, 255},
};

}  // namespace pcat
