// The input-script reader on the screens and keys of both machines: any
// text is read or refused with FILE:LINE, and what is read stays on the
// screen and within the step bound.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "machine/front/front.h"
#include "machine/pc98/pc98.h"
#include "machine/pcat/pcat.h"

namespace {

void Parse(const front::Machine& m, const std::string& text) {
    front::Script s;
    std::string error;
    if (!front::parse_script(text, "f.talm", m, &s, &error)) {
        if (error.rfind("f.talm:", 0) != 0) std::abort();
        return;
    }
    if (s.steps.size() > front::MAX_STEPS) std::abort();
    for (const front::Step& st : s.steps) {
        if (st.op == front::Op::move && (st.a < 0 || st.a > m.width || st.b < 0 || st.b > m.height)) std::abort();
        if (st.op == front::Op::key && !m.key_known(st.key)) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const front::Machine at = pcat::front_machine();
    static const front::Machine n98 = pc98::front_machine();
    const std::string text(reinterpret_cast<const char*>(data), size);
    Parse(at, text);
    Parse(n98, text);
    return 0;
}
