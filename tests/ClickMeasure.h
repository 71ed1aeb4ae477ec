#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

// The yardstick for clicks: what a change of setting leaves in the output above 1 kHz, where a
// bass tone at 41 Hz has nothing of its own.
namespace test::clicks
{
// A move passes when the output above 1 kHz around it stays at or under this; a gain automated in
// a ramp of small steps, at or under rampDb.
inline constexpr double cleanDb = -80.0;
inline constexpr double rampDb = -90.0;

// An eighth-order Butterworth high-pass at 1 kHz in double precision: four bilinear second-order
// sections, one per pole pair. A 41 Hz tone comes out more than 200 dB down.
class HighPass1k
{
public:
    explicit HighPass1k (double sampleRate)
    {
        constexpr double pi = 3.14159265358979323846;
        const double w = 2.0 * pi * 1000.0 / sampleRate;
        for (int k = 0; k < numSections; ++k)
        {
            const double q = 1.0 / (2.0 * std::cos ((2.0 * k + 1.0) * pi / 16.0));
            const double alpha = std::sin (w) / (2.0 * q);
            const double a0 = 1.0 + alpha;
            auto& s = sections[k];
            s.b0 = (1.0 + std::cos (w)) / 2.0 / a0;
            s.b1 = -(1.0 + std::cos (w)) / a0;
            s.b2 = s.b0;
            s.a1 = -2.0 * std::cos (w) / a0;
            s.a2 = (1.0 - alpha) / a0;
        }
    }

    double process (double x)
    {
        for (auto& s : sections)
        {
            const double y = s.b0 * x + s.z1;
            s.z1 = s.b1 * x - s.a1 * y + s.z2;
            s.z2 = s.b2 * x - s.a2 * y;
            x = y;
        }
        return x;
    }

private:
    static constexpr int numSections = 4;
    struct Section
    {
        double b0 = 0, b1 = 0, b2 = 0, a1 = 0, a2 = 0, z1 = 0, z2 = 0;
    };
    Section sections[numSections];
};

inline std::vector<double> aboveOneKilohertz (const std::vector<float>& signal, double sampleRate)
{
    HighPass1k filter (sampleRate);
    std::vector<double> out (signal.size());
    for (size_t i = 0; i < signal.size(); ++i)
        out[i] = filter.process (signal[i]);
    return out;
}

// Peak in dBFS of samples [from, to), clamped to the signal; -300 for silence.
inline double peakDb (const std::vector<double>& signal, int from, int to)
{
    double peak = 0.0;
    for (int i = std::max (from, 0); i < std::min (to, (int) signal.size()); ++i)
        peak = std::max (peak, std::abs (signal[(size_t) i]));
    return peak > 0.0 ? 20.0 * std::log10 (peak) : -300.0;
}
} // namespace test::clicks
