/*
 * Writes each block's input and output mixes into the capture rings. A block calls writeInput
 * first, then writeHarmonics if there are any, then writeOutput; all three index from the same
 * position, which moves on only in writeOutput.
 */
#include "dsp/Scope.h"

#include <algorithm>

namespace qm
{
void Scope::writeInput (const float* const* channels, int numChannels, int numSamples) noexcept
{
    const int start = position.load (std::memory_order_relaxed);
    writeMix (input, start, channels, numChannels, numSamples);
    // With blocks of 512, sixteen silent blocks clear all 8192 samples and the seventeenth skips
    // the loop. Harmonics written later in this block reset the count to 0.
    if (silentHarmonics < size)
        for (int i = 0; i < numSamples; ++i)
            store (harmonics, start + i, 0.0f);
    silentHarmonics = std::min (silentHarmonics + numSamples, size);
}

void Scope::writeOutput (const float* const* channels, int numChannels, int numSamples) noexcept
{
    const int start = position.load (std::memory_order_relaxed);
    writeMix (output, start, channels, numChannels, numSamples);
    // Release order makes the block's samples visible to a reader that loads this position with
    // acquire. The mask wraps it: 8000 + 512 becomes 320.
    position.store ((start + numSamples) & mask, std::memory_order_release);
}

void Scope::writeMix (Ring& ring, int start, const float* const* channels, int numChannels, int numSamples) noexcept
{
    if (numChannels <= 0)
    {
        for (int i = 0; i < numSamples; ++i)
            store (ring, start + i, 0.0f);
    }
    else if (numChannels == 1)
    {
        for (int i = 0; i < numSamples; ++i)
            store (ring, start + i, channels[0][i]);
    }
    else
    {
        const float* const left = channels[0];
        const float* const right = channels[1];
        for (int i = 0; i < numSamples; ++i)
            store (ring, start + i, (left[i] + right[i]) * 0.5f);
    }
}
} // namespace qm
