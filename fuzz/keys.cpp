// Keys by name into the PC/AT's BIOS keyboard and out through DOS and PLIO
// as the program reads them: every name is known or not without a fault,
// a known one puts its word in the buffer (or raises the break), and every
// code read back is a byte.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "machine/dos/dos.h"
#include "machine/pcat/pcat.h"
#include "plio.h"

namespace {

int breaks = 0;
void OnBreak(int) { ++breaks; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        pcat::reset();
        dos::set_console_input(pcat::keyboard_console());
        dos::signal(dos::SIGINT_, OnBreak);
        return true;
    }();
    (void)ready;
    pcat::key_clear();
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::size_t at = 0;
    while (at <= text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        const std::string name = text.substr(at, end - at);
        const bool known = pcat::key_known(name.c_str());
        if (known != pcat::key_named(name.c_str())) std::abort();
        if (pcat::key_word(name.c_str()) != 0 && !known) std::abort();
        at = end + 1;
    }
    for (int n = 0; KbHit() && n < 1000; ++n) {
        const int c = GetCh();
        if (c < 0 || c > 255) std::abort();
    }
    return 0;
}
