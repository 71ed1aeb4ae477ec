#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

// What a move makes heard on a bass tone: the output above 1 kHz, where the tone itself has
// nothing, and its peak in a window around the move.
namespace test
{
// The signal through an 8th-order Butterworth high-pass at 1 kHz (four sections, bilinear, in
// double precision), from its first sample: measure well after the start, past the filter's own
// start-up and the tone's onset.
inline std::vector<double> aboveOneKilohertz (const std::vector<float>& signal, double sampleRate)
{
    constexpr double pi = 3.14159265358979323846;
    std::vector<double> out (signal.begin(), signal.end());
    const double w = 2.0 * pi * 1000.0 / sampleRate;
    for (int k = 0; k < 4; ++k)
    {
        const double q = 1.0 / (2.0 * std::cos ((2.0 * k + 1.0) * pi / 16.0));
        const double alpha = std::sin (w) / (2.0 * q), c = std::cos (w), a0 = 1.0 + alpha;
        const double b0 = (1.0 + c) / 2.0 / a0, b1 = -(1.0 + c) / a0, b2 = b0;
        const double a1 = -2.0 * c / a0, a2 = (1.0 - alpha) / a0;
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

// The largest magnitude of samples [from, to), in dBFS (-400 for silence).
inline double peakDb (const std::vector<double>& signal, int from, int to)
{
    double peak = 0.0;
    for (int i = std::max (from, 0); i < std::min (to, (int) signal.size()); ++i)
        peak = std::max (peak, std::abs (signal[(size_t) i]));
    return peak > 0.0 ? 20.0 * std::log10 (peak) : -400.0;
}

// The peak above 1 kHz of `output` from `before` seconds ahead of the move at sample `moveAt` to
// `after` seconds behind it.
inline double peakAboveOneKilohertzDb (const std::vector<float>& output, double sampleRate, int moveAt,
                                       double before = 0.05, double after = 0.1)
{
    return peakDb (aboveOneKilohertz (output, sampleRate), moveAt - (int) (before * sampleRate), moveAt + (int) (after * sampleRate));
}
} // namespace test
