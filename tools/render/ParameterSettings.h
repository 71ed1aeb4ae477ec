#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <utility>
#include <vector>

class BassProcessor;

// Turns "id=value" texts into parameter values: floats in the parameter's own units and within
// its range, choices by index or by item text. Throws RenderFailure for an unknown id or a value
// the parameter cannot take.
float plainValueFor (juce::RangedAudioParameter& parameter, const juce::String& text);

// Sets one parameter the way a host would, through the host-notifying setter.
void setParameter (juce::RangedAudioParameter& parameter, float plainValue);

// Restores a state saved by the plug-in (or --save-state). Throws RenderFailure when the file is
// missing or does not hold a state of this plug-in, which the processor would silently ignore.
void loadState (BassProcessor& processor, const juce::File& file);
void saveState (BassProcessor& processor, const juce::File& file);

// Chooses a factory preset by its name (in any letter case), as a host chooses a program. Throws
// RenderFailure, naming the presets, when none has that name.
void choosePreset (BassProcessor& processor, const juce::String& name);

// Applies the --set values as a user would make them: a new mode first, with its preset (as the
// plug-in's timer applies it), then every other value, so explicit settings win over the preset.
void applySettings (BassProcessor& processor,
                    const std::vector<std::pair<juce::String, juce::String>>& settings);
