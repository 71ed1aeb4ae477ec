#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// `deepline-testhost clicks BUNDLE.vst3`: plays a 41 Hz tone at -12 dBFS through the instance, at the host's rate and block size, and changes settings between
// blocks as a host's automation does: Output stepped and ramped, the plug-in's Bypass, an EQ
// band's gain, EQ Bypass, Mix, Drive, and the host's own bypass (the wrapper's bypass parameter,
// and processBlockBypassed as a host calls it while bypassing). Each move prints one PASS or
// FAIL line with the peak of the output above 1 kHz around it; it passes at or under -80 dBFS, or
// within 3 dB of the steady output where the settings make harmonics (the ramp: at or under
// -90 dBFS). Returns whether every move passed. VST3 only: the framework's LV2 host does not
// bypass in processBlockBypassed.
bool checkClicks (juce::AudioPluginInstance& instance);
