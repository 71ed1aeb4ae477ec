#pragma once

#include "BassLines.h"
#include "../TestHelpers.h"

#include <type_traits>
#include <vector>

namespace lines
{
constexpr int blockSize = 512;
constexpr int second = 48000;

// A mono line through the processor, doubled onto both channels, in blocks of a fixed size as a
// host plays it. Before each block, beforeBlock (first sample of the block) may change settings;
// after it the processor's published trim is kept, one value per block.
struct Rendered
{
    juce::AudioBuffer<float> output; // both channels
    std::vector<float> trimDb;
    float limiterDb = 0.0f; // the largest limiter reduction of any block
    int blockSize = 512;

    // The trim at a sample, as published after the block that holds it.
    float trimAt (int sample) const { return trimDb[(size_t) (sample / blockSize)]; }
};

// With a key, the sidechain bus is enabled in stereo and carries key (sample) on both channels.
template <typename BeforeBlock, typename Key = std::nullptr_t>
Rendered render (BassProcessor& processor, const juce::AudioBuffer<float>& line, double rate, int samplesPerBlock,
                 BeforeBlock&& beforeBlock, Key&& key = nullptr)
{
    constexpr bool keyed = ! std::is_same_v<std::decay_t<Key>, std::nullptr_t>;
    if constexpr (keyed)
    {
        auto layout = processor.getBusesLayout();
        layout.inputBuses.getReference (1) = juce::AudioChannelSet::stereo();
        EXPECT_TRUE (processor.setBusesLayout (layout));
    }
    Rendered r;
    r.blockSize = samplesPerBlock;
    const int length = line.getNumSamples();
    r.output.setSize (2, length);
    for (int c = 0; c < 2; ++c)
        r.output.copyFrom (c, 0, line, 0, 0, length);
    processor.prepareToPlay (rate, samplesPerBlock);
    juce::AudioBuffer<float> block (keyed ? 4 : 2, samplesPerBlock);
    juce::MidiBuffer midi;
    for (int from = 0; from < length; from += samplesPerBlock)
    {
        beforeBlock (from);
        const int n = std::min (samplesPerBlock, length - from);
        block.setSize (block.getNumChannels(), n, false, false, true);
        for (int c = 0; c < 2; ++c)
            block.copyFrom (c, 0, r.output, c, from, n);
        if constexpr (keyed)
            for (int i = 0; i < n; ++i)
                block.setSample (2, i, key (from + i)), block.setSample (3, i, key (from + i));
        processor.processBlock (block, midi);
        for (int c = 0; c < 2; ++c)
            r.output.copyFrom (c, from, block, c, 0, n);
        r.trimDb.push_back (processor.meters().levelMatchDb.load());
        r.limiterDb = std::max (r.limiterDb, processor.meters().limGrMax.load());
    }
    return r;
}

inline Rendered render (BassProcessor& processor, const juce::AudioBuffer<float>& line)
{
    return render (processor, line, sampleRate, blockSize, [] (int) {});
}

// The first `seconds` of a line.
inline juce::AudioBuffer<float> opening (const juce::AudioBuffer<float>& line, double seconds, double rate = sampleRate)
{
    juce::AudioBuffer<float> out (1, std::min (line.getNumSamples(), (int) (seconds * rate)));
    out.copyFrom (0, 0, line, 0, 0, out.getNumSamples());
    return out;
}

// A line played `times` over, end to end.
inline juce::AudioBuffer<float> looped (const juce::AudioBuffer<float>& line, int times)
{
    juce::AudioBuffer<float> out (1, line.getNumSamples() * times);
    for (int k = 0; k < times; ++k)
        out.copyFrom (0, k * line.getNumSamples(), line, 0, 0, line.getNumSamples());
    return out;
}
} // namespace lines
