#pragma once

#include "dsp/Glide.h"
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
//
// A zone's amount glides per sample, so a zone fades in and out; the splits glide on a log scale,
// the zones they bound redesigned once per chunk on the way, and the coefficients move from one
// design to the next along a straight line over the chunk.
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

    void prepare (double sampleRate, qm::glides::Moves moves = qm::glides::Moves::step);
    void reset();

    // False once a non-finite value has entered the stage's state.
    bool finite() const noexcept;

    // Per block: the settings to move to. The first call after prepare or reset starts at them.
    void begin (const Controls& controls);

    // False when the stage adds nothing: every zone off and at rest. It is then skipped.
    bool active() const noexcept;
    // True while some zone is set to add harmonics; a zone fading to silence does not count.
    bool adding() const noexcept;

    // Lower and upper edge of zone k (Hz) as the zones are designed at present.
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

    // The coefficients of all zones: the pre filters, and the post high- and low-pass that each
    // run twice.
    struct Design
    {
        Coefficients preHighPass, preLowPass, postHighPass, postLowPass;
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
    template <bool redesigning>
    void filterAndFollow (const float* left, const float* right, int count, Stretch& fundamentals,
                          Stretch& envelopes) noexcept;
    static void shapeAll (Stretch& signal, const Stretch& envelopes, int count) noexcept;
    template <bool redesigning>
    void postFilter (Stretch& signal, int count) noexcept;
    template <typename WeightAt>
    static void addZones (const Stretch& zones, WeightAt&& weightAt, float* left, float* right, int count,
                          float* harmonicSum) noexcept;
    void glideWeights (Stretch& weights, int count) noexcept;
    Lanes steadyWeights() const noexcept;
    bool weightsMoving() const noexcept;
    LaneMask runningZones() const noexcept;
    void holdStill (const State& held, LaneMask running) noexcept;

    void glideAmount (int zone, float target) noexcept;

    bool splitsMoving() const noexcept;
    bool edgesMoving() const noexcept { return splitsMoving() || samplesToDesign > 0; }
    void stepSplits();
    bool placeEdges (const float (&splits)[numSplits]);
    void designZone (int zone, float lo, float hi);
    void countDesignSteps (int count) noexcept;

    double sampleRate = 48000.0;
    qm::glides::Moves moves = qm::glides::Moves::step;
    bool started = false; // false until the first begin() after prepare or reset
    float edges[numZones + 1] {};
    float cachedEdges[numZones + 1] {};

    Design design {};     // in use
    Design designed {};   // of the edges, which `design` reaches at the end of the chunk
    Design designStep {}; // per sample on the way there
    int samplesToDesign = 0;
    Envelope envelopeK {};
    State state;

    qm::Glide amounts[numZones];             // of the zones, per sample
    int amountSteps = 1, entrySteps = 1;     // of a glide, and of a zone's way in from silence
    qm::FrequencyGlide splits[numSplits]; // per chunk, in the order they are set
    qm::ChunkClock designClock;
};
