// MOJI: which vector unit runs the kernels. TALM_KERNEL is read as the
// program starts, so that a name the processor cannot honour stops the
// program before it has done anything, not at its first reading.
#include "kernel.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

struct Named {
    Kernel k;
    const char* name;
};
// Widest first.
constexpr Named KERNELS[] = {
    {Kernel::avx512, "avx512"}, {Kernel::avx2, "avx2"}, {Kernel::simd128, "simd128"},
    {Kernel::sse2, "sse2"},     {Kernel::plain, "plain"},
};

Kernel FromEnvironment() {
    const char* want = std::getenv("TALM_KERNEL");
    Kernel widest = Kernel::plain;
    for (const Named& n : KERNELS)
        if (KernelAvailable(n.k)) {
            widest = n.k;
            break;
        }
    if (!want || !*want) return widest;
    for (const Named& n : KERNELS)
        if (std::strcmp(want, n.name) == 0) {
            if (KernelAvailable(n.k)) return n.k;
            std::fprintf(stderr, "TALM_KERNEL=%s: this processor has no %s (the widest it has is %s)\n", want, want,
                         KernelName(widest));
            std::exit(2);
        }
    std::fprintf(stderr, "TALM_KERNEL=%s: not a kernel (avx512, avx2, sse2, plain)\n", want);
    std::exit(2);
}

// Read before main, in every program the engine is linked into.
[[maybe_unused]] const bool CHECKED = (KernelChosen(), true);

}  // namespace

const char* KernelName(Kernel k) {
    for (const Named& n : KERNELS)
        if (n.k == k) return n.name;
    return "?";
}

bool KernelAvailable(Kernel k) {
    switch (k) {
    case Kernel::plain: return true;
#if defined(__x86_64__) || defined(__i386__)
    case Kernel::sse2: return true;
    case Kernel::avx2:
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
    case Kernel::avx512:
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
               __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("popcnt");
#endif
#if defined(__wasm_simd128__)
    case Kernel::simd128: return true;
#endif
    default: return false;
    }
}

Kernel KernelChosen() {
    static const Kernel chosen = FromEnvironment();
    return chosen;
}

const Kernel* KernelsAvailable(int& n) {
    static Kernel have[sizeof KERNELS / sizeof KERNELS[0]];
    static int count = -1;
    if (count < 0) {
        count = 0;
        for (const Named& k : KERNELS)
            if (KernelAvailable(k.k)) have[count++] = k.k;
    }
    n = count;
    return have;
}
