#pragma once

#include "dsp/vector/Lanes.h"

#include <cstddef>

namespace vec
{
// e^x for |x| <= 50, in place over a few vectors of doubles, to within a few units in the last
// place: x = n ln 2 + r with |r| <= ln 2 / 2, e^r from its Taylor series (the first omitted term is
// below 2e-16), and 2^n put straight into the exponent bits. The library call cannot be
// vectorised. Each value is a long chain of dependent multiply-adds; taking several vectors step by
// step gives the processor independent work while each step waits on the one before.
template <typename V, std::size_t count>
void exponentials (V (&x)[count]) noexcept
{
    using Mask = MaskOf<V>;
    constexpr double roundingShift = 6755399441055744.0; // 1.5 * 2^52: adding it rounds to an integer
    V shifted[count], r[count], p[count];
    for (std::size_t k = 0; k < count; ++k)
    {
        shifted[k] = x[k] * 1.4426950408889634 + roundingShift;
        const V n = shifted[k] - roundingShift;
        r[k] = (x[k] - n * 0.693145751953125) - n * 1.4286068203094173e-06;
        p[k] = broadcast<V> (1.0 / 479001600.0);
    }

    constexpr double inverseFactorials[] { 1.0 / 39916800.0, 1.0 / 3628800.0, 1.0 / 362880.0, 1.0 / 40320.0,
                                           1.0 / 5040.0, 1.0 / 720.0, 1.0 / 120.0, 1.0 / 24.0, 1.0 / 6.0,
                                           0.5, 1.0, 1.0 };
    for (const double c : inverseFactorials)
        for (std::size_t k = 0; k < count; ++k)
            p[k] = p[k] * r[k] + c;

    for (std::size_t k = 0; k < count; ++k)
    {
        const Mask exponent = ((Mask) shifted[k] - (Mask) broadcast<V> (roundingShift) + 1023) << 52;
        x[k] = p[k] * (V) exponent;
    }
}
} // namespace vec
