#pragma once

#include <cmath>

namespace test
{
// A kick drum for keying: 150 ms bursts of a 60 Hz sine decaying over 100 ms, `period` samples
// apart from sample `first` on, at 48 kHz.
struct KickBursts
{
    static constexpr int length = 7200;
    static constexpr double sampleRate = 48000.0;

    int first = 0;
    int period = 28800;

    float at (int n) const
    {
        const int sinceFirst = n - first;
        if (sinceFirst < 0 || sinceFirst % period >= length)
            return 0.0f;
        const double t = (sinceFirst % period) / sampleRate;
        return (float) (0.8 * std::exp (-t / 0.1) * std::sin (2.0 * 3.14159265358979323846 * 60.0 * t));
    }

    int start (int k) const noexcept { return first + k * period; }
};
} // namespace test
