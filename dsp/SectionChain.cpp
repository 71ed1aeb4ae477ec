#include "dsp/SectionChain.h"

#include "dsp/SectionLanes.h"
#include "dsp/WideVectors.h"

#include <algorithm>
#include <cstdint>

namespace qm
{
namespace
{
using Wide = float __attribute__ ((vector_size (32)));
using WideMask = std::int32_t __attribute__ ((vector_size (32)));
constexpr int sectionsPerVector = 4;

// Four consecutive sections of both channels: lanes 2g and 2g + 1 hold section g of channel 0 and
// of channel 1.
using Packed = SectionLanes<Wide>;

// Sections first[0 .. count) of channel 0 (and of channel 1 from second, which is first in mono)
// over n samples. At step t section g works on sample t - g, taking what section g - 1 gave one
// step earlier; in the first and last steps some sections have no sample and keep their states.
template <int vectors>
void runPacked (Biquad* const* first, Biquad* const* second, int count, float* left, float* right, int n) noexcept
{
    const Biquad passThrough;
    Packed packed[vectors];
    for (int v = 0; v < vectors; ++v)
        for (int lane = 0; lane < 2 * sectionsPerVector; ++lane)
        {
            const int g = v * sectionsPerVector + lane / 2;
            packed[v].setLane (lane, g >= count ? passThrough : *(lane % 2 == 0 ? first : second)[g]);
        }

    const bool stereo = right != nullptr;
    const float* in1 = stereo ? right : left;
    const int lag = count - 1;
    const int outVector = lag / sectionsPerVector, outLane = 2 * (lag % sectionsPerVector);
    const WideMask laneSection { 0, 0, 1, 1, 2, 2, 3, 3 };
    Wide out[vectors] {};

    const auto step = [&] (int t, bool guarded)
    {
        const bool inside = t < n;
        const Wide x { inside ? left[t] : 0.0f, inside ? in1[t] : 0.0f };
        Wide in[vectors];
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

void SectionChain::run (float* left, float* right, int n, int from, int to) noexcept
{
    if (n <= 0)
        return;
    for (int s = from; s < to; s += groupSize)
        runGroup (s, std::min (groupSize, to - s), left, right, n);
}

void SectionChain::runGroup (int first, int count, float* left, float* right, int n) noexcept
{
    Biquad* const* channel0 = sections[0] + first;
    Biquad* const* channel1 = right != nullptr ? sections[1] + first : channel0;
    if (count <= sectionsPerVector)
        runPacked<1> (channel0, channel1, count, left, right, n);
    else
        runPacked<2> (channel0, channel1, count, left, right, n);
}
} // namespace qm
