#pragma once

#include <cmath>

namespace qm
{
// The coefficient k of a one-pole smoother, y = k y + (1 - k) x, whose time constant is `seconds`
// at `sampleRate` (samples per second, or chunks per second for a chunk-rate smoother).
inline double onePole (double seconds, double sampleRate) noexcept
{
    return std::exp (-1.0 / (seconds * sampleRate));
}
} // namespace qm
