#pragma once

#include <cstdint>
#include <cstring>

// Decibel conversions for the per-sample level detectors, inline and branch-free so that the
// compiler can overlap them with the filters around them. Both are accurate to about 1e-5 dB.
namespace levels
{
// 10 x log10 (power), for power > 0.
inline float powerToDb (float power) noexcept
{
    constexpr std::int32_t rootHalf = 0x3f3504f3; // bits of sqrt (1/2)
    std::int32_t bits;
    std::memcpy (&bits, &power, sizeof bits);
    // Split into 2^e x m with m in [sqrt(1/2), sqrt(2)), where the series below converges fast.
    const std::int32_t shifted = bits - rootHalf;
    const int exponent = shifted >> 23;
    const std::int32_t mantissaBits = (shifted & 0x007fffff) + rootHalf;
    float m;
    std::memcpy (&m, &mantissaBits, sizeof m);

    // ln m = 2 atanh s with s = (m - 1) / (m + 1), |s| < 0.172.
    const float s = (m - 1.0f) / (m + 1.0f);
    const float s2 = s * s;
    const float lnM = 2.0f * s * (1.0f + s2 * (1.0f / 3.0f + s2 * (1.0f / 5.0f + s2 * (1.0f / 7.0f))));
    return 3.0102999566f * (float) exponent + 4.3429448190f * lnM;
}

// 10^(db / 20), for db above -700.
inline float dbToGain (float db) noexcept
{
    float y = db * 0.16609640474f; // log2 (10) / 20
    y = y < -126.0f ? -126.0f : y;
    const float n = (float) (int) (y + (y >= 0.0f ? 0.5f : -0.5f));
    const float f = (y - n) * 0.69314718056f; // |f| <= ln 2 / 2
    const float ef = 1.0f + f * (1.0f + f * (0.5f + f * (1.0f / 6.0f + f * (1.0f / 24.0f + f * (1.0f / 120.0f + f * (1.0f / 720.0f))))));
    const std::uint32_t scaleBits = (std::uint32_t) ((int) n + 127) << 23;
    float scale;
    std::memcpy (&scale, &scaleBits, sizeof scale);
    return ef * scale;
}
} // namespace levels
