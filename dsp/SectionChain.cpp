#include "dsp/SectionChain.h"

#include "dsp/vector/Cascade.h"

#include <algorithm>
#include <limits>

namespace qm
{
void SectionChain::run (float* left, float* right, int n) noexcept
{
    runGroups (left, right, n, {});
}

void SectionChain::recordChunk (int chunk, int from, int to) noexcept
{
    recordedFrom = from;
    recordedTo = to;
    auto& values = recorded[chunk].values;
    for (int c = 0; c < 2; ++c)
        for (int s = from; s < to; ++s)
        {
            const Biquad& k = *sections[c][s];
            const int lane = 2 * s + c;
            values[0][lane] = k.b0;
            values[1][lane] = k.b1;
            values[2][lane] = k.b2;
            values[3][lane] = k.a1;
            values[4][lane] = k.a2;
        }
}

void SectionChain::runChunked (float* left, float* right, int n, int chunkLength) noexcept
{
    runGroups (left, right, n, { recorded, (n + chunkLength - 1) / chunkLength, chunkLength, recordedFrom, recordedTo });
}

void SectionChain::runGroups (float* left, float* right, int n, const Switches& switches) noexcept
{
    for (int s = 0; s < length; s += groupSize)
        runGroup (s, std::min (groupSize, length - s), left, right, n, switches);
}

// Sections [first, first + count) of both channels in one skewed cascade. Chunked, the sections take
// each chunk's recorded coefficients as they reach it: section g starts chunk c at step
// c x chunkLength + g; a chunk is at least as long as a group, so the last section switches before
// the first starts the next chunk.
void SectionChain::runGroup (int first, int count, float* left, float* right, int n, const Switches& switches) noexcept
{
    using Cascade = vec::Cascade<2>;
    static_assert (groupSize == Cascade::maxSections && capacity % groupSize == 0);
    const auto section = [this, first] (int k, int channel) -> Biquad& { return *sections[channel][first + k]; };
    if (switches.chunks == nullptr)
    {
        Cascade::runInPlace (count, left, right, n, section);
        return;
    }

    const int switchFirst = std::clamp (switches.from - first, 0, count);
    const int switchEnd = std::clamp (switches.to - first, 0, count);
    const float* rows[5];
    const auto takeRows = [&rows, first] (const LaneCoefficients& chunk)
    {
        for (int c = 0; c < 5; ++c)
            rows[c] = chunk.values[c] + 2 * first;
    };

    constexpr int never = std::numeric_limits<int>::max();
    int switchChunk = 1, switchSection = switchFirst;
    int switchAt = switches.count > 1 && switchFirst < switchEnd ? switches.chunkLength + switchFirst : never;
    const auto beforeStep = [&] (int t, auto& cascade)
    {
        if (t == 0)
        {
            takeRows (switches.chunks[0]);
            for (int k = switchFirst; k < switchEnd; ++k)
                cascade.take (k, rows);
        }
        if (t != switchAt)
            return;

        takeRows (switches.chunks[switchChunk]);
        cascade.take (switchSection, rows);
        if (++switchSection < switchEnd)
        {
            ++switchAt;
            return;
        }
        switchSection = switchFirst;
        ++switchChunk;
        switchAt = switchChunk < switches.count ? switchChunk * switches.chunkLength + switchFirst : never;
    };
    Cascade::runInPlace (count, left, right, n, section, beforeStep);
}
} // namespace qm
