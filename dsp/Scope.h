#pragma once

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

    // Mono mix of channels 0 and 1 (channel 0 alone for mono, 0 with no channel).
    static float mix (const float* const* channels, int numChannels, int i, float inv) noexcept
    {
        if (numChannels <= 0)
            return 0.0f;
        return numChannels == 1 ? channels[0][i] : inv * (channels[0][i] + channels[1][i]);
    }

    // Block start: the incoming mix, and zeros in the harmonics ring for the chain to fill.
    void writeInput (const float* const* channels, int numChannels, int numSamples) noexcept
    {
        const int p = position.load();
        const float inv = inverseCount (numChannels);
        for (int i = 0; i < numSamples; ++i)
        {
            const int at = (p + i) & mask;
            input[at] = mix (channels, numChannels, i, inv);
            harmonics[at] = 0.0f;
        }
    }

    // Block end: the final mix, then the position moves on once the whole block is in place.
    void writeOutput (const float* const* channels, int numChannels, int numSamples) noexcept
    {
        const int p = position.load();
        const float inv = inverseCount (numChannels);
        for (int i = 0; i < numSamples; ++i)
            output[(p + i) & mask] = mix (channels, numChannels, i, inv);
        position.store ((p + numSamples) & mask);
    }

    // Index of sample i of the block being written.
    int indexOf (int i) const noexcept { return (position.load (std::memory_order_relaxed) + i) & mask; }

    static float inverseCount (int numChannels) noexcept
    {
        const int k = numChannels < 2 ? numChannels : 2;
        return 1.0f / (float) (k > 1 ? k : 1);
    }
};
} // namespace qm
