#include "stages/SubFilter.h"

#include "dsp/FiniteState.h"
#include "dsp/FreeEq.h"
#include "dsp/vector/Serial.h"

#include <algorithm>

void SubFilter::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    frequency.setLength (qm::glides::steps (qm::glides::frequencySeconds, sampleRate / samplesPerDesign));
    reset();
}

void SubFilter::reset()
{
    for (auto& section : sections)
        for (auto& channel : section)
            channel.clear();
    startAtSetting = true;
    designLeft = 0;
}

bool SubFilter::finite() const noexcept
{
    return qm::finite::all (sections);
}

void SubFilter::setFrequency (float hz)
{
    if (startAtSetting)
    {
        startAtSetting = false;
        frequency.jumpTo (hz);
        design (hz);
    }
    else
    {
        frequency.glideTo (hz);
    }
}

// The two pole pairs of a fourth-order Butterworth response. The states stay as they are, so the
// response moves on from where it was.
void SubFilter::design (float hz) noexcept
{
    const double qs[2] { 0.5412, 1.3066 };
    for (int s = 0; s < 2; ++s)
    {
        qm::Biquad section;
        qm::FreeEq::highPassSection (section, sampleRate, hz, qs[s]);
        for (auto& channel : sections[s])
            channel.copyCoefficients (section);
    }
}

// A gliding frequency is redesigned every samplesPerDesign samples, counted from the start of the
// glide whatever the blocks, until it arrives on its target exactly; from then on the sections
// run over the rest in one pass.
void SubFilter::process (float* left, float* right, int numSamples) noexcept
{
    int done = 0;
    while (done < numSamples && frequency.moving())
    {
        if (designLeft == 0)
        {
            design (frequency.next());
            designLeft = samplesPerDesign;
        }
        const int length = std::min (designLeft, numSamples - done);
        run (left + done, right + done, length);
        done += length;
        designLeft -= length;
    }
    if (! frequency.moving())
        designLeft = 0;
    run (left + done, right + done, numSamples - done);
}

void SubFilter::run (float* left, float* right, int numSamples) noexcept
{
    vec::Serial<2>::runInPlace (2, left, right, numSamples, [this] (int section, int channel) -> qm::Biquad&
                                { return sections[section][channel]; });
}
