#pragma once

#include "dsp/SectionLanes.h"

namespace qm
{
// A vector of N floats (the vector size cannot depend on a template parameter directly).
template <int N>
struct FloatLanes;
template <>
struct FloatLanes<2>
{
    using type = float __attribute__ ((vector_size (8)));
};
template <>
struct FloatLanes<4>
{
    using type = float __attribute__ ((vector_size (16)));
};

// N independent second-order sections (channels, bands) stepped together, kept from block to
// block. A new one passes every lane through unchanged.
template <int N>
struct BiquadLanes : SectionLanes<typename FloatLanes<N>::type>
{
    BiquadLanes()
    {
        for (int l = 0; l < N; ++l)
            this->setLane (l, Biquad {});
    }

    // One sample per lane, in place.
    void process (float* x) noexcept
    {
        typename FloatLanes<N>::type v;
        for (int l = 0; l < N; ++l)
            v[l] = x[l];
        v = SectionLanes<typename FloatLanes<N>::type>::process (v);
        for (int l = 0; l < N; ++l)
            x[l] = v[l];
    }
};
} // namespace qm
