#pragma once

#include "dsp/Biquad.h"

#include <cstddef>

namespace qm
{
// N independent second-order sections (channels, bands) stepped together. The lanes share no
// state, so the fixed-size loops below become vector instructions and the sections' recurrences
// run side by side instead of one after the other. Same arithmetic, in the same order, as Biquad.
template <int N>
struct BiquadLanes
{
    static constexpr auto size = static_cast<std::size_t> (N);
    alignas (16) float b0[size], b1[size], b2[size], a1[size], a2[size];
    alignas (16) float s1[size] {}, s2[size] {};

    BiquadLanes()
    {
        for (int l = 0; l < N; ++l)
            setLane (l, Biquad {});
    }

    // One sample per lane, in place.
    void process (float* x) noexcept
    {
        for (int l = 0; l < N; ++l)
        {
            const Biquad k = lane (l);
            x[l] = stepSection (k, s1[l], s2[l], x[l]);
        }
    }

    // Coefficients and states of lane l.
    Biquad lane (int l) const noexcept { return { b0[l], b1[l], b2[l], a1[l], a2[l], s1[l], s2[l] }; }

    // Takes the coefficients of a designed section; the lane's state stays as it is.
    void setLane (int l, const Biquad& design) noexcept
    {
        b0[l] = design.b0;
        b1[l] = design.b1;
        b2[l] = design.b2;
        a1[l] = design.a1;
        a2[l] = design.a2;
    }

    void clear() noexcept
    {
        for (int l = 0; l < N; ++l)
            s1[l] = s2[l] = 0.0f;
    }
};
} // namespace qm
