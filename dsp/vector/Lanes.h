#pragma once

#include <cstdint>
#include <cstring>

// The plug-in's vector layer: every vector type, load, store and blend, and the choice between
// instruction sets. Stages say what they compute on values of type V (a float, a double or a
// vector of them, with the usual operators) and call in here where a measured hot spot needs
// lanes; none declares a vector type of its own.
//
// The types are the vector extension that GCC and clang share, so the same code builds for x86-64
// and for ARM. A vector wider than the processor's registers is split by the compiler.

namespace vec
{
namespace detail
{
template <typename T, int N>
struct LanesOf;
// GCC does not take a vector size that depends on a template parameter, so each width is spelt out.
template <> struct LanesOf<float, 2> { using type = float __attribute__ ((vector_size (8))); };
template <> struct LanesOf<float, 4> { using type = float __attribute__ ((vector_size (16))); };
template <> struct LanesOf<float, 8> { using type = float __attribute__ ((vector_size (32))); };
template <> struct LanesOf<double, 2> { using type = double __attribute__ ((vector_size (16))); };
template <> struct LanesOf<double, 4> { using type = double __attribute__ ((vector_size (32))); };
} // namespace detail

// N values of type T side by side, each in its own lane.
template <typename T, int N>
using Lanes = typename detail::LanesOf<T, N>::type;

// What comparing two vectors gives: all bits set in a lane where the comparison holds.
template <typename V>
using MaskOf = decltype (V {} < V {});

template <typename V>
inline constexpr int laneCount = (int) (sizeof (V) / sizeof (V {}[0]));

// Every lane set to value.
template <typename V, typename T>
V broadcast (T value) noexcept
{
    // Subtracting +0 leaves every value as it is, -0 included.
    using Element = decltype (V {}[0] + 0);
    return (Element) value - V {};
}

// Consecutive values from or to memory of any alignment.
template <typename V, typename T>
V load (const T* from) noexcept
{
    V v;
    std::memcpy (&v, from, sizeof v);
    return v;
}

template <typename T, typename V>
void store (T* to, V v) noexcept
{
    std::memcpy (to, &v, sizeof v);
}

// Lane by lane, taken where the mask is set and kept elsewhere. Written as a choice, so that the
// compiler can turn a comparison and a blend into one minimum, maximum or blend instruction.
template <typename V>
V blend (MaskOf<V> mask, V taken, V kept) noexcept
{
    return mask ? taken : kept;
}

// Lane by lane |v|: the sign bit cleared, so a NaN stays a NaN.
template <typename V>
V abs (V v) noexcept
{
    return (V) ((MaskOf<V>) v & ~(MaskOf<V>) (-V {}));
}

// Lane by lane into another element type of the same lane count.
template <typename To, typename V>
To convert (V v) noexcept
{
    return __builtin_convertvector (v, To);
}

template <typename V>
auto sum (V v) noexcept
{
    auto total = v[0];
    for (int l = 1; l < laneCount<V>; ++l)
        total += v[l];
    return total;
}

// Runs a pass with the widest vectors that the processor offers. On x86-64 with GCC the pass is
// compiled twice, for the baseline instruction set (each 256-bit vector split in two halves) and
// for processors with AVX2, and the loader picks the copy the processor can run. Everything the pass
// calls is inlined into each copy, so it runs with the copy's instructions. The build fuses no
// multiply into an add, so both copies give the same results to the bit; fused operations would
// shorten the recurrences, but the same session rendered on another machine would then give other
// samples. Elsewhere (clang, ARM, where NEON is always there) the pass is compiled once.
#if defined(__x86_64__) && defined(__ELF__) && defined(__GNUC__) && ! defined(__clang__)
template <typename Pass>
__attribute__ ((target_clones ("avx2", "default"), flatten)) void wide (Pass&& pass) noexcept
{
    pass();
}
#else
template <typename Pass>
void wide (Pass&& pass) noexcept
{
    pass();
}
#endif
} // namespace vec
