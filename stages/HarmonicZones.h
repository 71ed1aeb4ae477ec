#pragma once

#include "dsp/vector/Lanes.h"
#include "dsp/vector/Chunks.h"
#include "params/ParamDefaults.h"

#include <array>

// Adds harmonics, band-limited to up to four zones, generated from the fundamentals below each zone.
// The four zones of both channels run side by side in the eight lanes of one vector. A block is
// worked through in stretches, and each stretch in passes: the pre filters with the envelope
// followers, the shaper, the four post sections, and the weighted sum. Every pass advances only a
// few recurrences, so neighbouring sections overlap instead of waiting on each other, and the long
// chain from input to harmonic within one sample no longer holds up the next.
class HarmonicZones
{
public:
    static constexpr int numZones = 4;
    static constexpr int numSplits = numZones - 1;
    // The outer edges of the lowest and the highest zone; the splits lie between them.
    static constexpr float lowestEdgeHz = 80.0f;
    static constexpr float highestEdgeHz = 6000.0f;

    struct Controls
    {
        bool bypassed = defaults::harmonicsBypass == 1;
        float harmPercent = defaults::harmonicsMix;
        float zonePercent[numZones] { defaults::harmonicZone1, defaults::harmonicZone2, defaults::harmonicZone3,
                                      defaults::harmonicZone4 };
        float splitHz[numSplits] { defaults::harmonicSplit1, defaults::harmonicSplit2, defaults::harmonicSplit3 };
    };

    // The zone edges from low to high: the lowest edge, the splits in ascending order whatever
    // order they come in, the highest edge; and which split each inner edge is, equal splits in
    // their own order.
    struct Edges
    {
        std::array<float, numZones + 1> hz {};
        std::array<int, numSplits> split {};
    };
    static Edges edgesFor (const float (&splitHz)[numSplits]) noexcept;

    void prepare (double sampleRate);
    void reset();

    // False once a non-finite value has entered the stage's state.
    bool finite() const noexcept;

    void begin (const Controls& controls);

    bool active() const noexcept { return anyZoneOn; }

    // Lower and upper edge of zone k (Hz) as used since the last begin().
    float zoneLow (int zone) const noexcept { return edges[zone]; }
    float zoneHigh (int zone) const noexcept { return edges[zone + 1]; }

    // Both channels in place. harmonicSum[i] receives the harmonics added to sample i, summed over
    // the channels.
    void process (float* left, float* right, int numSamples, float* harmonicSum) noexcept;

private:
    // Lanes 0 to 3 carry the zones of channel 0, lanes 4 to 7 those of channel 1.
    using Lanes = vec::Lanes<float, 2 * numZones>;
    using LaneMask = vec::MaskOf<Lanes>;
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

    struct State
    {
        SectionState sections[numSections] {};
        Lanes envelope {};
    };

    void processStretch (float* left, float* right, int count, float* harmonicSum) noexcept;
    void filterAndFollow (const float* left, const float* right, int count, Stretch& fundamentals,
                          Stretch& envelopes) noexcept;
    static void shapeAll (Stretch& signal, const Stretch& envelopes, int count) noexcept;
    void postFilter (Stretch& signal, int count) noexcept;
    void addZones (const Stretch& zones, float* left, float* right, int count, float* harmonicSum) const noexcept;
    void holdStill (const State& held) noexcept;

    void designZone (int zone, float lo, float hi);

    double sampleRate = 48000.0;
    float edges[numZones + 1] {};
    float cachedEdges[numZones + 1] {};

    Coefficients preHighPassK {}, preLowPassK {}, postHighPassK {}, postLowPassK {};
    Envelope envelopeK {};
    State state;

    Lanes amounts {};  // of the zones that are on, in the lanes of both channels
    LaneMask zoneOn {};
    bool anyZoneOn = false;
    bool allZonesOn = false;
};
