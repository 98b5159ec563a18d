// ocr98's graphics console: any bytes of console output through ConsolePut
// (text, control codes, escape sequences cut or overlong, in any order), and
// any complete sequence through ConsoleEscape, draw on the GA-1024 board
// without a fault.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "graphics.h"
#include "machine/dos/dos.h"
#include "machine/pc98/pc98.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        pc98::reset();
        int driver = DETECT, mode = 0;
        initgraph(&driver, &mode, "");
        return graphresult() == grOk;
    }();
    if (!ready) std::abort();
    // The console keeps its state from one input to the next; start each
    // from plain attributes, the cursor shown, at the top left.
    for (const char* s = "\033[m\033[>5l"; *s; ++s) ConsolePut(uint8_t(*s));
    ACCELA_locate(1, 1);
    if (size > 0 && data[0] == 0xFF) {
        // A whole sequence as ConsoleEscape takes it: ESC, then the rest up
        // to the first NUL.
        std::string seq = "\033" + std::string(reinterpret_cast<const char*>(data + 1), size - 1);
        seq = seq.c_str();
        ConsoleEscape(seq.c_str());
        return 0;
    }
    for (size_t i = 0; i < size; ++i) ConsolePut(data[i]);
    return 0;
}
