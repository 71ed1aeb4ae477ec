#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Opens the plug-in's editor in a window on the screen, as a host does, waits for it to settle
// and checks that it has the expected size. Needs an X display (Xvfb is enough).
bool checkEditor (juce::AudioPluginInstance& instance, int expectedWidth, int expectedHeight);
