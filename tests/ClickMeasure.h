#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

// A click on a bass tone is what a move puts above 1 kHz: the tone itself has nothing there.
namespace click
{
inline constexpr double silentDb = -400.0;

// The signal above 1 kHz: an eighth-order Butterworth high-pass in double precision, whose own
// rounding stays far below anything a move could put there. It starts from rest, so its first
// milliseconds ring with the start of the signal.
inline std::vector<double> above1kHz (const std::vector<float>& signal, double sampleRate)
{
    constexpr double pi = 3.14159265358979323846;
    constexpr int order = 8;
    std::vector<double> y (signal.begin(), signal.end());
    const double w = 2.0 * pi * 1000.0 / sampleRate;
    const double c = std::cos (w), s = std::sin (w);
    for (int k = 0; k < order / 2; ++k)
    {
        const double q = 1.0 / (2.0 * std::sin ((2 * k + 1) * pi / (2.0 * order)));
        const double alpha = s / (2.0 * q), a0 = 1.0 + alpha;
        const double b0 = (1.0 + c) / (2.0 * a0), b1 = -(1.0 + c) / a0, a1 = -2.0 * c / a0, a2 = (1.0 - alpha) / a0;
        double s1 = 0.0, s2 = 0.0;
        for (auto& v : y)
        {
            const double out = b0 * v + s1;
            s1 = b1 * v - a1 * out + s2;
            s2 = b0 * v - a2 * out;
            v = out;
        }
    }
    return y;
}

// The largest magnitude of samples [from, to) in dB full scale.
inline double peakDb (const std::vector<double>& x, size_t from, size_t to)
{
    double peak = 0.0;
    for (size_t i = from; i < std::min (to, x.size()); ++i)
        peak = std::max (peak, std::abs (x[i]));
    return peak > 0.0 ? 20.0 * std::log10 (peak) : silentDb;
}

// The peak above 1 kHz of a signal from `from` to its end.
inline double peakAbove1kHzDb (const std::vector<float>& signal, double sampleRate, size_t from)
{
    return peakDb (above1kHz (signal, sampleRate), from, signal.size());
}
} // namespace click
