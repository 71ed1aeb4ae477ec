#pragma once

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

// Everything the command line asks for, checked for form but not yet against files or parameters.
struct RenderOptions
{
    static constexpr int defaultBlockSize = 512;
    static constexpr int maxBlockSize = 65536;

    juce::File input;
    juce::File output;
    bool demo = false;
    bool learn = false;
    bool help = false;
    int blockSize = defaultBlockSize;
    std::vector<std::pair<juce::String, juce::String>> settings; // parameter id, value text
    juce::String preset;
    juce::File stateToLoad;
    juce::File stateToSave;
    juce::File key; // the sidechain's signal
};

// Throws RenderFailure for an unknown option, a missing value, a malformed --set or a block size
// outside 1..maxBlockSize. Relative paths are taken from the current folder.
RenderOptions parseArguments (const juce::StringArray& args);

juce::String usageText();
