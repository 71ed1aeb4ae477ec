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

    Biquad lane (int l) const noexcept { return { b0[l], b1[l], b2[l], a1[l], a2[l], s1[l], s2[l] }; }

    void clear() noexcept { s1 = s2 = Lanes {}; }

    // After a step: the lanes outside `valid` get back the states they had before it.
    template <typename Mask>
    void keepOutside (Mask valid, Lanes before1, Lanes before2) noexcept
    {
        s1 = blend (valid, s1, before1);
        s2 = blend (valid, s2, before2);
    }

    // Lane by lane, `taken` where the mask is set and `kept` elsewhere.
    template <typename Mask>
    static Lanes blend (Mask mask, Lanes taken, Lanes kept) noexcept
    {
        return (Lanes) ((mask & (Mask) taken) | (~mask & (Mask) kept));
    }
};
} // namespace qm
