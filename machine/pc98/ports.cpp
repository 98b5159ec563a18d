// The PC-9801's I/O ports: the display mode register (6Ah), the speaker
// (timer counter 1 and its gate), and the INT 29h console output that DOS
// starts with.
#include "machine/pc98/ports.h"

#include <cstdio>

#include "machine/dos/dos.h"
#include "machine/pc98/pc98.h"

namespace pc98 {

namespace {

constexpr unsigned TIMER_HZ = 2457600;  // the timer's input clock

struct Ports {
    uint8_t mode = 0xFF;  // port 6Ah, FFh until written
    int mode_writes = 0;
    uint16_t divisor = 0;
    bool high_next = false;  // the divisor's high byte comes next
    bool speaker_on = false;
    unsigned speaker_hz = 0;
    uint32_t speaker_since = 0;
};

Ports ports;

unsigned pitch() { return ports.divisor ? TIMER_HZ / ports.divisor : 0; }

void speaker(bool on) {
    if (on == ports.speaker_on) return;
    ports.speaker_on = on;
    if (on) {
        ports.speaker_hz = pitch();
        ports.speaker_since = dos::clock_ms();
        return;
    }
    unsigned ms = unsigned(dos::clock_ms() - ports.speaker_since);
    if (ports.speaker_hz) dos::beep(ports.speaker_hz, ms);
}

// DOS's own fast console output: the byte to the host's standard output, a
// BEL also to the speaker while graphics are on.
void int29(dos::REGS& r, dos::SREGS&) {
    char c = char(r.ax & 0xFF);
    std::fwrite(&c, 1, 1, stdout);
    std::fflush(stdout);
    if (c == '\a' && dos::graphics()) dos::beep(BEEP_HZ, BEEP_MS);
}

}  // namespace

uint8_t display_mode() { return ports.mode; }
int display_mode_writes() { return ports.mode_writes; }

void reset_ports() {
    ports = Ports{};
    dos::setvect(0x29, int29);
}

}  // namespace pc98

using namespace pc98;

void outportb(unsigned port, uint8_t value) {
    switch (port) {
    case 0x6A:
        ports.mode = value;
        ++ports.mode_writes;
        break;
    case 0x3FDF:  // timer mode: a new divisor follows, low byte first
        ports.high_next = false;
        break;
    case 0x3FDB:
        if (ports.high_next)
            ports.divisor = uint16_t((ports.divisor & 0xFF) | value << 8);
        else
            ports.divisor = uint16_t((ports.divisor & 0xFF00) | value);
        ports.high_next = !ports.high_next;
        break;
    case 0x37:  // system port C, bit 3: 0 sounds the speaker
        if ((value & 0xFE) == 0x06) speaker(!(value & 1));
        break;
    default: break;
    }
}

// Only what was written can be read back here; other ports answer FFh, as
// nothing on the bus drives them.
uint8_t inportb(unsigned port) { return port == 0x6A ? ports.mode : 0xFF; }

void sound(unsigned hz) {
    if (hz == 0 || hz > TIMER_HZ) return;
    unsigned d = TIMER_HZ / hz;
    if (d > 0xFFFF) return;
    nosound();
    outportb(0x3FDF, 0x76);
    outportb(0x3FDB, uint8_t(d & 0xFF));
    outportb(0x3FDB, uint8_t(d >> 8));
    outportb(0x37, 0x06);
    ports.speaker_hz = hz;  // what was asked for, not the divisor's rounding
}

void nosound() { outportb(0x37, 0x07); }
