/*
 * Leaves samples and parameters untouched: the three methods only discard their arguments, so the
 * atomics keep their initial values until code outside these methods writes them.
 */
#include "dsp/DynEq.h"

namespace qm
{
void DynEq::prepare (double sampleRate, juce::AudioProcessorValueTreeState& tree)
{
    (void) sampleRate; (void) tree;
}

void DynEq::process (float* const* channels, int numChannels, int numSamples) noexcept
{
    (void) channels; (void) numChannels; (void) numSamples;
}

void DynEq::audition (float* const* channels, int numChannels, int numSamples) noexcept
{
    (void) channels; (void) numChannels; (void) numSamples;
}
} // namespace qm
