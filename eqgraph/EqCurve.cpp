#include "eqgraph/EqCurve.h"

#include <cmath>
#include <complex>

namespace qm
{
namespace
{
// A static band this close to 0 dB is not processed by the audio thread, so it draws nothing.
constexpr double silentGainDb = 0.02;

// The range curve shows every dynamic band at gain + range; the live curve follows the band's
// current dynamic change. Pass bands are never dynamic.
double extraGain (int band, const BandSettings& s, const EqCurve::DynamicGain& liveDynGain,
                  const EqCurve::DynamicGain& dynRange, bool useRange)
{
    const double range = dynRange != nullptr && ! s.isPass() ? dynRange (band) : 0.0;
    if (useRange)
        return range;
    return range != 0.0 && liveDynGain != nullptr ? liveDynGain (band) : 0.0;
}
} // namespace

EqCurve::EqCurve (const GraphBands& bands, double rate, const DynamicGain& liveDynGain,
                  const DynamicGain& dynRange, bool useRange)
    : sampleRate (rate)
{
    for (int b = 0; b < ids::numBands; ++b)
    {
        const auto s = bands.read (b);
        if (! s.active())
            continue;

        const double gain = s.gain + extraGain (b, s, liveDynGain, dynRange, useRange);
        if (std::abs (gain) <= silentGainDb && ! s.isPass())
            continue;

        Biquad designed[FreeEq::maxSections];
        const int count = FreeEq::design (designed, s.type, sampleRate, s.freq, s.q, gain);
        for (int i = 0; i < count; ++i)
            sections[numSections++] = designed[i];
    }
}

double EqCurve::db (double freq) const noexcept
{
    const double w = 2.0 * juce::MathConstants<double>::pi * freq / sampleRate;
    const std::complex<double> z1 (std::cos (w), std::sin (-w));
    const std::complex<double> z2 (std::cos (2.0 * w), std::sin (-2.0 * w));

    double total = 0.0;
    for (int i = 0; i < numSections; ++i)
    {
        const auto& s = sections[i];
        const auto h = ((double) s.b0 + (double) s.b1 * z1 + (double) s.b2 * z2)
                     / (1.0 + (double) s.a1 * z1 + (double) s.a2 * z2);
        total += 20.0 * std::log10 (std::abs (h) + 1e-12);
    }
    return total;
}
} // namespace qm
