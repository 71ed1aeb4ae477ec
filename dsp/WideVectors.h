#pragma once

// Marks a pass that works on 256-bit vectors. On x86-64 such a pass is compiled twice, once for
// the baseline instruction set (each vector split into two halves) and once for processors with
// AVX2, and the loader picks the copy the processor can run. Everything the pass calls is inlined
// into each copy, so the helpers run with the copy's instructions. Neither copy fuses a multiply
// into an add, so both give the same results to the bit. Other compilers and platforms build the
// baseline copy alone (clang does not take the two attributes together).
#if defined(__x86_64__) && defined(__ELF__) && defined(__GNUC__) && ! defined(__clang__)
    #define DEEPLINE_WIDE_VECTORS __attribute__ ((target_clones ("avx2", "default"), flatten))
#else
    #define DEEPLINE_WIDE_VECTORS
#endif
