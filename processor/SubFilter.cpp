#include "processor/SubFilter.h"

#include "dsp/FiniteState.h"
#include "dsp/FreeEq.h"

void SubFilter::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    reset();
}

void SubFilter::reset()
{
    for (auto& s : sections)
        s.clear();
    cachedHz = -1.0f;
}

bool SubFilter::finite() const noexcept
{
    return qm::finite::all (sections[0].s1, sections[0].s2, sections[1].s1, sections[1].s2);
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
        for (int c = 0; c < 2; ++c)
            sections[s].setCoefficients (c, design);
    }
}
