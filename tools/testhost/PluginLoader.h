#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// Loads one plug-in the way a host does. VST3: by bundle path. LV2: by URI, after searching the
// given folders (or the standard LV2 locations when none is given). Returns null and fills
// `error` when the plug-in cannot be found or instantiated.
std::unique_ptr<juce::AudioPluginInstance> loadVst3 (const juce::String& bundlePath, juce::String& error);
std::unique_ptr<juce::AudioPluginInstance> loadLv2 (const juce::String& uri, const juce::FileSearchPath& searchPath,
                                                    juce::String& error);

constexpr double hostSampleRate = 48000.0;
constexpr int hostBlockSize = 512;
constexpr int settleBlocks = 4; // parameter changes reach the plug-in with the next block
