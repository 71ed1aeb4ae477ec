#pragma once

#include "dsp/vector/Lanes.h"

// Stages that carry both channels of a sample side by side, lane 0 the left and lane 1 the right,
// keep stretches of samples as arrays of such pairs. Where a pass over a stretch has no recurrence,
// these run it several samples at a time, the consecutive pairs of each array loaded as one wider
// vector; the operation works lane by lane, so the results are those of one pair at a time.
namespace vec
{
template <typename T>
using Pair = Lanes<T, 2>;

// The vector that holds `count` consecutive pairs of the element type of P.
template <typename P, int count>
using PairsOf = Lanes<decltype (P {}[0] + 0), 2 * count>;

// out[i] = op (in[i]...) for i < n, perVector samples at a time, then the rest one by one.
template <int perVector, typename Op, typename Out, typename... In>
void mapPairs (int n, Op&& op, Out* out, const In*... in) noexcept
{
    int i = 0;
    for (; i + perVector <= n; i += perVector)
        store (out + i, op (load<PairsOf<In, perVector>> (in + i)...));
    for (; i < n; ++i)
        out[i] = op (in[i]...);
}

// The same in place, `vectors` vectors of perVector samples at a time, for operations that take
// several vectors at once to overlap their latency (vec::exponentials). n must be a whole number of
// such groups.
template <int perVector, int vectors, typename Op, typename P>
void mapPairGroups (int n, Op&& op, P* values) noexcept
{
    using V = PairsOf<P, perVector>;
    constexpr int group = perVector * vectors;
    for (int i = 0; i < n; i += group)
    {
        V v[std::size_t { vectors }];
        for (int k = 0; k < vectors; ++k)
            v[k] = load<V> (values + i + perVector * k);
        op (v);
        for (int k = 0; k < vectors; ++k)
            store (values + i + perVector * k, v[k]);
    }
}

// Two channels into pairs, and back.
inline void joinPairs (const float* left, const float* right, Pair<float>* pairs, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        pairs[i] = Pair<float> { left[i], right[i] };
}

inline void splitPairs (const Pair<float>* pairs, float* left, float* right, int n) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        left[i] = pairs[i][0];
        right[i] = pairs[i][1];
    }
}
} // namespace vec
