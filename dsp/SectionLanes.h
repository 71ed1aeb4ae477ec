#pragma once

#include "dsp/Biquad.h"

namespace qm
{
// Second-order sections side by side in the lanes of a vector, each lane with its own
// coefficients and states.
template <typename Lanes>
struct SectionLanes
{
    Lanes b0, b1, b2, a1, a2, s1, s2;

    Lanes process (Lanes x) noexcept { return stepSection (*this, s1, s2, x); }

    // Coefficients and states of one lane.
    void setLane (int lane, const Biquad& section) noexcept
    {
        b0[lane] = section.b0;
        b1[lane] = section.b1;
        b2[lane] = section.b2;
        a1[lane] = section.a1;
        a2[lane] = section.a2;
        s1[lane] = section.s1;
        s2[lane] = section.s2;
    }

    // After a step: the lanes outside `valid` get back the states they had before it.
    template <typename Mask>
    void keepOutside (Mask valid, Lanes before1, Lanes before2) noexcept
    {
        s1 = (Lanes) ((valid & (Mask) s1) | (~valid & (Mask) before1));
        s2 = (Lanes) ((valid & (Mask) s2) | (~valid & (Mask) before2));
    }
};
} // namespace qm
