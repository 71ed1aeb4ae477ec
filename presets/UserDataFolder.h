#pragma once

#include <juce_core/juce_core.h>

// Where the company's plug-ins keep the user's own files (the window size, the presets): the folder
// "Quillmoor" in the user's application-data folder (its "Application Support" on macOS).
juce::File userDataFolder();
