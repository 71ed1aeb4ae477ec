#pragma once

#include "dsp/Biquad.h"

namespace qm
{
// The sections one block runs through, in order, for channel 0 and channel 1. Sections are run
// two at a time over a whole stretch, the second one sample behind the first, so that their
// recurrences overlap; the result is exactly that of running every sample through each section
// in turn.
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

    // Filters in place; right is null for mono, which uses the channel 0 sections only.
    void run (float* left, float* right, int n) noexcept
    {
        if (n <= 0)
            return;

        int s = 0;
        for (; s + 1 < length; s += 2)
        {
            if (right == nullptr)
                runTwo (*sections[0][s], *sections[0][s + 1], left, n);
            else
                runTwoStereo (s, left, right, n);
        }

        if (s < length)
        {
            runOne (*sections[0][s], left, n);
            if (right != nullptr)
                runOne (*sections[1][s], right, n);
        }
    }

private:
    Biquad* sections[2][capacity] {};
    int length = 0;

    static void keepStates (Biquad& target, const Biquad& worked) noexcept
    {
        target.s1 = worked.s1;
        target.s2 = worked.s2;
    }

    static void runOne (Biquad& section, float* x, int n) noexcept
    {
        Biquad a = section;
        for (int i = 0; i < n; ++i)
            x[i] = a.process (x[i]);
        keepStates (section, a);
    }

    static void runTwo (Biquad& first, Biquad& second, float* x, int n) noexcept
    {
        Biquad a = first, b = second;
        float fromA = a.process (x[0]);
        for (int i = 1; i < n; ++i)
        {
            const float out = b.process (fromA);
            fromA = a.process (x[i]);
            x[i - 1] = out;
        }
        x[n - 1] = b.process (fromA);
        keepStates (first, a);
        keepStates (second, b);
    }

    void runTwoStereo (int s, float* left, float* right, int n) noexcept
    {
        Biquad la = *sections[0][s], lb = *sections[0][s + 1];
        Biquad ra = *sections[1][s], rb = *sections[1][s + 1];
        float fromLa = la.process (left[0]);
        float fromRa = ra.process (right[0]);
        for (int i = 1; i < n; ++i)
        {
            const float outL = lb.process (fromLa);
            const float outR = rb.process (fromRa);
            fromLa = la.process (left[i]);
            fromRa = ra.process (right[i]);
            left[i - 1] = outL;
            right[i - 1] = outR;
        }
        left[n - 1] = lb.process (fromLa);
        right[n - 1] = rb.process (fromRa);
        keepStates (*sections[0][s], la);
        keepStates (*sections[0][s + 1], lb);
        keepStates (*sections[1][s], ra);
        keepStates (*sections[1][s + 1], rb);
    }
};
} // namespace qm
