#include "dsp/Scope.h"

#include <algorithm>

namespace qm
{
namespace
{
// Stores valueAt (k) for k in [0, n) into the ring from index `index` on, wrapping round its end:
// in the one or two runs of consecutive slots, up to the end and on from the start.
template <typename Value>
void storeEach (Scope::Ring& ring, int index, int n, Value&& valueAt) noexcept
{
    for (int done = 0; done < n;)
    {
        const int at = (index + done) & Scope::mask;
        const int run = std::min (n - done, Scope::size - at);
        std::atomic<float>* const slots = ring.data() + at;
        // Unrolled, the loop is held by the stores alone rather than by its own counting.
#pragma GCC unroll 8
        for (int i = 0; i < run; ++i)
            slots[i].store (valueAt (done + i), std::memory_order_relaxed);
        done += run;
    }
}
} // namespace

void Scope::writeInput (const float* const* channels, int numChannels, int numSamples) noexcept
{
    const int start = position.load (std::memory_order_relaxed);
    writeMix (input, start, channels, numChannels, numSamples);
    if (silentHarmonics < size)
        storeZeros (harmonics, start, numSamples);
    silentHarmonics = std::min (silentHarmonics + numSamples, size);
}

void Scope::writeHarmonics (const float* sums, int from, int length, float gain) noexcept
{
    const int start = position.load (std::memory_order_relaxed) + from;
    float scaled[stretch];
    for (int done = 0; done < length; done += stretch)
    {
        const int n = std::min (stretch, length - done);
        for (int i = 0; i < n; ++i)
            scaled[i] = sums[done + i] * gain;
        store (harmonics, start + done, scaled, n);
    }
    silentHarmonics = 0;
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
        storeZeros (ring, start, numSamples);
        return;
    }
    if (numChannels == 1)
    {
        store (ring, start, channels[0], numSamples);
        return;
    }
    const float* const left = channels[0];
    const float* const right = channels[1];
    float mix[stretch];
    for (int done = 0; done < numSamples; done += stretch)
    {
        const int n = std::min (stretch, numSamples - done);
        for (int i = 0; i < n; ++i)
            mix[i] = (left[done + i] + right[done + i]) * 0.5f;
        store (ring, start + done, mix, n);
    }
}

void Scope::store (Ring& ring, int index, const float* values, int n) noexcept
{
    storeEach (ring, index, n, [values] (int k) { return values[k]; });
}

void Scope::storeZeros (Ring& ring, int index, int n) noexcept
{
    storeEach (ring, index, n, [] (int) { return 0.0f; });
}
} // namespace qm
