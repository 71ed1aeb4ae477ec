#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace qm
{
// A change gesture on one parameter, from construction to destruction: hosts record automation in
// touch mode, and mark a project as changed, only from writes inside one. Writes go through the
// host-notifying setter. A gesture on no parameter (a missing one) does nothing.
class Gesture
{
public:
    explicit Gesture (juce::RangedAudioParameter* p);
    ~Gesture();

    Gesture (const Gesture&) = delete;
    Gesture& operator= (const Gesture&) = delete;

    // In the parameter's own units (choices by index).
    void set (float value) const;

    // Normalised, 0 to 1.
    void setNormalised (float value) const;

private:
    juce::RangedAudioParameter* const parameter;
};

// One complete gesture that writes a value in the parameter's own units, as a click does.
void writeAsGesture (juce::RangedAudioParameter* parameter, float value);

// The same for a normalised value.
void writeNormalisedAsGesture (juce::RangedAudioParameter* parameter, float value);
} // namespace qm
