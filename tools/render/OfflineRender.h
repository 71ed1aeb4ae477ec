#pragma once

#include "RenderSummary.h"

#include <juce_audio_formats/juce_audio_formats.h>

class BassProcessor;

// Drives a processor the way a host would offline: fixed-size blocks (the last one shorter) at
// the file's rate, with no message loop. Parameters are set before prepare(). A key, when given,
// is read alongside the input into the sidechain, and silence follows its end.
class OfflineRender
{
public:
    OfflineRender (BassProcessor& processor, int blockSize, juce::AudioFormatReader* key = nullptr);

    // Sets the mono or stereo layout (and the key's), then prepareToPlay; also resets the stages
    // before a pass.
    void prepare (double sampleRate, int numChannels);

    // One listening pass of learn over the start of the input, then the analysis and its parameter
    // writes as the plug-in's timer does them. Returns false when the input ended before the pass
    // was complete; the parameters are then unchanged. Either way no pass is left running.
    bool learn (juce::AudioFormatReader& input);

    RenderStats render (juce::AudioFormatReader& input, juce::AudioFormatWriter& output);

private:
    BassProcessor& processor;
    int blockSize;
    juce::AudioFormatReader* key;
    int bassChannels = 0;
    juce::AudioBuffer<float> buffer; // the bass's channels, then the key's
    juce::MidiBuffer midi;

    // Reads the next block from the input (and the key) into the buffer; returns a view of it, or
    // no samples at the end.
    juce::AudioBuffer<float> readBlock (juce::AudioFormatReader& input, juce::int64 position);
    void readKey (juce::int64 position, int numSamples);

    // The bass's channels of a block read by readBlock, without the key's.
    juce::AudioBuffer<float> bassOf (juce::AudioBuffer<float>& block) const;
};
