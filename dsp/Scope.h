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
    void writeHarmonics (const float* sums, int from, int length, float gain) noexcept;

    // Block end: the final mix, then the position moves on once the whole block is in place.
    void writeOutput (const float* const* channels, int numChannels, int numSamples) noexcept;

private:
    // Samples cleared since harmonics last went into the ring, up to a whole ring: once the ring
    // holds nothing but zeros, blocks need not clear it again. The writer's alone.
    int silentHarmonics = size;

    // Values are worked out a stretch at a time in a plain array, where the arithmetic vectorises,
    // then stored one atomic each.
    static constexpr int stretch = 256;

    // values[0, n) into the ring from index on, wrapping round its end.
    static void store (Ring& ring, int index, const float* values, int n) noexcept;
    static void storeZeros (Ring& ring, int index, int n) noexcept;

    // Mono mix of channels 0 and 1: channel 0 alone for mono, their average for stereo, 0 for none.
    static void writeMix (Ring& ring, int start, const float* const* channels, int numChannels, int numSamples) noexcept;
};
} // namespace qm
