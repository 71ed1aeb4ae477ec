#pragma once

#include "dsp/Biquad.h"

#include <cmath>
#include <cstddef>
#include <type_traits>

// One test per block tells whether a stage's state is still finite: the sum of its values is
// non-finite as soon as one of them is.
namespace qm::finite
{
// A filter section's state: its two values.
inline double sum (const Biquad& section) noexcept
{
    return (double) section.s1 + (double) section.s2;
}

// The sum of a value, a section, an array of them or a vector of lanes, in double precision.
template <typename T>
double sum (const T& value) noexcept
{
    if constexpr (std::is_arithmetic_v<T>)
    {
        return (double) value;
    }
    else if constexpr (std::is_array_v<T>)
    {
        double total = 0.0;
        for (const auto& v : value)
            total += sum (v);
        return total;
    }
    else
    {
        double total = 0.0;
        for (std::size_t lane = 0; lane < sizeof (T) / sizeof (value[0]); ++lane)
            total += (double) value[lane];
        return total;
    }
}

template <typename... T>
bool all (const T&... values) noexcept
{
    return std::isfinite ((sum (values) + ... + 0.0));
}
} // namespace qm::finite
