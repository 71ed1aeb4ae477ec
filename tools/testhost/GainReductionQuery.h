#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// `deepline-testhost gain-reduction <vst3 path>`: asks a loaded VST3 instance for the gain
// reduction it reports to hosts. Returns the process exit code.
int queryGainReduction (juce::AudioPluginInstance& instance);
