#include "dsp/SectionChain.h"

#include "dsp/SectionLanes.h"
#include "dsp/WideVectors.h"

#include <algorithm>
#include <limits>

namespace qm
{
namespace
{
using Wide = wide::Floats;
using WideMask = wide::Mask;
constexpr int sectionsPerVector = 4;

// Four consecutive sections of both channels: lanes 2g and 2g + 1 hold section g of channel 0 and
// of channel 1.
using Packed = SectionLanes<Wide>;

// The coefficients of a chunk for the given lanes of four consecutive sections, from `first` on.
// Groups start at multiples of their size, so the four sections lie within the capacity.
static_assert (SectionChain::capacity % SectionChain::groupSize == 0 && SectionChain::groupSize % sectionsPerVector == 0);
void takeCoefficients (Packed& p, WideMask lanes, const SectionChain::LaneCoefficients& chunk, int first) noexcept
{
    const int at = 2 * first;
    p.b0 = Packed::blend (lanes, wide::load (chunk.values[0] + at), p.b0);
    p.b1 = Packed::blend (lanes, wide::load (chunk.values[1] + at), p.b1);
    p.b2 = Packed::blend (lanes, wide::load (chunk.values[2] + at), p.b2);
    p.a1 = Packed::blend (lanes, wide::load (chunk.values[3] + at), p.a1);
    p.a2 = Packed::blend (lanes, wide::load (chunk.values[4] + at), p.a2);
}

// Sections first[0 .. count) of channel 0 (and of channel 1 from second, which is first in mono)
// over n samples; they are sections [firstSection, firstSection + count) of the chain. At step t
// section g works on sample t - g, taking what section g - 1 gave one step earlier; in the first
// and last steps some sections have no sample and keep their states. Chunked, the sections take
// each chunk's recorded coefficients as they reach it.
template <int vectors, bool chunked>
void runPacked (Biquad* const* first, Biquad* const* second, int count, float* left, float* right, int n,
                const SectionChain::Switches& switches, int firstSection) noexcept
{
    const bool stereo = right != nullptr;
    const Biquad passThrough;
    const WideMask laneSection { 0, 0, 1, 1, 2, 2, 3, 3 };
    Packed packed[std::size_t { vectors }];
    for (int v = 0; v < vectors; ++v)
    {
        for (int lane = 0; lane < 2 * sectionsPerVector; ++lane)
        {
            const int g = v * sectionsPerVector + lane / 2;
            packed[v].setLane (lane, g >= count ? passThrough : *(lane % 2 == 0 ? first : second)[g]);
        }
    }

    // The group's sections [switchFirst, switchEnd) switch. Section g starts chunk c at step
    // c x chunkLength + g; a chunk is at least as long as a group, so the last section switches
    // before the first starts the next chunk.
    const int switchFirst = std::clamp (switches.from - firstSection, 0, count);
    const int switchEnd = std::clamp (switches.to - firstSection, 0, count);
    if constexpr (chunked)
    {
        for (int v = 0; v < vectors; ++v)
        {
            const WideMask section = laneSection + v * sectionsPerVector;
            takeCoefficients (packed[v], section >= switchFirst && section < switchEnd, switches.chunks[0],
                              firstSection + v * sectionsPerVector);
        }
    }

    constexpr int never = std::numeric_limits<int>::max();
    int switchChunk = 1, switchSection = switchFirst;
    int switchAt = chunked && switches.count > 1 && switchFirst < switchEnd ? switches.chunkLength + switchFirst : never;
    const auto switchCoefficients = [&]
    {
        // Every vector blends, so that none is indexed at run time and all stay in registers.
        for (int v = 0; v < vectors; ++v)
        {
            const WideMask lanes = laneSection + v * sectionsPerVector == switchSection;
            takeCoefficients (packed[v], lanes, switches.chunks[switchChunk], firstSection + v * sectionsPerVector);
        }
        if (++switchSection < switchEnd)
        {
            ++switchAt;
            return;
        }
        switchSection = switchFirst;
        ++switchChunk;
        switchAt = switchChunk < switches.count ? switchChunk * switches.chunkLength + switchFirst : never;
    };

    const float* in1 = stereo ? right : left;
    const int lag = count - 1;
    const int outVector = lag / sectionsPerVector, outLane = 2 * (lag % sectionsPerVector);
    Wide out[std::size_t { vectors }] {};

    const auto step = [&] (int t, bool guarded)
    {
        if constexpr (chunked)
            if (t == switchAt)
                switchCoefficients();

        const bool inside = t < n;
        const Wide x { inside ? left[t] : 0.0f, inside ? in1[t] : 0.0f };
        Wide in[std::size_t { vectors }];
        in[0] = __builtin_shufflevector (x, out[0], 0, 1, 8, 9, 10, 11, 12, 13);
        if constexpr (vectors > 1)
            in[1] = __builtin_shufflevector (out[0], out[1], 6, 7, 8, 9, 10, 11, 12, 13);

        for (int v = 0; v < vectors; ++v)
        {
            if (guarded)
            {
                const Wide s1 = packed[v].s1, s2 = packed[v].s2;
                out[v] = packed[v].process (in[v]);
                const WideMask sample = t - (laneSection + v * sectionsPerVector);
                packed[v].keepOutside ((WideMask) (sample >= 0 && sample < n), s1, s2);
            }
            else
            {
                out[v] = packed[v].process (in[v]);
            }
        }

        if (t >= lag)
        {
            left[t - lag] = out[outVector][outLane];
            if (stereo)
                right[t - lag] = out[outVector][outLane + 1];
        }
    };

    const int steps = n + lag;
    const int wholeFrom = std::min (lag, steps), wholeTo = std::max (lag, n);
    for (int t = 0; t < wholeFrom; ++t)
        step (t, true);
    for (int t = wholeFrom; t < wholeTo && t < n; ++t)
        step (t, false);
    for (int t = wholeTo; t < steps; ++t)
        step (t, true);

    for (int g = 0; g < count; ++g)
    {
        const Packed& p = packed[g / sectionsPerVector];
        const int lane = 2 * (g % sectionsPerVector);
        first[g]->s1 = p.s1[lane];
        first[g]->s2 = p.s2[lane];
        if (stereo)
        {
            second[g]->s1 = p.s1[lane + 1];
            second[g]->s2 = p.s2[lane + 1];
        }
    }
}
} // namespace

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
    if (n <= 0)
        return;
    for (int s = 0; s < length; s += groupSize)
        runGroup (s, std::min (groupSize, length - s), left, right, n, switches);
}

void SectionChain::runGroup (int first, int count, float* left, float* right, int n, const Switches& switches) noexcept
{
    Biquad* const* channel0 = sections[0] + first;
    Biquad* const* channel1 = right != nullptr ? sections[1] + first : channel0;
    const bool chunked = switches.chunks != nullptr;
    if (count <= sectionsPerVector && chunked)
        runPacked<1, true> (channel0, channel1, count, left, right, n, switches, first);
    else if (count <= sectionsPerVector)
        runPacked<1, false> (channel0, channel1, count, left, right, n, switches, first);
    else if (chunked)
        runPacked<2, true> (channel0, channel1, count, left, right, n, switches, first);
    else
        runPacked<2, false> (channel0, channel1, count, left, right, n, switches, first);
}
} // namespace qm
