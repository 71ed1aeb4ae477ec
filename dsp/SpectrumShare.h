#pragma once

#include "dsp/Scope.h"
#include "dsp/SharedTables.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace qm
{
// Keeps this instance's slot in the shared spectra table: heartbeat, name, input spectrum while a
// viewer watches, published equaliser settings and settings sent back through the inbox.
class SpectrumShare : private juce::Timer
{
public:
    SpectrumShare (Scope& scope, juce::String label);
    ~SpectrumShare() override;

    // From prepareToPlay: the sample rate, and from then on eight bands are published.
    void prepare (double sampleRate, juce::AudioProcessorValueTreeState& tree);

private:
    void timerCallback() override;

    Scope& scope;
    juce::String label;
};
} // namespace qm
