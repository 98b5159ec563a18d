// The PC-9801's I/O ports, as the program reaches them (port 6Ah, the
// display mode register, among them).
//
// The speaker is the timer's counter 1 (ports 3FDFh mode, 3FDBh the divisor
// of 2457600 Hz, low byte then high byte) gated by port 37h (06h on, 07h
// off); a sound is heard, with its pitch and length, when it is switched off.
// sound and nosound do the same in one call each.
#pragma once

#include <cstdint>

void outportb(unsigned port, uint8_t value);
uint8_t inportb(unsigned port);

void sound(unsigned hz);  // the speaker on at `hz` (0 or more than the timer can: nothing)
void nosound();
