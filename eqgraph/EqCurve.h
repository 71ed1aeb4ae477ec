#pragma once

#include "dsp/Biquad.h"
#include "dsp/FreeEq.h"
#include "params/ParamIds.h"
#include "eqgraph/GraphBands.h"

#include <functional>

namespace qm
{
// The summed response of the equaliser's active bands, designed once with the function the audio
// thread uses, then evaluated at as many frequencies as a curve needs.
class EqCurve
{
public:
    // Dynamic gain of a band in dB: its live change, or its range while its DYN switch is on.
    using DynamicGain = std::function<float (int band)>;

    // With useRange, every dynamic band is designed at gain + range; otherwise at gain plus its
    // live dynamic change.
    EqCurve (const GraphBands& bands, double sampleRate, const DynamicGain& liveDynGain,
             const DynamicGain& dynRange, bool useRange);

    double db (double freq) const noexcept;

    // Whether a band follows its level, by the equaliser's rule, from its range as the range hook
    // gives it: the band's range while its DYN switch is on, 0 while it is off.
    static bool isDynamic (const BandSettings& band, float rangeWhileOn) noexcept;

private:
    double sampleRate;
    Biquad sections[ids::numBands * FreeEq::maxSections];
    int numSections = 0;
};
} // namespace qm
