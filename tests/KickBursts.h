#pragma once

#include <cmath>

namespace test
{
// A kick drum for keying: bursts of a 60 Hz sine decaying from `amplitude`, `period` samples apart
// from sample `first` on, at 48 kHz. By default 150 ms bursts that decay over 100 ms; shortKicks
// gives those of a drum track.
struct KickBursts
{
    static constexpr double sampleRate = 48000.0;
    static constexpr double hz = 60.0;
    static constexpr double pi = 3.14159265358979323846;

    int first = 0;
    int period = 28800;
    int length = 7200;         // of each burst, in samples
    double amplitude = 0.8;    // where the decay starts
    double decaySeconds = 0.1; // its time constant

    float at (int n) const
    {
        const int sinceFirst = n - first;
        if (sinceFirst < 0 || sinceFirst % period >= length)
            return 0.0f;
        const double t = (sinceFirst % period) / sampleRate;
        return (float) (amplitude * std::exp (-t / decaySeconds) * std::sin (2.0 * pi * hz * t));
    }

    int start (int k) const noexcept { return first + k * period; }
};

// The kicks of a drum track: 80 ms each, their highest crest at -3 dBFS, decaying over 20 ms, so
// that each has faded to 33 dB below its crest when it ends and the key is silent until the next.
inline KickBursts shortKicks (int first, int period)
{
    constexpr double decaySeconds = 0.02;
    // The first crest, where the decaying sine's slope is 0: tan (w t) = w x decaySeconds.
    constexpr double w = 2.0 * KickBursts::pi * KickBursts::hz;
    const double crestTime = std::atan (w * decaySeconds) / w;
    const double crest = std::exp (-crestTime / decaySeconds) * std::sin (w * crestTime);
    return { first, period, 3840, std::pow (10.0, -3.0 / 20.0) / crest, decaySeconds };
}
} // namespace test
