#pragma once

#include <cstdint>
#include <cstring>

// Marks a pass that works on 256-bit vectors. On x86-64 such a pass is compiled twice, once for
// the baseline instruction set (each vector split into two halves) and once for processors with
// AVX2, and the loader picks the copy the processor can run. Everything the pass calls is inlined
// into each copy, so the helpers run with the copy's instructions. The build fuses no multiply into
// an add, so both copies give the same results to the bit. Fused operations would shorten the
// passes' recurrences (the default chain ran about 15 % faster with them), but the same session
// rendered on another machine would then give other samples. Other compilers and platforms build
// the baseline copy alone (clang does not take the two attributes together).
#if defined(__x86_64__) && defined(__ELF__) && defined(__GNUC__) && ! defined(__clang__)
    #define DEEPLINE_WIDE_VECTORS __attribute__ ((target_clones ("avx2", "default"), flatten))
#else
    #define DEEPLINE_WIDE_VECTORS
#endif

namespace wide
{
// Eight floats, the vector such a pass works on.
using Floats = float __attribute__ ((vector_size (32)));
// What comparing two of them gives: all bits set in a lane where the comparison holds.
using Mask = std::int32_t __attribute__ ((vector_size (32)));

// Eight consecutive floats from or to memory of any alignment.
inline Floats load (const float* from) noexcept
{
    Floats v;
    std::memcpy (&v, from, sizeof v);
    return v;
}

inline void store (float* to, Floats v) noexcept { std::memcpy (to, &v, sizeof v); }
} // namespace wide
