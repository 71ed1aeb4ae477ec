#pragma once

#include "dsp/Biquad.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace qm
{
// Eight-band equaliser whose bands work statically or follow their own region's level, plus the
// audition filter that lets one band's region be heard alone.
class DynEq
{
public:
    static constexpr int numBands = 8;

    static void addParams (juce::AudioProcessorValueTreeState::ParameterLayout& layout,
                           const juce::String& prefix, const juce::String& name, bool flag);

    // Looks up the band parameters and resets every band.
    void prepare (double sampleRate, juce::AudioProcessorValueTreeState& tree);

    void process (float* const* channels, int numChannels, int numSamples) noexcept;

    // Filters the output through the soloed band's audition filter, if a band is soloed.
    void audition (float* const* channels, int numChannels, int numSamples) noexcept;

    std::atomic<float> gainChangeDb[numBands] {};
    std::atomic<float> levelDb[numBands] {};
    std::atomic<float> thresholdDb[numBands] {};
    std::atomic<int> soloBand { -1 };
};
} // namespace qm
