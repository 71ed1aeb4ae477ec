/*
 * Builds float and choice parameters and hands their ownership to a layout, which keeps them in
 * the order of the calls.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace qm::params
{
// Every parameter carries version hint 1; floats have only a unit label, choices only their items.
inline constexpr int versionHint = 1;

// A skew of 1 is linear, and one below 1 gives low values more of the travel: from 0 to 100 with
// skew 0.5, the midpoint is 25. A step of 0 leaves the value continuous.
inline void addFloat (juce::AudioProcessorValueTreeState::ParameterLayout& layout,
                      const juce::String& id, const juce::String& name,
                      float start, float end, float step, float skew, float defaultValue,
                      const juce::String& label = {})
{
    layout.add (std::make_unique<juce::AudioParameterFloat> (
        juce::ParameterID { id, versionHint }, name,
        juce::NormalisableRange<float> { start, end, step, skew }, defaultValue,
        juce::AudioParameterFloatAttributes().withLabel (label)));
}

// The default counts from 0 within items.
inline void addChoice (juce::AudioProcessorValueTreeState::ParameterLayout& layout,
                       const juce::String& id, const juce::String& name,
                       const juce::StringArray& items, int defaultIndex)
{
    layout.add (std::make_unique<juce::AudioParameterChoice> (
        juce::ParameterID { id, versionHint }, name, items, defaultIndex));
}
} // namespace qm::params
