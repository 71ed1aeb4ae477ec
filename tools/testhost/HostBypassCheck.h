#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// `deepline-testhost host-bypass vst3 BUNDLE | host-bypass lv2 URI [LV2_FOLDER...]`: plays a
// 41 Hz sine at -12 dBFS with the compressor off and switches the host's own bypass (the wrapper's
// bypass parameter, as a host automates it) on and off between blocks. Around each switch the
// output above 1 kHz must peak at or under -80 dBFS; once bypassed the output must be the input to
// the bit, and switched back the chain must be heard again. Prints one PASS or FAIL line and
// returns whether it passed.
bool checkHostBypass (juce::AudioPluginInstance& instance);
