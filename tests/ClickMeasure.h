#pragma once

#include "ToneMeasure.h"

#include <algorithm>
#include <cmath>
#include <vector>

// How a click is measured: a bass tone has next to nothing above 1 kHz, so whatever a change of
// settings puts there stands out. The high-pass is steep and in double precision so that its own
// rounding stays far below the levels it measures.
namespace test
{
inline constexpr double clickHighPassHz = 1000.0;
// The level below which nothing above 1 kHz is heard on a bass, dBFS.
inline constexpr double inaudibleDb = -80.0;

// The signal above 1 kHz: an eighth-order Butterworth high-pass, four cookbook sections.
inline std::vector<double> aboveOneKilohertz (const std::vector<float>& signal, double sampleRate)
{
    constexpr int sections = 4;
    std::vector<double> out (signal.begin(), signal.end());
    const double w = 2.0 * pi * clickHighPassHz / sampleRate, cosW = std::cos (w), sinW = std::sin (w);
    for (int k = 1; k <= sections; ++k)
    {
        const double q = 1.0 / (2.0 * std::cos ((2.0 * k - 1.0) * pi / (4.0 * sections)));
        const double alpha = sinW / (2.0 * q), a0 = 1.0 + alpha;
        const double b0 = (1.0 + cosW) / 2.0 / a0, b1 = -(1.0 + cosW) / a0, b2 = b0;
        const double a1 = -2.0 * cosW / a0, a2 = (1.0 - alpha) / a0;
        double s1 = 0.0, s2 = 0.0;
        for (auto& x : out)
        {
            const double y = b0 * x + s1;
            s1 = b1 * x - a1 * y + s2;
            s2 = b2 * x - a2 * y;
            x = y;
        }
    }
    return out;
}

// The largest magnitude of signal[from, to) in dBFS; -300 for silence.
inline double peakDb (const std::vector<double>& signal, size_t from, size_t to)
{
    double peak = 0.0;
    for (size_t i = from; i < std::min (to, signal.size()); ++i)
        peak = std::max (peak, std::abs (signal[i]));
    return peak > 0.0 ? 20.0 * std::log10 (peak) : -300.0;
}

// The peak above 1 kHz around a change made before sample `at`: from `before` seconds earlier to
// `after` seconds later.
inline double peakAroundDb (const std::vector<double>& above, size_t at, double sampleRate, double before, double after)
{
    const auto from = (size_t) std::max (0.0, (double) at - before * sampleRate);
    return peakDb (above, from, at + (size_t) (after * sampleRate));
}
} // namespace test
