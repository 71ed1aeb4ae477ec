#pragma once

#include "dsp/Biquad.h"
#include "dsp/Glide.h"
#include "params/ParamDefaults.h"
#include "dsp/vector/Pairs.h"

// Saturates a band of the signal through an analogue-style network and blends it in.
//
// The drive glides per sample: the share of the driven band and the network's input gain. The
// band's limits glide on a log scale, redesigned once per chunk on the way with the coefficients
// moving along a straight line over the chunk, and a limit that takes its filter in or out of the
// band crossfades between the band with and without it.
class Drive
{
public:
    struct Controls
    {
        bool bypassed = defaults::driveBypass == 1;
        float drivePercent = defaults::drive;
        float lowHz = defaults::driveLowLimit;
        float highHz = defaults::driveHighLimit;
    };

    void prepare (double sampleRate, qm::glides::Moves moves = qm::glides::Moves::step);
    void reset();

    // False once a non-finite value has entered the stage's state.
    bool finite() const noexcept;

    // Per block: the settings to move to. The first call after prepare or reset starts at them.
    void begin (const Controls& controls);

    // False when nothing is blended in and nothing fades out: the stage is then a pass-through and
    // its states hold still.
    bool active() const noexcept { return wet.moving() || wet.target() > 0.0f; }

    // Both channels in place.
    void process (float* left, float* right, int numSamples) noexcept;

private:
    // Lane 0 carries channel 0 and lane 1 channel 1, so both channels share every instruction.
    using FloatPair = vec::Pair<float>;
    using Pair = vec::Pair<double>;

    // One second-order section in transposed direct form II.
    template <typename Lanes, typename Coefficient>
    struct Section
    {
        Coefficient b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;

        Lanes process (Lanes x, Lanes& s1, Lanes& s2) const noexcept { return qm::stepSection (*this, s1, s2, x); }
    };

    struct States
    {
        FloatPair bandHighPass[2] {}, bandLowPass[2] {};
        FloatPair fullPower {}, bandPower {};
        Pair lowShelf[2] {}, highShelf[2] {};
        Pair integrator {};
        Pair lowPass[2] {};
        Pair dcInput {}, dcOutput {};
    };

    // Scratch for one stretch of samples, one entry per sample.
    struct Stretch;

    void processStretch (float* left, float* right, int count) noexcept;

    template <bool redesigning>
    void limitBand (Stretch& s) noexcept;
    void compensateLevel (Stretch& s) noexcept;
    void glideGains (Stretch& s) noexcept;
    struct Shelving;
    struct Harmonics;
    template <typename GainAt>
    void driveNetwork (Stretch& s, GainAt&& gainAt) noexcept;
    static constexpr int biasGroup = 16; // samples whose bias gains are computed side by side
    static void applyBias (Pair* network, Pair* integral, int count) noexcept;
    void blend (Stretch& s, float* left, float* right, bool gainsGlide) const noexcept;

    bool gainsMoving() const noexcept { return wet.moving() || inputGain.moving(); }
    bool limitsMoving() const noexcept { return lowLimit.moving() || highLimit.moving(); }
    bool bandMoving() const noexcept { return limitsMoving() || samplesToDesign > 0; }
    void stepLimits();
    bool designBand (float lowHz, float highHz);
    void countDesignSteps (int count) noexcept;
    void designNetwork();

    double sampleRate = 48000.0;
    qm::glides::Moves moves = qm::glides::Moves::step;
    bool started = false; // false until the first begin() after prepare or reset
    float cachedDrivePercent = -1.0f, cachedLowHz = -1.0f, cachedHighHz = -1.0f;
    States states;

    qm::Glide wet;       // the driven band's share of the output, per sample
    qm::Glide inputGain; // the network's input gain on its way, per sample
    double pre = 1.0;    // and where it rests
    qm::FrequencyGlide lowLimit, highLimit; // per chunk
    qm::ChunkClock designClock;
    // The band's filters, and the level compensation that a limited band needs.
    qm::Crossfade highPassUse, lowPassUse, compensationUse;
    float powerCoefficient = 0.0f, powerRest = 1.0f;
    float risingPowerCoefficient = 0.0f, risingPowerRest = 1.0f;
    // While the limits move and for settlingSamples after, the band's power follows its rises at once.
    int settlingSamples = 0, settlingLeft = 0;

    using BandSection = Section<FloatPair, float>;
    BandSection bandHighPass, bandLowPass;         // in use
    BandSection designedHighPass, designedLowPass; // which they reach at the end of the chunk
    BandSection highPassStep, lowPassStep;         // per sample on the way there
    int samplesToDesign = 0;
    Section<Pair, double> lowShelf, highShelf, lowPass4k;
    double inverseSampleRate = 1.0 / 48000.0, integratorKeep = 1.0;
    double dcInputScale = 1.0, dcFeedback = 0.0;
};
