#pragma once

#include "dsp/Biquad.h"
#include "dsp/WideVectors.h"

namespace qm
{
// The sections one block runs through, in order, for channel 0 and channel 1. Up to eight
// consecutive sections of both channels run over a whole stretch together, in the lanes of two
// wide vectors, each section one sample behind the one before, so that their recurrences overlap;
// the result is exactly that of running every sample through each section in turn.
class SectionChain
{
public:
    static constexpr int capacity = 32;

    void clear() noexcept { length = 0; }
    bool empty() const noexcept { return length == 0; }

    void add (Biquad& channel0, Biquad& channel1) noexcept
    {
        sections[0][length] = &channel0;
        sections[1][length] = &channel1;
        ++length;
    }

    int size() const noexcept { return length; }

    // Filters in place through sections [from, to) (all by default); right is null for mono,
    // which uses the channel 0 sections only.
    void run (float* left, float* right, int n) noexcept { run (left, right, n, 0, length); }
    void run (float* left, float* right, int n, int from, int to) noexcept;

private:
    static constexpr int groupSize = 8;

    DEEPLINE_WIDE_VECTORS void runGroup (int first, int count, float* left, float* right, int n) noexcept;

    Biquad* sections[2][capacity] {};
    int length = 0;
};
} // namespace qm
