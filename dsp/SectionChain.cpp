#include "dsp/SectionChain.h"

#include "dsp/vector/Cascade.h"

#include <algorithm>
#include <limits>

namespace qm
{
void SectionChain::run (int from, int to, float* left, float* right, int n) noexcept
{
    runGroups (from, to, left, right, n, {});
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

void SectionChain::runChunked (int from, int to, float* left, float* right, int n, int chunkLength) noexcept
{
    runGroups (from, to, left, right, n,
               { recorded, (n + chunkLength - 1) / chunkLength, chunkLength, recordedFrom, recordedTo });
}

// Hands the sections of a group their chunks' coefficients as the cascade's steps reach them. Its
// counters are its own members, so that they stay in registers through the run.
struct SectionChain::Switcher
{
    const Switches& switches;
    int first;             // the group's first section in the chain
    int from, to;          // the group's sections that switch
    const float* rows[5] {};
    int chunk = 1, section = from;
    int at = switches.count > 1 && from < to ? switches.chunkLength + from : std::numeric_limits<int>::max();

    void takeRows (const LaneCoefficients& coefficients) noexcept
    {
        for (int c = 0; c < 5; ++c)
            rows[c] = coefficients.values[c] + 2 * first;
    }

    // Called at step 0 and then at every step it returns.
    template <typename Pass>
    int operator() (int t, Pass& pass) noexcept
    {
        if (t == 0)
        {
            takeRows (switches.chunks[0]);
            for (int k = from; k < to; ++k)
                pass.take (k, rows);
        }
        if (t != at)
            return at;

        takeRows (switches.chunks[chunk]);
        pass.take (section, rows);
        if (++section < to)
            return ++at;
        section = from;
        ++chunk;
        at = chunk < switches.count ? chunk * switches.chunkLength + from : std::numeric_limits<int>::max();
        return at;
    }
};

void SectionChain::runGroups (int from, int to, float* left, float* right, int n, const Switches& switches) noexcept
{
    for (int s = from; s < to; s += groupSize)
        runGroup (s, std::min (groupSize, to - s), left, right, n, switches);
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

    Switcher switcher { switches, first, std::clamp (switches.from - first, 0, count),
                          std::clamp (switches.to - first, 0, count) };
    Cascade::runInPlace (count, left, right, n, section, switcher);
}
} // namespace qm
