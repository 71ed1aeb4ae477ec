#include "dsp/Scope.h"

#include <algorithm>

namespace qm
{
namespace
{
// Calls write (slots, done, run) for the one or two runs of consecutive slots that take the n
// values from ring index `index` on: up to the ring's end, and on from its start.
template <typename Write>
void inRuns (Scope::Ring& ring, int index, int n, Write&& write) noexcept
{
    for (int done = 0; done < n;)
    {
        const int at = (index + done) & Scope::mask;
        const int run = std::min (n - done, Scope::size - at);
        write (ring.data() + at, done, run);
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
    inRuns (ring, index, n, [values] (std::atomic<float>* slots, int done, int run)
    {
        // Unrolled, the loop is held by the stores alone rather than by its own counting.
#pragma GCC unroll 8
        for (int i = 0; i < run; ++i)
            slots[i].store (values[done + i], std::memory_order_relaxed);
    });
}

void Scope::storeZeros (Ring& ring, int index, int n) noexcept
{
    inRuns (ring, index, n, [] (std::atomic<float>* slots, int, int run)
    {
        for (int i = 0; i < run; ++i)
            slots[i].store (0.0f, std::memory_order_relaxed);
    });
}
} // namespace qm
