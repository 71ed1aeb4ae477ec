#pragma once

#include "params/Gesture.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace qm
{
// A parameter's value as the audio thread reads it, in its own units, through the value pointer
// found once: what a widget reads on every tick or paint, where a lookup by identifier would search
// the tree each time. A parameter that does not exist reads as 0.
class FoundValue
{
public:
    FoundValue() = default;
    explicit FoundValue (const std::atomic<float>* rawValue) noexcept : raw (rawValue) {}

    float operator()() const noexcept { return raw != nullptr ? raw->load() : 0.0f; }

private:
    const std::atomic<float>* raw = nullptr;
};

// The editor's access to the parameter tree by identifier, looked up at every use so that what
// the editor shows is what the host automates. A read gives the value the audio thread reads, in
// the parameter's own units (a choice as its index); every write is a host gesture through
// dsp/Gesture.h. A missing parameter reads as 0, has an empty range and takes no writes.
class ParamAccess
{
public:
    explicit ParamAccess (juce::AudioProcessorValueTreeState& parameters) noexcept : tree (parameters) {}

    juce::RangedAudioParameter* find (juce::StringRef id) const noexcept { return tree.getParameter (id); }
    float value (juce::StringRef id) const noexcept;
    // The parameter's value pointer, found now, for reads on every tick.
    FoundValue found (juce::StringRef id) const noexcept { return FoundValue (tree.getRawParameterValue (id)); }
    // The lowest and highest value the parameter takes, in its own units.
    juce::Range<float> range (juce::StringRef id) const noexcept;

    // A value in the parameter's own units, as one complete gesture.
    void write (juce::StringRef id, float newValue) const { writeAsGesture (find (id), newValue); }
    // The parameter's default, as one complete gesture.
    void reset (juce::StringRef id) const;

    juce::AudioProcessorValueTreeState& parameters() const noexcept { return tree; }

private:
    juce::AudioProcessorValueTreeState& tree;
};
} // namespace qm
