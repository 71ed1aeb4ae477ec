#pragma once

#include "processor/Chunks.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

struct HarmonicControls
{
    bool bypassed = false;
    float harmPercent = 100.0f;
    float zonePercent[4] {};
    float splitHz[3] { 250.0f, 700.0f, 2000.0f };
};

// Adds harmonics, band-limited to up to four zones, generated from the fundamentals below each zone.
// The four zones run side by side in the lanes of one vector register, one register per channel.
// A block is worked through in stretches, and each stretch in passes: the pre filters with the
// envelope followers, the shaper, the post high passes, the post low passes, and the weighted sum.
// Every pass advances only a few recurrences per channel, so the recurrences of both channels and
// of neighbouring sections overlap instead of waiting on each other, and the long chain from input
// to harmonic within one sample no longer holds up the next.
class HarmonicZones
{
public:
    static constexpr int numZones = 4;

    void prepare (double sampleRate);
    void reset();
    void begin (const HarmonicControls& controls);

    bool active() const noexcept { return anyZoneOn; }

    // Lower and upper edge of zone k (Hz) as used since the last begin().
    float zoneLow (int zone) const noexcept { return edges[zone]; }
    float zoneHigh (int zone) const noexcept { return edges[zone + 1]; }

    // A block in place. harmonicSum[i] receives the harmonics added to sample i, summed over channels.
    void process (float* const* channels, int numChannels, int numSamples, float* harmonicSum) noexcept
    {
        if (! anyZoneOn)
            std::fill (harmonicSum, harmonicSum + numSamples, 0.0f);
        else if (numChannels == 2)
            run<2> (states, channels, numSamples, harmonicSum);
        else
            run<1> (states, channels, numSamples, harmonicSum);
    }

private:
    using Lanes = float __attribute__ ((vector_size (16)));
    using LaneMask = std::int32_t __attribute__ ((vector_size (16)));
    using Stretch = Lanes[chunks::length];

    struct Coefficients
    {
        Lanes b0, b1, b2, a1, a2;
    };

    struct SectionState
    {
        Lanes s1 {}, s2 {};
    };

    struct Envelope
    {
        Lanes attack, release, attackRest, releaseRest;
    };

    // The six sections of every zone, in signal order, plus the zone envelopes.
    enum Section { preHighPass, preLowPass, postHighPass1, postHighPass2, postLowPass1, postLowPass2, numSections };

    struct ChannelState
    {
        SectionState sections[numSections] {};
        Lanes envelope {};
    };

    static Lanes select (LaneMask mask, Lanes a, Lanes b) noexcept
    {
        return (Lanes) ((mask & (LaneMask) a) | (~mask & (LaneMask) b));
    }

    static Lanes magnitude (Lanes v) noexcept { return (Lanes) ((LaneMask) v & 0x7fffffff); }

    static Lanes section (const Coefficients& k, SectionState& s, Lanes x) noexcept
    {
        const Lanes y = k.b0 * x + s.s1;
        s.s1 = k.b1 * x - k.a1 * y + s.s2;
        s.s2 = k.b2 * x - k.a2 * y;
        return y;
    }

    static Lanes follow (const Envelope& e, Lanes envelope, Lanes b) noexcept
    {
        const Lanes level = magnitude (b);
        const LaneMask rising = level > envelope;
        return select (rising, e.attack, e.release) * envelope + select (rising, e.attackRest, e.releaseRest) * level;
    }

    // The fundamentals, normalised by their envelope and clamped, through a polynomial that makes
    // mostly second and third harmonics, scaled back to the envelope.
    static Lanes shape (Lanes b, Lanes envelope) noexcept
    {
        Lanes c = b / (envelope + 0.0001f);
        c = 1.5f < c ? 1.5f + Lanes {} : c;
        c = -1.5f > c ? -1.5f + Lanes {} : c;
        return envelope * (0.6f * (c * magnitude (c) - 0.849f * c) + 0.6f * (c * c - 0.5f));
    }

    // Lanes of silent zones advance along with the others and are put back afterwards, which costs
    // less than holding them at every sample; their amounts are zero, so they add nothing meanwhile.
    template <std::size_t numChannels>
    void run (ChannelState* state, float* const* channels, int numSamples, float* harmonicSum) noexcept
    {
        if (allZonesOn)
        {
            runStretches<numChannels> (state, channels, numSamples, harmonicSum);
            return;
        }

        ChannelState held[numChannels];
        std::copy (state, state + numChannels, held);
        runStretches<numChannels> (state, channels, numSamples, harmonicSum);
        for (std::size_t c = 0; c < numChannels; ++c)
            holdSilentZones (state[c], held[c]);
    }

    template <std::size_t numChannels>
    void runStretches (ChannelState* state, float* const* channels, int numSamples, float* harmonicSum) noexcept
    {
        chunks::forEach (numSamples, [&] (int offset, int count)
        {
            float* stretch[numChannels];
            for (std::size_t c = 0; c < numChannels; ++c)
                stretch[c] = channels[c] + offset;

            Stretch signal[numChannels], envelopes[numChannels];
            filterAndFollow<numChannels> (state, stretch, count, signal, envelopes);
            shapeAll<numChannels> (signal, envelopes, count);
            cascadeTwo<numChannels> (postHighPassK, postHighPass1, state, signal, count);
            cascadeTwo<numChannels> (postLowPassK, postLowPass1, state, signal, count);
            addZones<numChannels> (signal, stretch, count, harmonicSum + offset);
        });
    }

    // The pre filters and the envelope followers: the fundamentals go to `fundamentals`, the
    // envelope after each of them to `envelopes`.
    template <std::size_t numChannels>
    void filterAndFollow (ChannelState* state, float* const* in, int count, Stretch* fundamentals,
                          Stretch* envelopes) const noexcept
    {
        const Coefficients highPass = preHighPassK, lowPass = preLowPassK;
        const Envelope e = envelopeK;
        SectionState hp[numChannels], lp[numChannels];
        Lanes envelope[numChannels];
        for (std::size_t c = 0; c < numChannels; ++c)
        {
            hp[c] = state[c].sections[preHighPass];
            lp[c] = state[c].sections[preLowPass];
            envelope[c] = state[c].envelope;
        }

        for (int i = 0; i < count; ++i)
            for (std::size_t c = 0; c < numChannels; ++c)
            {
                const Lanes b = section (lowPass, lp[c], section (highPass, hp[c], in[c][i] + Lanes {}));
                envelope[c] = follow (e, envelope[c], b);
                fundamentals[c][i] = b;
                envelopes[c][i] = envelope[c];
            }

        for (std::size_t c = 0; c < numChannels; ++c)
        {
            state[c].sections[preHighPass] = hp[c];
            state[c].sections[preLowPass] = lp[c];
            state[c].envelope = envelope[c];
        }
    }

    // No recurrence here, so the samples of this pass overlap freely.
    template <std::size_t numChannels>
    static void shapeAll (Stretch* signal, const Stretch* envelopes, int count) noexcept
    {
        for (std::size_t c = 0; c < numChannels; ++c)
            for (int i = 0; i < count; ++i)
                signal[c][i] = shape (signal[c][i], envelopes[c][i]);
    }

    // Two equal sections in a row, from `first` on, in place over the stretch.
    template <std::size_t numChannels>
    static void cascadeTwo (const Coefficients& coefficients, Section first, ChannelState* state,
                            Stretch* signal, int count) noexcept
    {
        const Coefficients k = coefficients;
        SectionState a[numChannels], b[numChannels];
        for (std::size_t c = 0; c < numChannels; ++c)
        {
            a[c] = state[c].sections[first];
            b[c] = state[c].sections[first + 1];
        }

        for (int i = 0; i < count; ++i)
            for (std::size_t c = 0; c < numChannels; ++c)
                signal[c][i] = section (k, b[c], section (k, a[c], signal[c][i]));

        for (std::size_t c = 0; c < numChannels; ++c)
        {
            state[c].sections[first] = a[c];
            state[c].sections[first + 1] = b[c];
        }
    }

    template <std::size_t numChannels>
    void addZones (const Stretch* zones, float* const* out, int count, float* harmonicSum) const noexcept
    {
        const Lanes weights = amounts;
        for (int i = 0; i < count; ++i)
        {
            float sum = 0.0f;
            for (std::size_t c = 0; c < numChannels; ++c)
            {
                const Lanes weighted = weights * zones[c][i];
                const float h = weighted[0] + weighted[1] + weighted[2] + weighted[3];
                out[c][i] += h;
                sum += h;
            }
            harmonicSum[i] = sum;
        }
    }

    void holdSilentZones (ChannelState& state, const ChannelState& held) const noexcept
    {
        for (int s = 0; s < numSections; ++s)
        {
            state.sections[s].s1 = select (zoneOn, state.sections[s].s1, held.sections[s].s1);
            state.sections[s].s2 = select (zoneOn, state.sections[s].s2, held.sections[s].s2);
        }
        state.envelope = select (zoneOn, state.envelope, held.envelope);
    }

    void designZone (int zone, float lo, float hi);

    double sampleRate = 48000.0;
    float edges[numZones + 1] {};
    float cachedEdges[numZones + 1] {};

    Coefficients preHighPassK {}, preLowPassK {}, postHighPassK {}, postLowPassK {};
    Envelope envelopeK {};
    ChannelState states[2];

    Lanes amounts {};
    LaneMask zoneOn {};
    bool anyZoneOn = false;
    bool allZonesOn = false;
};
