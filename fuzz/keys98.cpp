// Keys by name into the PC-9801's keyboard and out through DOS's console:
// every name is known or not without a fault, a known one is taken (its
// definition's bytes, or the break), and every byte read back is a byte.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "machine/dos/dos.h"
#include "machine/pc98/pc98.h"

namespace {

int breaks = 0;
void OnBreak(int) { ++breaks; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        pc98::reset();
        dos::set_console_input(pc98::keyboard_console());
        dos::signal(dos::SIGINT_, OnBreak);
        return true;
    }();
    (void)ready;
    pc98::key_clear();
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::size_t at = 0;
    while (at <= text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        const std::string name = text.substr(at, end - at);
        if (pc98::key_known(name.c_str()) != pc98::key_named(name.c_str())) std::abort();
        at = end + 1;
    }
    for (int n = 0; dos::kbhit() && n < 4000; ++n) {
        const int c = dos::getch();
        if (c < 0 || c > 255) std::abort();
    }
    return 0;
}
