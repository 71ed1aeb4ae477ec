#pragma once

#include "dsp/Biquad.h"
#include "dsp/vector/Cascade.h"
#include "dsp/vector/Lanes.h"
#include "dsp/vector/SectionLanes.h"

#include <cstddef>

namespace vec
{
// Second-order sections in series over a stretch of samples, one after the other at each sample,
// each section `width` lanes wide (the two channels, or two bands of both channels). The interface
// is Cascade's, and so is the result, to the bit. For one or two sections of such narrow lanes this
// is the quicker of the two: their recurrences overlap in the processor all the same, and nothing
// moves between lanes on the way from one section to the next, where the skewed Cascade moves lanes
// on every step. More sections than that no longer keep their states in registers.
template <int width>
class Serial
{
public:
    static_assert (width == 2 || width == 4);
    static constexpr int maxSections = 2;

    // Runs the first `count` sections (count <= maxSections) over n samples. section (k, lane)
    // names the Biquad that holds lane `lane` of section k (its coefficients are used, its states
    // carried on); in (t, frame) fills the `width` values that enter section 0 at sample t; out (t,
    // frame) receives what leaves the last section for sample t, and is returned.
    template <typename Section, typename In, typename Out>
    static Out run (int count, int n, Section&& section, In in, Out out) noexcept
    {
        if (count == 1)
            runWith<1> (n, section, in, out);
        else
            runWith<2> (n, section, in, out);
        return out;
    }

    // Two channels in place, lane 0 the left and lane 1 the right.
    template <typename Section>
    static void runInPlace (int count, float* left, float* right, int n, Section&& section) noexcept
    {
        static_assert (width == 2);
        run (
            count, n, section,
            [left, right] (int t, float* frame)
            {
                frame[0] = left[t];
                frame[1] = right[t];
            },
            [left, right] (int t, const float* frame)
            {
                left[t] = frame[0];
                right[t] = frame[1];
            });
    }

private:
    using V = Lanes<float, width>;

    template <std::size_t count, typename Section, typename In, typename Out>
    static void runWith (int n, Section& section, In& in, Out& out) noexcept
    {
        qm::SectionLanes<V> packed[count];
        for (std::size_t k = 0; k < count; ++k)
            for (int l = 0; l < width; ++l)
                packed[k].setLane (l, section ((int) k, l));

        for (int t = 0; t < n; ++t)
        {
            float frame[std::size_t { width }];
            in (t, frame);
            V x = load<V> (frame);
            for (auto& p : packed)
                x = p.process (x);
            store (frame, x);
            out (t, frame);
        }

        for (std::size_t k = 0; k < count; ++k)
            for (int l = 0; l < width; ++l)
                packed[k].giveStates (l, section ((int) k, l));
    }
};

// Sections in series over a stretch, with Cascade's interface and result, by whichever of the two
// runs `count` of them the quicker.
template <int width, typename Section, typename In, typename Out>
Out runSections (int count, int n, Section&& section, In in, Out out) noexcept
{
    if (count <= Serial<width>::maxSections)
        return Serial<width>::run (count, n, section, in, out);
    return Cascade<width>::run (count, n, section, in, out);
}
} // namespace vec
