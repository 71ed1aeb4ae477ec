#include "dsp/KWeighting.h"

#include <cmath>

namespace qm::kWeighting
{
namespace
{
// The analogue sections: a shelf whose numerator's middle term is the geometric mean of its ends
// (raised to the power below, a hair under one half), and a second-order high pass.
constexpr double shelfHz = 1681.974450955533;
constexpr double shelfGainDb = 3.999843853973347;
constexpr double shelfQ = 0.7071752369554196;
constexpr double shelfMiddlePower = 0.4996667741545416;
constexpr double highPassHz = 38.13547087602444;
constexpr double highPassQ = 0.5003270373238773;

// tan (pi f / rate): where the bilinear transform puts the analogue frequency f.
double prewarped (double hz, double sampleRate)
{
    return std::tan (juce::MathConstants<double>::pi * hz / sampleRate);
}

Biquad toSection (const FreeEq::Coefficients& k)
{
    Biquad section;
    section.b0 = (float) k.b0;
    section.b1 = (float) k.b1;
    section.b2 = (float) k.b2;
    section.a1 = (float) k.a1;
    section.a2 = (float) k.a2;
    return section;
}
} // namespace

FreeEq::Coefficients shelfDesign (double sampleRate)
{
    const double k = prewarped (shelfHz, sampleRate);
    const double high = std::pow (10.0, shelfGainDb / 20.0);
    const double middle = std::pow (high, shelfMiddlePower);
    const double a0 = 1.0 + k / shelfQ + k * k;
    return { (high + middle * k / shelfQ + k * k) / a0, 2.0 * (k * k - high) / a0, (high - middle * k / shelfQ + k * k) / a0,
             2.0 * (k * k - 1.0) / a0, (1.0 - k / shelfQ + k * k) / a0 };
}

// The standard leaves the numerator at 1, -2, 1 rather than dividing it by a0: its pass band
// stands a few hundredths of a decibel above 0 dB, as here.
FreeEq::Coefficients highPassDesign (double sampleRate)
{
    const double k = prewarped (highPassHz, sampleRate);
    const double a0 = 1.0 + k / highPassQ + k * k;
    return { 1.0, -2.0, 1.0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / highPassQ + k * k) / a0 };
}

void sections (Biquad& shelf, Biquad& highPass, double sampleRate)
{
    shelf.copyCoefficients (toSection (shelfDesign (sampleRate)));
    highPass.copyCoefficients (toSection (highPassDesign (sampleRate)));
}
} // namespace qm::kWeighting
