#include "processor/share/BassHeartbeat.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>

namespace qm
{
namespace
{
constexpr float soundingPeak = 0.002f;
constexpr double holdSeconds = 0.3;

// Looks at the samples a short run at a time, so that the test within a run vectorises and a
// sounding block is usually known after its first run.
bool anySounding (const float* samples, int numSamples) noexcept
{
    constexpr int run = 32;
    for (int from = 0; from < numSamples; from += run)
    {
        int beyond = 0; // an int: a bool here keeps the loop from vectorising
        for (int i = from; i < std::min (numSamples, from + run); ++i)
            beyond |= std::abs (samples[i]) > soundingPeak;
        if (beyond != 0)
            return true;
    }
    return false;
}
} // namespace

BassHeartbeat::~BassHeartbeat()
{
    if (table == nullptr || ! holdsSlot())
        return;
    table->activity[slotIndex].store (0);
    table->identity[slotIndex].store (0);
}

void BassHeartbeat::beat (const float* const* channels, int numChannels, int numSamples, double sampleRate) noexcept
{
    if (table == nullptr)
        return;

    updateHold (channels, numChannels, numSamples, sampleRate);
    const uint32_t now = juce::Time::getMillisecondCounter();

    if (! holdsSlot())
    {
        claim (now);
        if (slotIndex < 0)
            return;
    }

    table->activity[slotIndex].store (holdSamples >= 1 ? 1u : 0u, std::memory_order_relaxed);
    table->stamp[slotIndex].store (now, std::memory_order_relaxed);
}

void BassHeartbeat::updateHold (const float* const* channels, int numChannels, int numSamples, double sampleRate) noexcept
{
    bool sounding = false;
    for (int c = 0; c < std::min (numChannels, 2) && ! sounding; ++c)
        sounding = anySounding (channels[c], numSamples);

    if (sounding)
        holdSamples = (int) (sampleRate * holdSeconds);
    else
        holdSamples = std::max (0, holdSamples - std::max (0, numSamples));
}

bool BassHeartbeat::holdsSlot() const noexcept
{
    return slotIndex >= 0 && table->identity[slotIndex].load() == identity;
}

// Two instances may pick the same free slot at once; the later store wins and the other finds
// the foreign identity on its next block and claims again.
void BassHeartbeat::claim (uint32_t now) noexcept
{
    slotIndex = -1;
    for (int i = 0; i < BassTable::numSlots; ++i)
    {
        const bool free = table->identity[i].load() == 0
                          || now - table->stamp[i].load (std::memory_order_relaxed) >= staleMs;
        if (free)
        {
            table->identity[i].store (identity);
            slotIndex = i;
            return;
        }
    }
}
} // namespace qm
