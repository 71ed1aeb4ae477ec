#pragma once

#include "presets/SoundSettings.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

// Two slots of sound settings to compare while shaping, A and B. The parameters hold the slot in
// use; the other one is kept here, and in the saved state, until the user switches to it.
class AbSlots
{
public:
    AbSlots (juce::AudioProcessorValueTreeState& parameters, Recall& recaller) : tree (parameters), recall (recaller) {}

    bool onB() const noexcept { return b.load(); }

    // Message thread: keeps the present settings as the slot being left and recalls the other
    // one. The first switch finds the other slot a copy of the present.
    void swap();

    // Saved state: the root's attribute "abSlot" ("A" or "B") and an element "SLOT" with the
    // other slot's settings, once there is one. A restore takes both out of the state; a state
    // without them leaves the parameters in slot A with no other slot yet.
    void saveTo (juce::ValueTree& state) const;
    void takeFrom (juce::ValueTree& state);

private:
    juce::AudioProcessorValueTreeState& tree;
    Recall& recall;
    std::atomic<bool> b { false };
    // Restores and saves may come from any thread but the audio thread.
    juce::CriticalSection lock;
    Settings other;
};
