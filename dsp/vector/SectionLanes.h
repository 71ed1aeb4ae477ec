#pragma once

#include "dsp/Biquad.h"
#include "dsp/vector/Lanes.h"

namespace qm
{
// Second-order sections side by side in the lanes of a vector, each lane with its own
// coefficients and states.
template <typename V>
struct SectionLanes
{
    V b0, b1, b2, a1, a2, s1, s2;

    V process (V x) noexcept { return stepSection (*this, s1, s2, x); }

    // Takes the coefficients of a designed section; the lane's states stay as they are.
    void setCoefficients (int lane, const Biquad& design) noexcept
    {
        b0[lane] = design.b0;
        b1[lane] = design.b1;
        b2[lane] = design.b2;
        a1[lane] = design.a1;
        a2[lane] = design.a2;
    }

    // Coefficients and states of one lane.
    void setLane (int lane, const Biquad& section) noexcept
    {
        setCoefficients (lane, section);
        s1[lane] = section.s1;
        s2[lane] = section.s2;
    }

    void giveStates (int lane, Biquad& section) const noexcept
    {
        section.s1 = s1[lane];
        section.s2 = s2[lane];
    }

    // After a step: the lanes outside `valid` get back the states they had before it.
    void keepOutside (vec::MaskOf<V> valid, V before1, V before2) noexcept
    {
        s1 = vec::blend (valid, s1, before1);
        s2 = vec::blend (valid, s2, before2);
    }
};
} // namespace qm
