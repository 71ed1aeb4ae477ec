/*
 * Turns the bands' settings into a flat list of biquad sections at construction, then sums the
 * sections' responses in dB at any frequency asked for. The list is a snapshot: a later change of
 * a band needs a new curve.
 */
#include "eqgraph/EqCurve.h"

#include "stages/EqBandRules.h"

#include <cmath>
#include <complex>

namespace qm
{
EqCurve::EqCurve (const GraphBands& bands, double rate, const DynamicGain& liveDynGain,
                  const DynamicGain& dynRange, bool useRange)
    : sampleRate (rate)
{
    for (int b = 0; b < ids::numBands; ++b)
    {
        const auto s = bands.read (b);
        const float range = dynRange != nullptr ? dynRange (b) : 0.0f;
        const bool dynamic = isDynamic (s, range);
        // What the audio thread leaves out draws nothing.
        if (! s.active() || ! eqBand::isActive (s.type, (float) s.gain, dynamic))
            continue;

        // With a gain of 2 dB, a range of -6 and a live change of -1.5, the band is designed at -4
        // with useRange and at 0.5 without.
        const double change = ! dynamic ? 0.0 : useRange ? range : liveDynGain != nullptr ? liveDynGain (b) : 0.0;
        const double gain = s.gain + change;
        // A dynamic band that has moved this close to 0 dB is as flat as a silent static one.
        if (std::abs (gain) <= eqBand::silentGainDb && ! s.isPass())
            continue;

        Biquad designed[FreeEq::maxSections];
        const int count = FreeEq::design (designed, s.type, sampleRate, s.freq, s.q, gain);
        for (int i = 0; i < count; ++i)
            sections[numSections++] = designed[i];
    }
}

bool EqCurve::isDynamic (const BandSettings& band, float rangeWhileOn) noexcept
{
    // The hook gives 0 while DYN is off, so a range other than 0 doubles as the switch.
    return eqBand::isDynamic (band.type, rangeWhileOn != 0.0f, rangeWhileOn);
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
        // Decibels add where magnitudes multiply; the small offset keeps the logarithm finite at
        // an exact zero.
        total += 20.0 * std::log10 (std::abs (h) + 1e-12);
    }
    return total;
}
} // namespace qm
