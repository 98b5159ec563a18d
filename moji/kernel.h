// The vector unit the engine's inner loops run on. Every kernel gives the
// same results; they differ only in speed. The widest the processor has is
// taken unless TALM_KERNEL names another, which the processor must have.
#pragma once

enum class Kernel { plain, sse2, avx2, avx512, simd128 };

// The name TALM_KERNEL takes for it: "plain", "sse2", "avx2", "avx512",
// "simd128" (WebAssembly's).
const char* KernelName(Kernel k);
// Whether this processor (and this build) can run it.
bool KernelAvailable(Kernel k);
// The kernel the program runs on: TALM_KERNEL's, else the widest available.
// A TALM_KERNEL that names none, or one the processor lacks, ends the
// program with a line on standard error and status 2, at its start.
Kernel KernelChosen();
// Every kernel this processor has, widest first; n set to how many.
const Kernel* KernelsAvailable(int& n);
