#pragma once

#include "dsp/Biquad.h"

#include <cstdint>

struct HarmonicControls
{
    bool bypassed = false;
    float harmPercent = 100.0f;
    float zonePercent[4] {};
    float splitHz[3] { 250.0f, 700.0f, 2000.0f };
};

// Adds harmonics, band-limited to up to four zones, generated from the fundamentals below each zone.
// The four zones run side by side in the lanes of one vector register: every filter step handles
// all zones at once, and lanes of silent zones keep their states untouched.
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

    // Returns x plus the zones' harmonics and adds those harmonics to harmonicSum.
    float process (int channel, float x, float& harmonicSum) noexcept
    {
        if (! anyZoneOn)
            return x;

        auto& state = states[channel];
        const float h = allZonesOn ? generate (state, x) : generateHoldingSilentZones (state, x);
        harmonicSum += h;
        return x + h;
    }

    // A block in place. harmonicSum[i] receives the harmonics added to sample i, summed over channels.
    void process (float* const* channels, int numChannels, int numSamples, float* harmonicSum) noexcept
    {
        for (int i = 0; i < numSamples; ++i)
        {
            float h = 0.0f;
            if (numChannels == 2)
            {
                float frame[2] { channels[0][i], channels[1][i] };
                processStereo (frame, h);
                channels[0][i] = frame[0];
                channels[1][i] = frame[1];
            }
            else
            {
                for (int c = 0; c < numChannels; ++c)
                    channels[c][i] = process (c, channels[c][i], h);
            }
            harmonicSum[i] = h;
        }
    }

    // Both channels at once; the same as process() for channel 0 and then channel 1.
    void processStereo (float* frame, float& harmonicSum) noexcept
    {
        if (! anyZoneOn)
            return;

        float h[2];
        if (allZonesOn)
        {
            h[0] = generate (states[0], frame[0]);
            h[1] = generate (states[1], frame[1]);
        }
        else
        {
            h[0] = generateHoldingSilentZones (states[0], frame[0]);
            h[1] = generateHoldingSilentZones (states[1], frame[1]);
        }
        harmonicSum += h[0];
        harmonicSum += h[1];
        frame[0] += h[0];
        frame[1] += h[1];
    }

private:
    using Lanes = float __attribute__ ((vector_size (16)));
    using LaneMask = std::int32_t __attribute__ ((vector_size (16)));

    struct Coefficients
    {
        Lanes b0, b1, b2, a1, a2;
    };

    // The six sections of every zone, in signal order, plus the zone envelopes.
    enum Section { preHighPass, preLowPass, postHighPass1, postHighPass2, postLowPass1, postLowPass2, numSections };

    struct ChannelState
    {
        Lanes s1[numSections] {};
        Lanes s2[numSections] {};
        Lanes envelope {};
    };

    static Lanes select (LaneMask mask, Lanes a, Lanes b) noexcept
    {
        return (Lanes) ((mask & (LaneMask) a) | (~mask & (LaneMask) b));
    }

    static Lanes magnitude (Lanes v) noexcept { return (Lanes) ((LaneMask) v & 0x7fffffff); }

    static Lanes section (const Coefficients& k, Lanes& s1, Lanes& s2, Lanes x) noexcept
    {
        const Lanes y = k.b0 * x + s1;
        s1 = k.b1 * x - k.a1 * y + s2;
        s2 = k.b2 * x - k.a2 * y;
        return y;
    }

    // Lanes of silent zones run on a scratch copy, and only the other lanes are written back.
    float generateHoldingSilentZones (ChannelState& state, float x) noexcept
    {
        ChannelState next = state;
        const float h = generate (next, x);
        commit (state, next);
        return h;
    }

    // Advances the states of all four lanes and returns the weighted sum of the zones.
    float generate (ChannelState& next, float x) noexcept
    {
        const Lanes in = x + Lanes {};

        const Lanes b = section (preLowPassK, next.s1[preLowPass], next.s2[preLowPass],
                                 section (preHighPassK, next.s1[preHighPass], next.s2[preHighPass], in));

        const Lanes level = magnitude (b);
        const LaneMask rising = level > next.envelope;
        next.envelope = select (rising, attack, release) * next.envelope + select (rising, attackRest, releaseRest) * level;

        Lanes c = b / (next.envelope + 0.0001f);
        c = select (c > 1.5f, 1.5f + Lanes {}, c);
        c = select (c < -1.5f, -1.5f + Lanes {}, c);
        const Lanes shaped = next.envelope * (0.6f * (c * magnitude (c) - 0.849f * c) + 0.6f * (c * c - 0.5f));

        Lanes z = section (postHighPassK, next.s1[postHighPass1], next.s2[postHighPass1], shaped);
        z = section (postHighPassK, next.s1[postHighPass2], next.s2[postHighPass2], z);
        z = section (postLowPassK, next.s1[postLowPass1], next.s2[postLowPass1], z);
        z = section (postLowPassK, next.s1[postLowPass2], next.s2[postLowPass2], z);

        const Lanes weighted = amounts * z;
        return weighted[0] + weighted[1] + weighted[2] + weighted[3];
    }

    void commit (ChannelState& state, const ChannelState& next) const noexcept
    {
        for (int s = 0; s < numSections; ++s)
        {
            state.s1[s] = select (zoneOn, next.s1[s], state.s1[s]);
            state.s2[s] = select (zoneOn, next.s2[s], state.s2[s]);
        }
        state.envelope = select (zoneOn, next.envelope, state.envelope);
    }

    void designZone (int zone, float lo, float hi);

    double sampleRate = 48000.0;
    float edges[numZones + 1] {};
    float cachedEdges[numZones + 1] {};

    Coefficients preHighPassK {}, preLowPassK {}, postHighPassK {}, postLowPassK {};
    ChannelState states[2];

    Lanes amounts {};
    LaneMask zoneOn {};
    Lanes attack {}, release {}, attackRest {}, releaseRest {};
    bool anyZoneOn = false;
    bool allZonesOn = false;
};
