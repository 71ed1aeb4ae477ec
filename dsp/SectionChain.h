#pragma once

#include "dsp/Biquad.h"

#include <cstddef>

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
 #include <emmintrin.h>
 #define QM_LANES_SSE2 1
#else
 #define QM_LANES_SSE2 0
#endif

namespace qm
{
// Four floats worked on together: plain multiplies, adds and subtracts, each rounded exactly like
// its one-float counterpart, so a section run in a lane gives the same bits as Biquad::process.
struct Lanes
{
#if QM_LANES_SSE2
    __m128 v;

    static Lanes zero() noexcept { return { _mm_setzero_ps() }; }
    static Lanes of (float a, float b, float c, float d) noexcept { return { _mm_setr_ps (a, b, c, d) }; }
    // { x0, x1, 0, 0 }
    static Lanes pair (const float* x0, const float* x1) noexcept
    {
        return { _mm_unpacklo_ps (_mm_load_ss (x0), _mm_load_ss (x1)) };
    }
    void storeFirst (float* x0) const noexcept { _mm_store_ss (x0, v); }
    void storePair (float* x0, float* x1) const noexcept
    {
        _mm_store_ss (x0, v);
        _mm_store_ss (x1, _mm_shuffle_ps (v, v, _MM_SHUFFLE (1, 1, 1, 1)));
    }
    void get (float* out4) const noexcept { _mm_storeu_ps (out4, v); }

    friend Lanes operator+ (Lanes a, Lanes b) noexcept { return { _mm_add_ps (a.v, b.v) }; }
    friend Lanes operator- (Lanes a, Lanes b) noexcept { return { _mm_sub_ps (a.v, b.v) }; }
    friend Lanes operator* (Lanes a, Lanes b) noexcept { return { _mm_mul_ps (a.v, b.v) }; }
#else
    float v[4];

    static Lanes zero() noexcept { return { { 0.0f, 0.0f, 0.0f, 0.0f } }; }
    static Lanes of (float a, float b, float c, float d) noexcept { return { { a, b, c, d } }; }
    static Lanes pair (const float* x0, const float* x1) noexcept { return { { *x0, *x1, 0.0f, 0.0f } }; }
    void storeFirst (float* x0) const noexcept { *x0 = v[0]; }
    void storePair (float* x0, float* x1) const noexcept { *x0 = v[0]; *x1 = v[1]; }
    void get (float* out4) const noexcept
    {
        for (int i = 0; i < 4; ++i)
            out4[i] = v[i];
    }

    friend Lanes operator+ (Lanes a, Lanes b) noexcept
    {
        for (int i = 0; i < 4; ++i)
            a.v[i] = a.v[i] + b.v[i];
        return a;
    }
    friend Lanes operator- (Lanes a, Lanes b) noexcept
    {
        for (int i = 0; i < 4; ++i)
            a.v[i] = a.v[i] - b.v[i];
        return a;
    }
    friend Lanes operator* (Lanes a, Lanes b) noexcept
    {
        for (int i = 0; i < 4; ++i)
            a.v[i] = a.v[i] * b.v[i];
        return a;
    }
#endif
};

// Up to four sections (or one section of up to four channels) with their coefficients and states
// side by side, one per lane.
struct LaneSection
{
    Lanes b0, b1, b2, a1, a2, s1, s2;

    static LaneSection of (const Biquad& l0, const Biquad& l1, const Biquad& l2, const Biquad& l3) noexcept
    {
        return { Lanes::of (l0.b0, l1.b0, l2.b0, l3.b0), Lanes::of (l0.b1, l1.b1, l2.b1, l3.b1),
                 Lanes::of (l0.b2, l1.b2, l2.b2, l3.b2), Lanes::of (l0.a1, l1.a1, l2.a1, l3.a1),
                 Lanes::of (l0.a2, l1.a2, l2.a2, l3.a2), Lanes::of (l0.s1, l1.s1, l2.s1, l3.s1),
                 Lanes::of (l0.s2, l1.s2, l2.s2, l3.s2) };
    }

    // The same arithmetic, in the same order, as Biquad::process.
    Lanes process (Lanes x) noexcept
    {
        const Lanes y = b0 * x + s1;
        s1 = b1 * x - a1 * y + s2;
        s2 = b2 * x - a2 * y;
        return y;
    }

    // Copies lane i's states back into its section.
    void keepStates (Biquad* l0, Biquad* l1, Biquad* l2, Biquad* l3) const noexcept
    {
        float a[4], b[4];
        s1.get (a);
        s2.get (b);
        Biquad* targets[4] = { l0, l1, l2, l3 };
        for (int i = 0; i < 4; ++i)
            if (targets[i] != nullptr)
            {
                targets[i]->s1 = a[i];
                targets[i]->s2 = b[i];
            }
    }
};

// The sections one block runs through, in order, for channel 0 and channel 1. Both channels run
// in two lanes of one register (they share coefficients), and up to four consecutive sections run
// over a whole stretch together, each one sample behind the one before, so that their recurrences
// overlap; the result is exactly that of running every sample through each section in turn.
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

    void run (float* left, float* right, int n, int from, int to) noexcept
    {
        if (n <= 0)
            return;

        for (int s = from; s < to; s += groupSize)
        {
            const int count = to - s < groupSize ? to - s : groupSize;
            if (right == nullptr)
                runCount<false> (count, s, left, left, n);
            else
                runCount<true> (count, s, left, right, n);
        }
    }

private:
    static constexpr int groupSize = 4;

    Biquad* sections[2][capacity] {};
    int length = 0;

    template <bool stereo>
    void runCount (int count, int first, float* left, float* right, int n) noexcept
    {
        switch (count)
        {
            case 1: runGroup<1, stereo> (first, left, right, n); break;
            case 2: runGroup<2, stereo> (first, left, right, n); break;
            case 3: runGroup<3, stereo> (first, left, right, n); break;
            default: runGroup<4, stereo> (first, left, right, n); break;
        }
    }

    // Sections first .. first + G - 1; lane 0 is channel 0, lane 1 channel 1 (in mono a copy of
    // channel 0 whose result and states are thrown away).
    template <int G, bool stereo>
    void runGroup (int first, float* left, float* right, int n) noexcept
    {
        LaneSection sec[static_cast<std::size_t> (G)];
        const Biquad unused;
        for (int g = 0; g < G; ++g)
        {
            const Biquad& l = *sections[0][first + g];
            const Biquad& r = stereo ? *sections[1][first + g] : l;
            sec[g] = LaneSection::of (l, r, unused, unused);
        }

        Lanes carry[static_cast<std::size_t> (G > 1 ? G - 1 : 1)];
        for (auto& c : carry)
            c = Lanes::zero();

        const int last = n + G - 1; // steps
        const int mainFrom = G - 1;
        const int mainTo = n > mainFrom ? n : mainFrom;

        for (int t = 0; t < mainFrom; ++t)
            guardedStep<G, stereo> (sec, carry, left, right, n, t);
        for (int t = mainFrom; t < mainTo; ++t)
            step<G, stereo> (sec, carry, left, right, t);
        for (int t = mainTo; t < last; ++t)
            guardedStep<G, stereo> (sec, carry, left, right, n, t);

        for (int g = 0; g < G; ++g)
            sec[g].keepStates (sections[0][first + g], stereo ? sections[1][first + g] : nullptr, nullptr, nullptr);
    }

    // Step t: section g works on sample t - g, taking what section g - 1 gave one step earlier.
    template <int G, bool stereo>
    static inline void step (LaneSection* sec, Lanes* carry, float* left, float* right, int t) noexcept
    {
        for (int g = G - 1; g >= 0; --g)
        {
            const Lanes in = g == 0 ? Lanes::pair (left + t, right + t) : carry[g - 1];
            const Lanes out = sec[g].process (in);
            if (g == G - 1)
                store<stereo> (out, left + (t - g), right + (t - g));
            else
                carry[g] = out;
        }
    }

    template <int G, bool stereo>
    static inline void guardedStep (LaneSection* sec, Lanes* carry, float* left, float* right, int n, int t) noexcept
    {
        for (int g = G - 1; g >= 0; --g)
        {
            const int i = t - g;
            if (i < 0 || i >= n)
                continue;
            const Lanes in = g == 0 ? Lanes::pair (left + t, right + t) : carry[g - 1];
            const Lanes out = sec[g].process (in);
            if (g == G - 1)
                store<stereo> (out, left + i, right + i);
            else
                carry[g] = out;
        }
    }

    template <bool stereo>
    static inline void store (Lanes out, float* left, float* right) noexcept
    {
        if (stereo)
            out.storePair (left, right);
        else
            out.storeFirst (left);
    }
};
} // namespace qm
