#pragma once

#include <array>
#include <atomic>
#include <cstddef>

namespace qm
{
// Hand-off of recent audio from the audio thread to readers on the message thread: three mono
// rings sharing one write position, and the sample rate they run at. Every sample is an atomic of
// its own, stored and loaded relaxed, so readers copy while the audio thread writes without a data
// race; a copy that overlaps a block being written mixes two blocks, which shows in one frame of a
// display at most. Readers load the position, then copy; nothing ever waits.
struct Scope
{
    static constexpr int size = 8192;
    static constexpr int mask = size - 1;

    using Ring = std::array<std::atomic<float>, size>;

    Ring input {};
    Ring output {};
    Ring harmonics {};
    std::atomic<int> position { 0 };
    std::atomic<double> sampleRate { 48000.0 };

    // Block start: the incoming mix, and zeros in the harmonics ring for the chain to fill.
    void writeInput (const float* const* channels, int numChannels, int numSamples) noexcept;

    // Harmonics of block samples [from, from + length), scaled by gain.
    void writeHarmonics (const float* sums, int from, int length, float gain) noexcept
    {
        const int start = position.load (std::memory_order_relaxed) + from;
        for (int i = 0; i < length; ++i)
            store (harmonics, start + i, sums[i] * gain);
        silentHarmonics = 0;
    }

    // Block end: the final mix, then the position moves on once the whole block is in place.
    void writeOutput (const float* const* channels, int numChannels, int numSamples) noexcept;

private:
    // Samples cleared since harmonics last went into the ring, up to a whole ring: once the ring
    // holds nothing but zeros, blocks need not clear it again. The writer's alone.
    int silentHarmonics = size;

    static void store (Ring& ring, int index, float value) noexcept
    {
        ring[(std::size_t) (index & mask)].store (value, std::memory_order_relaxed);
    }

    // Mono mix of channels 0 and 1: channel 0 alone for mono, their average for stereo, 0 for none.
    static void writeMix (Ring& ring, int start, const float* const* channels, int numChannels, int numSamples) noexcept;
};
} // namespace qm
