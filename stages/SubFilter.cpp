#include "stages/SubFilter.h"

#include "dsp/FiniteState.h"
#include "dsp/FreeEq.h"
#include "dsp/vector/Cascade.h"

void SubFilter::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    reset();
}

void SubFilter::reset()
{
    for (auto& section : sections)
        for (auto& channel : section)
            channel.clear();
    cachedHz = -1.0f;
}

bool SubFilter::finite() const noexcept
{
    return qm::finite::all (sections);
}

void SubFilter::setFrequency (float hz)
{
    if (hz == cachedHz)
        return;

    cachedHz = hz;

    // The two pole pairs of a fourth-order Butterworth response. The states stay as they are,
    // so a moving frequency does not click.
    const double qs[2] { 0.5412, 1.3066 };
    for (int s = 0; s < 2; ++s)
    {
        qm::Biquad design;
        qm::FreeEq::highPassSection (design, sampleRate, hz, qs[s]);
        for (auto& channel : sections[s])
            channel.copyCoefficients (design);
    }
}

// The second section runs a sample behind the first, so that their recurrences overlap.
void SubFilter::process (float* left, float* right, int numSamples) noexcept
{
    vec::Cascade<2>::runInPlace (2, left, right, numSamples, [this] (int section, int channel) -> qm::Biquad&
                                 { return sections[section][channel]; });
}
