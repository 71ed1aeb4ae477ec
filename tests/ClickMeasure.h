#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

// How loud a click is: the part of a signal above 1 kHz, where a bass line has little of its own,
// through a steep high pass (eighth-order Butterworth, double precision), and its peak in a window
// around a change, to compare with the peak of the steady signal around it.
namespace test::click
{
inline std::vector<double> above1kHz (const float* samples, int n, double sampleRate)
{
    constexpr double qs[] = { 0.5098, 0.6013, 0.9000, 2.5629 };
    std::vector<double> y (samples, samples + n);
    for (const double q : qs)
    {
        const double w = 2.0 * 3.14159265358979323846 * 1000.0 / sampleRate;
        const double alpha = std::sin (w) / (2.0 * q), c = std::cos (w), a0 = 1.0 + alpha;
        const double b0 = (1.0 + c) / (2.0 * a0), b1 = -(1.0 + c) / a0, a1 = -2.0 * c / a0, a2 = (1.0 - alpha) / a0;
        double s1 = 0.0, s2 = 0.0;
        for (auto& v : y)
        {
            const double x = v;
            v = b0 * x + s1;
            s1 = b1 * x - a1 * v + s2;
            s2 = b0 * x - a2 * v;
        }
    }
    return y;
}

// The largest magnitude over samples [from, to), in dBFS.
inline double peakDb (const std::vector<double>& signal, int from, int to)
{
    double peak = 1.0e-12;
    for (int i = std::max (from, 0); i < std::min (to, (int) signal.size()); ++i)
        peak = std::max (peak, std::abs (signal[(size_t) i]));
    return 20.0 * std::log10 (peak);
}
} // namespace test::click
