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

void SectionChain::runChunked (int from, int to, float* left, float* right, int n, int chunkLength) noexcept
{
    runGroups (from, to, left, right, n, { (n + chunkLength - 1) / chunkLength, chunkLength });
}

// Hands the moving sections of a group their chunks' designs as the cascade's steps reach them. Its
// counters are its own members, so that they stay in registers through the run.
struct SectionChain::Switcher
{
    const Switches& switches;
    const Biquad* const* designs; // of the group's sections
    int moving[groupSize] {};     // the group's moving sections, in order
    int numMoving = 0;
    int chunk = 1, next = 0;      // the chunk and the moving section that switch next
    int at = std::numeric_limits<int>::max();

    Switcher (const Switches& s, const Biquad* const* groupDesigns, int count) noexcept
        : switches (s), designs (groupDesigns)
    {
        for (int k = 0; k < count; ++k)
            if (designs[k] != nullptr)
                moving[numMoving++] = k;
        if (switches.count > 1 && numMoving > 0)
            at = switches.chunkLength + moving[0];
    }

    // Called at step 0 and then at every step it returns.
    template <typename Pass>
    int operator() (int t, Pass& pass) noexcept
    {
        if (t == 0)
            for (int m = 0; m < numMoving; ++m)
                pass.take (moving[m], designs[moving[m]][0]);
        if (t != at)
            return at;

        const int k = moving[next];
        pass.take (k, designs[k][chunk]);
        if (++next == numMoving)
        {
            next = 0;
            if (++chunk == switches.count)
                return at = std::numeric_limits<int>::max();
        }
        return at = chunk * switches.chunkLength + moving[next];
    }
};

void SectionChain::runGroups (int from, int to, float* left, float* right, int n, const Switches& switches) noexcept
{
    for (int s = from; s < to; s += groupSize)
        runGroup (s, std::min (groupSize, to - s), left, right, n, switches);
}

// Sections [first, first + count) of both channels in one skewed cascade. Chunked, the moving
// sections take each chunk's design as they reach it: section g starts chunk c at step
// c x chunkLength + g; a chunk is at least as long as a group, so the last section switches before
// the first starts the next chunk.
void SectionChain::runGroup (int first, int count, float* left, float* right, int n, const Switches& switches) noexcept
{
    using Cascade = vec::Cascade<2>;
    static_assert (groupSize == Cascade::maxSections && capacity % groupSize == 0);
    const auto section = [this, first] (int k, int channel) -> Biquad& { return *sections[channel][first + k]; };
    if (switches.count == 0)
    {
        Cascade::runInPlace (count, left, right, n, section);
        return;
    }

    Switcher switcher { switches, chunkDesigns + first, count };
    Cascade::runInPlace (count, left, right, n, section, switcher);
}
} // namespace qm
