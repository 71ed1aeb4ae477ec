#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

// Decibel conversions for the level detectors, branch-free and written once for single values and
// for four lanes at a time, so that a stage can convert a whole stretch of levels in vector
// instructions. Both are accurate to about 1e-5 dB.
namespace levels
{
using Float4 = float __attribute__ ((vector_size (16)));
using Int4 = std::int32_t __attribute__ ((vector_size (16)));

namespace detail
{
inline std::int32_t bitsOf (float x) noexcept
{
    std::int32_t b;
    std::memcpy (&b, &x, sizeof b);
    return b;
}

inline float fromBits (std::int32_t b) noexcept
{
    float x;
    std::memcpy (&x, &b, sizeof x);
    return x;
}

inline Int4 bitsOf (Float4 x) noexcept { return (Int4) x; }
inline Float4 fromBits (Int4 b) noexcept { return (Float4) b; }
inline float toFloat (std::int32_t i) noexcept { return (float) i; }
inline Float4 toFloat (Int4 i) noexcept { return __builtin_convertvector (i, Float4); }
inline std::int32_t truncate (float x) noexcept { return (std::int32_t) x; }
inline Int4 truncate (Float4 x) noexcept { return __builtin_convertvector (x, Int4); }
} // namespace detail

// condition ? a : b, for single values and lane by lane.
inline float select (bool condition, float a, float b) noexcept { return condition ? a : b; }
inline Float4 select (Int4 mask, Float4 a, Float4 b) noexcept { return (Float4) ((mask & (Int4) a) | (~mask & (Int4) b)); }

// std::min (x, limit), for single values and lane by lane.
inline float atMost (float x, float limit) noexcept { return std::min (x, limit); }
inline Float4 atMost (Float4 x, float limit) noexcept { return select (limit < x, Float4 {} + limit, x); }

// 10 x log10 (power), for power > 0.
template <typename F>
F powerToDb (F power) noexcept
{
    using namespace detail;
    constexpr std::int32_t rootHalf = 0x3f3504f3; // bits of sqrt (1/2)
    // Split into 2^e x m with m in [sqrt(1/2), sqrt(2)), where the series below converges fast.
    const auto shifted = bitsOf (power) - rootHalf;
    const auto exponent = shifted >> 23;
    const F m = fromBits ((shifted & 0x007fffff) + rootHalf);

    // ln m = 2 atanh s with s = (m - 1) / (m + 1), |s| < 0.172.
    const F s = (m - 1.0f) / (m + 1.0f);
    const F s2 = s * s;
    const F lnM = 2.0f * s * (1.0f + s2 * (1.0f / 3.0f + s2 * (1.0f / 5.0f + s2 * (1.0f / 7.0f))));
    return 3.0102999566f * toFloat (exponent) + 4.3429448190f * lnM;
}

// 10^(db / 20), for db from -700 up to about +700.
template <typename F>
F dbToGain (F db) noexcept
{
    using namespace detail;
    F y = db * 0.16609640474f; // log2 (10) / 20
    y = select (y < -126.0f, F {} - 126.0f, y);
    const F n = toFloat (truncate (y + select (y >= 0.0f, F {} + 0.5f, F {} - 0.5f)));
    const F f = (y - n) * 0.69314718056f; // |f| <= ln 2 / 2
    const F ef = 1.0f + f * (1.0f + f * (0.5f + f * (1.0f / 6.0f + f * (1.0f / 24.0f + f * (1.0f / 120.0f + f * (1.0f / 720.0f))))));
    return ef * fromBits ((truncate (n) + 127) << 23);
}

// Applies a conversion to n values, four at a time.
template <typename Convert>
void convert (const float* in, float* out, int n, Convert&& conversion) noexcept
{
    int i = 0;
    for (; i + 4 <= n; i += 4)
    {
        Float4 v;
        std::memcpy (&v, in + i, sizeof v);
        v = conversion (v);
        std::memcpy (out + i, &v, sizeof v);
    }
    for (; i < n; ++i)
        out[i] = conversion (in[i]);
}
} // namespace levels
