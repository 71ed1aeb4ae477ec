#pragma once

#include "presets/SoundSettings.h"

#include <vector>

// A preset that comes with the plug-in. It sets every sound parameter (SoundSettings.h): the
// value its row names, else the parameter's default; parameters outside the sound list are left
// as they are.
struct FactoryPreset
{
    juce::String name;
    Settings settings;
};

// The table of factory presets, in the order hosts list them as programs. The first is every
// sound parameter at its default, as a new instance starts.
const std::vector<FactoryPreset>& factoryPresets();
