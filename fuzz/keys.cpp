// Keys by name into a machine's keyboard and out as the program reads them:
// every name is known or not without a fault, a known one is taken (its
// BIOS word, or its definition's bytes on the PC-9801, or the break), and
// every code read back is a byte. Built once for each machine.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "machine/dos/dos.h"
#ifdef TALM_PC98
#include "machine/pc98/pc98.h"
namespace machine = pc98;
// GetCh on the PC-9801 is DOS's plain console read.
int KbHit() { return dos::kbhit(); }
int GetCh() { return dos::getch(); }
constexpr int MAX_CODES = 4000;  // a definition sends several bytes
#else
#include "machine/pcat/pcat.h"
#include "plio.h"
namespace machine = pcat;
constexpr int MAX_CODES = 1000;
#endif

namespace {

int breaks = 0;
void OnBreak(int) { ++breaks; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        machine::reset();
        dos::set_console_input(machine::keyboard_console());
        dos::signal(dos::SIGINT_, OnBreak);
        return true;
    }();
    (void)ready;
    machine::key_clear();
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::size_t at = 0;
    while (at <= text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        const std::string name = text.substr(at, end - at);
        const bool known = machine::key_known(name.c_str());
        if (known != machine::key_named(name.c_str())) std::abort();
#ifndef TALM_PC98
        if (pcat::key_word(name.c_str()) != 0 && !known) std::abort();
#endif
        at = end + 1;
    }
    for (int n = 0; KbHit() && n < MAX_CODES; ++n) {
        const int c = GetCh();
        if (c < 0 || c > 255) std::abort();
    }
    return 0;
}
