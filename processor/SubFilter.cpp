#include "processor/SubFilter.h"

#include "dsp/FreeEq.h"

void SubFilter::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    reset();
}

void SubFilter::reset()
{
    for (auto& channel : sections)
        for (auto& s : channel)
            s.clear();
    cachedHz = -1.0f;
}

void SubFilter::setFrequency (float hz)
{
    if (hz == cachedHz)
        return;

    cachedHz = hz;

    // The two pole pairs of a fourth-order Butterworth response. The states stay as they are,
    // so a moving frequency does not click.
    qm::FreeEq::highPassSection (sections[0][0], sampleRate, hz, 0.5412);
    qm::FreeEq::highPassSection (sections[0][1], sampleRate, hz, 1.3066);
    sections[1][0].copyCoefficients (sections[0][0]);
    sections[1][1].copyCoefficients (sections[0][1]);
}
