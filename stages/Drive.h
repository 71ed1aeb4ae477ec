#pragma once

#include "dsp/Biquad.h"
#include "params/ParamDefaults.h"
#include "dsp/vector/Pairs.h"

// Saturates a band of the signal through an analogue-style network and blends it in.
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

    void prepare (double sampleRate);
    void reset();

    // False once a non-finite value has entered the stage's state.
    bool finite() const noexcept;

    void begin (const Controls& controls);

    // False when nothing is blended in: the stage is then a pass-through and its states hold still.
    bool active() const noexcept { return wet > 0.0f; }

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

    void limitBand (Stretch& s) noexcept;
    void compensateLevel (Stretch& s) noexcept;
    void shelve (Stretch& s) noexcept;
    void clipWithBias (Stretch& s) noexcept;
    static constexpr int biasGroup = 16; // samples whose bias gains are computed side by side
    void addHarmonicsAndBlockDc (Stretch& s) noexcept;
    void blend (Stretch& s, float* left, float* right) const noexcept;

    void designNetwork();

    double sampleRate = 48000.0;
    float cachedDrivePercent = -1.0f, cachedLowHz = -1.0f, cachedHighHz = -1.0f;
    States states;

    float wet = 0.0f;
    double pre = 1.0;
    bool useHighPass = false, useLowPass = false;
    float powerCoefficient = 0.0f, powerRest = 1.0f;

    Section<FloatPair, float> bandHighPass, bandLowPass;
    Section<Pair, double> lowShelf, highShelf, lowPass4k;
    double inverseSampleRate = 1.0 / 48000.0, integratorKeep = 1.0;
    double dcInputScale = 1.0, dcFeedback = 0.0;
};
