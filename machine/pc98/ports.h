// The PC-9801's I/O ports, as the program reaches them (port 6Ah, the
// display mode register, among them).
#pragma once

#include <cstdint>

void outportb(unsigned port, uint8_t value);
uint8_t inportb(unsigned port);
