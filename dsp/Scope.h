#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <atomic>

namespace qm
{
// Hand-off of recent audio from the audio thread to readers on the message thread: three mono
// rings sharing one write position. Readers load the position, then copy; nothing ever waits.
struct Scope
{
    static constexpr int size = 8192;
    static constexpr int mask = size - 1;

    float input[size] {};
    float output[size] {};
    float harmonics[size] {};
    std::atomic<int> position { 0 };

    // Block start: the incoming mix, and zeros in the harmonics ring for the chain to fill.
    void writeInput (const float* const* channels, int numChannels, int numSamples) noexcept;

    // Harmonics of block samples [from, from + length), scaled by gain.
    void writeHarmonics (const float* sums, int from, int length, float gain) noexcept
    {
        const int start = (position.load (std::memory_order_relaxed) + from) & mask;
        const int first = std::min (length, size - start);
        juce::FloatVectorOperations::multiply (harmonics + start, sums, gain, first);
        juce::FloatVectorOperations::multiply (harmonics, sums + first, gain, length - first);
    }

    // Block end: the final mix, then the position moves on once the whole block is in place.
    void writeOutput (const float* const* channels, int numChannels, int numSamples) noexcept;

private:
    // Calls write (ringIndex, blockIndex, length) for the contiguous stretches of the ring that
    // the block's samples land in, oldest first.
    template <typename Write>
    void forEachSegment (int numSamples, Write&& write) const noexcept
    {
        const int start = position.load();
        for (int done = 0; done < numSamples;)
        {
            const int at = (start + done) & mask;
            const int length = std::min (numSamples - done, size - at);
            write (at, done, length);
            done += length;
        }
    }

    // Mono mix of channels 0 and 1: channel 0 alone for mono, their average for stereo, 0 for none.
    static void writeMix (float* dest, const float* const* channels, int numChannels, int from, int length) noexcept;
};
} // namespace qm
