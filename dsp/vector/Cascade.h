#pragma once

#include "dsp/Biquad.h"
#include "dsp/vector/Lanes.h"
#include "dsp/vector/SectionLanes.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <type_traits>

namespace vec
{
// A two-channel filter's sections, [section][channel], as a stage hands them to a pass that runs
// them in front of sections of its own: a Cascade of width 4 runs section k of channel c in the
// lanes of both bands of c. The stage and the pass know this type, not each other.
struct ChannelSections
{
    qm::Biquad (*sections)[2] = nullptr;
    int count = 0;

    qm::Biquad& at (int section, int channel) const noexcept { return sections[section][channel]; }
};

// Second-order sections in series over a stretch of samples, skewed: at step t section k works on
// sample t - k, taking what section k - 1 gave one step earlier, so that the recurrences of all
// the sections overlap instead of each waiting for the one before. In the first and last steps the
// sections without a sample keep their states; the result is exactly that of running every sample
// through each section in turn. Each section is `width` lanes wide (the two channels, or two bands
// of both channels); up to maxSections of them run in the lanes of two 8-float vectors.
template <int width>
class Cascade
{
public:
    static_assert (width == 2 || width == 4);
    static constexpr int perVector = 8 / width;
    static constexpr int maxSections = 2 * perVector;

    // Runs the first `count` sections over n samples. section (k, lane) names the Biquad that holds
    // lane `lane` of section k (its coefficients are used, its states carried on); in (t, frame)
    // fills the `width` values that enter section 0 at sample t; out (t, frame) receives what leaves
    // the last section for sample t, and is returned, so that what it keeps from sample to sample
    // can live in registers during the run. Before step 0, and before each later step it names,
    // switches (t, pass) may switch coefficients with pass.take(); it returns the next step it
    // wants to see (any step after the last when it has no more), so that the steps between run
    // without it. Runs with the widest vectors that the processor offers.
    template <typename Section, typename In, typename Out, typename Switches>
    static Out run (int count, int n, Section&& section, In in, Out out, Switches&& switches) noexcept
    {
        if (n > 0)
        {
            wide ([&]
            {
                if (count <= perVector)
                    Pass<1> {}.run (count, n, section, in, out, switches);
                else
                    Pass<2> {}.run (count, n, section, in, out, switches);
            });
        }
        return out;
    }

    template <typename Section, typename In, typename Out>
    static Out run (int count, int n, Section&& section, In in, Out out) noexcept
    {
        return run (count, n, section, in, out, noSwitches);
    }

    // Two channels in place, lane 0 the left and lane 1 the right.
    template <typename Section, typename Switches>
    static void runInPlace (int count, float* left, float* right, int n, Section&& section, Switches&& switches) noexcept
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
            },
            switches);
    }

    template <typename Section>
    static void runInPlace (int count, float* left, float* right, int n, Section&& section) noexcept
    {
        runInPlace (count, left, right, n, section, noSwitches);
    }

    // A step that no run reaches.
    static constexpr int noMoreSteps = std::numeric_limits<int>::max();

private:
    struct NoSwitches
    {
        template <typename Pass>
        int operator() (int, Pass&) const noexcept
        {
            return noMoreSteps;
        }
    };
    static constexpr NoSwitches noSwitches {};

    using Eight = Lanes<float, 8>;
    using Mask = MaskOf<Eight>;
    using Packed = qm::SectionLanes<Eight>;

    // Lane l of vector v holds lane l % width of section v x perVector + l / width.
    static Mask sectionOfLane (int v) noexcept
    {
        // Written on a whole vector, so that the compiler folds it into a constant.
        const Mask lane { 0, 1, 2, 3, 4, 5, 6, 7 };
        return lane / width + v * perVector;
    }

    // The new frame in lanes [0, width), then what the lanes before gave.
    static constexpr int fromShifted (int l) noexcept { return l < width ? l : 8 + l - width; }
    static Eight shiftIn (Eight frame, Eight previous) noexcept
    {
        return __builtin_shufflevector (frame, previous, fromShifted (0), fromShifted (1), fromShifted (2),
                                        fromShifted (3), fromShifted (4), fromShifted (5), fromShifted (6),
                                        fromShifted (7));
    }

    template <int lane>
    static Eight spread (Lanes<float, 4> four) noexcept
    {
        return __builtin_shufflevector (four, four, lane, lane, lane, lane, lane, lane, lane, lane);
    }

    // The last `width` lanes of one vector, then the first of the next.
    static constexpr int acrossVectors (int l) noexcept { return 8 - width + l; }
    static Eight shiftAcross (Eight lower, Eight upper) noexcept
    {
        return __builtin_shufflevector (lower, upper, acrossVectors (0), acrossVectors (1), acrossVectors (2),
                                        acrossVectors (3), acrossVectors (4), acrossVectors (5), acrossVectors (6),
                                        acrossVectors (7));
    }

public:
    // The sections of a running pass, as switches sees them.
    template <int vectors>
    struct Pass
    {
        Packed packed[std::size_t { vectors }];

        // Section k takes the coefficients of `design` in all its lanes. The vector that holds it
        // blends, so that none is indexed at run time and all stay in registers.
        void take (int k, const qm::Biquad& design) noexcept
        {
            // The coefficients in two loads of four (b0 to a1, b2 to s1), each spread over every
            // lane by a shuffle, which the compiler makes a broadcast from a register.
            static_assert (offsetof (qm::Biquad, a1) == 3 * sizeof (float) && offsetof (qm::Biquad, a2) == 4 * sizeof (float));
            const auto first = load<Lanes<float, 4>> (&design.b0), last = load<Lanes<float, 4>> (&design.b2);
            const Eight b0 = spread<0> (first), b1 = spread<1> (first), b2 = spread<2> (first),
                        a1 = spread<3> (first), a2 = spread<2> (last);
            for (int v = 0; v < vectors; ++v)
            {
                if (k / perVector != v)
                    continue;
                const Mask lanes = sectionOfLane (v) == k;
                Packed& p = packed[v];
                p.b0 = blend (lanes, b0, p.b0);
                p.b1 = blend (lanes, b1, p.b1);
                p.b2 = blend (lanes, b2, p.b2);
                p.a1 = blend (lanes, a1, p.a1);
                p.a2 = blend (lanes, a2, p.a2);
            }
        }

        template <typename Section, typename In, typename Out, typename Switches>
        void run (int count, int n, Section& section, In& in, Out& out, Switches& switches) noexcept
        {
            const qm::Biquad passThrough;
            for (int k = 0; k < vectors * perVector; ++k)
                for (int l = 0; l < width; ++l)
                    packed[k / perVector].setLane (k % perVector * width + l, k < count ? section (k, l) : passThrough);

            const int lag = count - 1;
            const int outVector = lag / perVector, outLane = width * (lag % perVector);
            Eight result[std::size_t { vectors }] {};

            const auto step = [&] (int t, bool guarded)
            {
                Eight frame {};
                if (t < n)
                {
                    float values[std::size_t { width }];
                    in (t, values);
                    for (int l = 0; l < width; ++l)
                        frame[l] = values[l];
                }
                Eight into[std::size_t { vectors }];
                into[0] = shiftIn (frame, result[0]);
                if constexpr (vectors > 1)
                    into[1] = shiftAcross (result[0], result[1]);

                for (int v = 0; v < vectors; ++v)
                {
                    if (guarded)
                    {
                        const Eight s1 = packed[v].s1, s2 = packed[v].s2;
                        result[v] = packed[v].process (into[v]);
                        const Mask sample = t - sectionOfLane (v);
                        packed[v].keepOutside ((Mask) (sample >= 0 && sample < n), s1, s2);
                    }
                    else
                    {
                        result[v] = packed[v].process (into[v]);
                    }
                }

                if (t >= lag)
                {
                    float values[std::size_t { width }];
                    for (int l = 0; l < width; ++l)
                        values[l] = result[outVector][outLane + l];
                    out (t - lag, values);
                }
            };

            // Steps [from, to), the switches called where they asked to be. One loop with a test
            // per step: leaving an inner loop at every switch, a few steps apart, cost more.
            int nextSwitch = 0;
            const auto runSteps = [&] (int from, int to, bool guarded)
            {
                for (int t = from; t < to; ++t)
                {
                    if constexpr (! std::is_same_v<std::decay_t<Switches>, NoSwitches>)
                        if (t == nextSwitch)
                            nextSwitch = switches (t, *this);
                    step (t, guarded);
                }
            };

            const int steps = n + lag;
            const int wholeFrom = std::min (lag, steps), wholeTo = std::max (lag, n);
            runSteps (0, wholeFrom, true);
            runSteps (wholeFrom, std::min (wholeTo, n), false);
            runSteps (std::max (wholeFrom, wholeTo), steps, true);

            for (int k = 0; k < count; ++k)
                for (int l = 0; l < width; ++l)
                    packed[k / perVector].giveStates (k % perVector * width + l, section (k, l));
        }
    };
};
} // namespace vec
