#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

// How loud a change is heard: a bass tone has next to nothing above 1 kHz, so whatever a move adds
// there (a step, a corner, a zipper) stands out. The output is high-passed at 1 kHz, steeply and in
// double precision, and its peak is read in a window around the move.
namespace test::clicks
{
// The output above 1 kHz: an 8th-order Butterworth high-pass, four second-order sections with the
// pole pairs' Qs, designed by the bilinear transform. Its own start-up rings for a few
// milliseconds; measure windows after it.
inline std::vector<double> aboveOneKilohertz (const std::vector<float>& signal, double sampleRate)
{
    constexpr double pi = 3.14159265358979323846;
    constexpr double cornerHz = 1000.0;
    constexpr int sections = 4;
    std::vector<double> y (signal.begin(), signal.end());
    const double w = 2.0 * pi * cornerHz / sampleRate;
    for (int k = 0; k < sections; ++k)
    {
        const double q = 1.0 / (2.0 * std::cos (pi * (2.0 * k + 1.0) / (4.0 * sections)));
        const double alpha = std::sin (w) / (2.0 * q), c = std::cos (w), a0 = 1.0 + alpha;
        const double b0 = (1.0 + c) / 2.0 / a0, b1 = -(1.0 + c) / a0, b2 = b0;
        const double a1 = -2.0 * c / a0, a2 = (1.0 - alpha) / a0;
        double s1 = 0.0, s2 = 0.0;
        for (auto& v : y)
        {
            const double x = v;
            v = b0 * x + s1;
            s1 = b1 * x - a1 * v + s2;
            s2 = b2 * x - a2 * v;
        }
    }
    return y;
}

// The peak in dBFS of samples [from, to).
inline double peakDb (const std::vector<double>& y, int from, int to)
{
    double peak = 1.0e-12;
    for (int i = std::max (from, 0); i < std::min (to, (int) y.size()); ++i)
        peak = std::max (peak, std::abs (y[(size_t) i]));
    return 20.0 * std::log10 (peak);
}

// What a move adds above 1 kHz: the peak around it, and the peaks of the output before and after
// it, all in dBFS.
struct Around
{
    double before, during, after;

    // Where the settings make harmonics of their own, the move stays within `marginDb` of the
    // louder steady output; where they make none, under `silentDb`.
    bool heardAsSmooth (double marginDb = 3.0, double silentDb = -80.0) const
    {
        return during <= std::max (std::max (before, after) + marginDb, silentDb);
    }
};

// The move at sample `at`: the output over `steady` samples before it, over the `move` samples
// from it, and over `steady` samples after those.
inline Around around (const std::vector<double>& y, int at, int move, int steady)
{
    return { peakDb (y, at - steady, at), peakDb (y, at, at + move), peakDb (y, at + move, at + move + steady) };
}
} // namespace test::clicks
