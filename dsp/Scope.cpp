#include "dsp/Scope.h"

#include "dsp/vector/Lanes.h"

namespace qm
{
void Scope::writeInput (const float* const* channels, int numChannels, int numSamples) noexcept
{
    forEachSegment (numSamples, [&] (int at, int from, int length)
    {
        writeMix (input + at, channels, numChannels, from, length);
        juce::FloatVectorOperations::clear (harmonics + at, length);
    });
}

void Scope::writeOutput (const float* const* channels, int numChannels, int numSamples) noexcept
{
    forEachSegment (numSamples, [&] (int at, int from, int length)
    {
        writeMix (output + at, channels, numChannels, from, length);
    });
    position.store ((position.load() + numSamples) & mask);
}

// With the plug-in bypassed, the two mixes are most of a block's work: they run with 256-bit vectors.
void Scope::writeMix (float* dest, const float* const* channels, int numChannels, int from, int length) noexcept
{
    using FVO = juce::FloatVectorOperations;
    if (numChannels <= 0)
        FVO::clear (dest, length);
    else if (numChannels == 1)
        FVO::copy (dest, channels[0] + from, length);
    else
    {
        const float* const left = channels[0] + from;
        const float* const right = channels[1] + from;
        vec::wide ([=]
        {
            for (int i = 0; i < length; ++i)
                dest[i] = (left[i] + right[i]) * 0.5f;
        });
    }
}
} // namespace qm
