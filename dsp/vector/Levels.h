#pragma once

#include "dsp/vector/Lanes.h"

#include <algorithm>
#include <cstdint>
#include <type_traits>

// Decibel conversions for the level detectors, branch-free and written once for single values and
// for vectors of lanes, so that a stage can convert a whole stretch of levels in vector
// instructions with the same results as one by one. Both are accurate to about 1e-5 dB.
namespace levels
{
namespace detail
{
// The integer type that goes with a float or a vector of floats, lane by lane.
template <typename F>
using IntOf = std::conditional_t<std::is_same_v<F, float>, std::int32_t, vec::MaskOf<F>>;

template <typename F>
IntOf<F> bitsOf (F x) noexcept
{
    IntOf<F> b;
    std::memcpy (&b, &x, sizeof b);
    return b;
}

template <typename F>
F fromBits (IntOf<F> b) noexcept
{
    F x;
    std::memcpy (&x, &b, sizeof x);
    return x;
}

template <typename F>
F toFloat (IntOf<F> i) noexcept
{
    if constexpr (std::is_same_v<F, float>)
        return (float) i;
    else
        return vec::convert<F> (i);
}

template <typename F>
IntOf<F> truncate (F x) noexcept
{
    if constexpr (std::is_same_v<F, float>)
        return (std::int32_t) x;
    else
        return vec::convert<IntOf<F>> (x);
}
} // namespace detail

// condition ? a : b, for single values and lane by lane.
template <typename F, typename Condition>
F select (Condition condition, F a, F b) noexcept
{
    if constexpr (std::is_same_v<F, float>)
        return condition ? a : b;
    else
        return vec::blend<F> (condition, a, b);
}

// std::min (x, limit), for single values and lane by lane.
template <typename F>
F atMost (F x, float limit) noexcept
{
    return select<F> (limit < x, limit + F {}, x);
}

// 10 x log10 (power), for power > 0.
template <typename F>
F powerToDb (F power) noexcept
{
    using namespace detail;
    constexpr std::int32_t rootHalf = 0x3f3504f3; // bits of sqrt (1/2)
    // Split into 2^e x m with m in [sqrt(1/2), sqrt(2)), where the series below converges fast.
    const auto shifted = bitsOf (power) - rootHalf;
    const auto exponent = shifted >> 23;
    const F m = fromBits<F> ((shifted & 0x007fffff) + rootHalf);

    // ln m = 2 atanh s with s = (m - 1) / (m + 1), |s| < 0.172.
    const F s = (m - 1.0f) / (m + 1.0f);
    const F s2 = s * s;
    const F lnM = 2.0f * s * (1.0f + s2 * (1.0f / 3.0f + s2 * (1.0f / 5.0f + s2 * (1.0f / 7.0f))));
    return 3.0102999566f * toFloat<F> (exponent) + 4.3429448190f * lnM;
}

// 10^(db / 20), for db from -700 up to about +700.
template <typename F>
F dbToGain (F db) noexcept
{
    using namespace detail;
    F y = db * 0.16609640474f; // log2 (10) / 20
    y = select<F> (y < -126.0f, F {} - 126.0f, y);
    const F n = toFloat<F> (truncate (y + select<F> (y >= 0.0f, F {} + 0.5f, F {} - 0.5f)));
    const F f = (y - n) * 0.69314718056f; // |f| <= ln 2 / 2
    const F ef = 1.0f + f * (1.0f + f * (0.5f + f * (1.0f / 6.0f + f * (1.0f / 24.0f + f * (1.0f / 120.0f + f * (1.0f / 720.0f))))));
    return ef * fromBits<F> ((truncate (n) + 127) << 23);
}

// Applies a conversion to n values, eight at a time, the rest one by one: each value comes out as a
// single conversion gives it. Inside a pass that vec::wide runs, eight lanes are one instruction
// where the processor has 256-bit vectors.
template <typename Convert>
void convert (const float* in, float* out, int n, Convert&& conversion) noexcept
{
    using Eight = vec::Lanes<float, 8>;
    int i = 0;
    for (; i + 8 <= n; i += 8)
        vec::store (out + i, conversion (vec::load<Eight> (in + i)));
    for (; i < n; ++i)
        out[i] = conversion (in[i]);
}

// The largest of start and the n values, eight at a time. A maximum does not depend on the order
// it is taken in, so this is the running maximum of the values one by one.
inline float largest (const float* values, int n, float start) noexcept
{
    using Eight = vec::Lanes<float, 8>;
    Eight most = vec::broadcast<Eight> (start);
    int i = 0;
    for (; i + 8 <= n; i += 8)
    {
        const Eight v = vec::load<Eight> (values + i);
        most = vec::blend<Eight> (most < v, v, most);
    }
    float m = start;
    for (int l = 0; l < 8; ++l)
        m = std::max (m, most[l]);
    for (; i < n; ++i)
        m = std::max (m, values[i]);
    return m;
}
} // namespace levels
