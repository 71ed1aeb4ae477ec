#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// `deepline-testhost sidechain vst3 BUNDLE | sidechain lv2 URI [LV2_FOLDER...]`: enables the
// instance's sidechain (its second input bus) in stereo, plays a steady bass on the main bus and
// kicks on the sidechain (150 ms bursts, then a drum track's 80 ms kicks), four channels in all,
// with the threshold at -40 dB, the ratio at 10 and the rest at its defaults. With "SC Key" on
// External each kick must duck the bass by 6 dB or more and the bass must come back before the
// next kick; on Internal the kicks must change nothing. Prints one PASS or FAIL line per key and
// kick and returns whether all passed.
bool checkSideChain (juce::AudioPluginInstance& instance, bool isVst3);
