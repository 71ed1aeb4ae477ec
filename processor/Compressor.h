#pragma once

#include "dsp/WideVectors.h"
#include "processor/LearnCapture.h"
#include "processor/LevelMath.h"

#include <algorithm>
#include <cmath>

struct CompressorControls
{
    bool on = true;
    int style = 1; // 0 Clean, 1 Vox, 2 Opto, 3 FET
    float thresholdDb = -18.0f;
    float ratio = 4.0f;
    float attackMs = 25.0f;
    float releaseMs = 150.0f;
    float mixPercent = 100.0f;
    float sideChainHz = 100.0f;
};

// One gain for both channels, in four styles, with make-up and dry/wet mix.
class Compressor
{
public:
    enum Style { clean = 0, vox, opto, fet };

    void prepare (double sampleRate);
    void reset();

    // False once a non-finite value has entered the stage's state.
    bool finite() const noexcept;

    void begin (const CompressorControls& controls, int numChannels);

    // Side-chain high-pass over a stretch of the channels of begin: the detector input of every
    // sample, the larger high-passed channel. Runs also while the compressor is off, so that
    // switching on starts from a settled filter.
    void sideChain (const float* const* channels, int length, float* det) noexcept
    {
        if (numChannels == 2)
            sideChainOf<2> (channels, length, det);
        else if (numChannels == 1)
            sideChainOf<1> (channels, length, det);
    }

    // The full-band peak of every sample of a stretch, which learn listens to.
    void fullBandPeaks (const float* const* channels, int length, float* full) const noexcept;

    // Gain computer and ballistics for one sample; returns the factor that every channel is
    // multiplied by.
    float gain (float det) noexcept
    {
        return gainOf (state, det);
    }

    // The channels of begin, in place; learn hears the full-band peak while it captures.
    void process (float* const* channels, int numSamples, LearnCapture& learn) noexcept;

    float grMaxDb() const noexcept { return state.grMax; }

private:
    double sampleRate = 48000.0;
    int numChannels = 2;

    // Per-block constants, derived again only when the controls change.
    CompressorControls derivedFrom;
    bool derived = false;
    bool on = true;
    int style = vox;
    float threshold = 0.0f;
    float slope = 0.0f;
    float halfKnee = 0.0f;
    float kneeScale = 0.0f;
    float attackCoeff = 0.0f;
    float releaseCoeff = 0.0f;
    float riseCoeff = 0.0f;
    float fallCoeff = 0.0f;
    float rmsCoeff = 0.0f;
    float sideChainCoeff = 0.0f;
    float wet = 1.0f;
    float dry = 0.0f;

    // State. The per-sample steps work on a local copy of the dynamics, which the compiler can
    // keep in registers across a stretch.
    struct Dynamics
    {
        float ms = 0.0f;
        float envelopeDb = -120.0f;
        float reduction = 0.0f;
        float slow = 0.0f;
        float feedbackGain = 1.0f;
        float grMax = 0.0f;
    };

    // The side chain's low-pass states, channel 0 and 1.
    using Pair = float __attribute__ ((vector_size (8)));
    Pair lowPass {};
    Dynamics state;

    void derive (const CompressorControls& controls);

    template <typename F>
    static F peakDb (F x) noexcept
    {
        return levels::select (x > 1.0e-6f, levels::powerToDb (x * x), F {} - 120.0f);
    }

    // +3 dB reads a sine's RMS as its peak level.
    template <typename F>
    static F rmsLevelDb (F meanSquare) noexcept
    {
        return levels::powerToDb (meanSquare + 1.0e-12f) + 3.0f;
    }

    // The detectors keep running while off, so switching on starts from a settled state.
    float gainOf (Dynamics& d, float det) const noexcept
    {
        updateReduction (d, det);
        const float applied = appliedReduction (d);
        return factor (d, applied, levels::dbToGain (-applied));
    }

    float nextMeanSquare (Dynamics& d, float det) const noexcept
    {
        d.ms = rmsCoeff * d.ms + (1.0f - rmsCoeff) * det * det;
        return d.ms;
    }

    // None while off; the detectors keep their states.
    float appliedReduction (Dynamics& d) const noexcept
    {
        if (! on)
            d.reduction = 0.0f;
        return d.reduction;
    }

    // The factor for an applied reduction; converted is 10^(-reductionDb / 20).
    float factor (Dynamics& d, float reductionDb, float converted) const noexcept
    {
        if (! on)
        {
            d.feedbackGain = 1.0f;
            return 1.0f;
        }

        d.grMax = std::max (d.grMax, reductionDb);
        const float g = appliedGain (reductionDb, converted);
        d.feedbackGain = g;
        return wet * g + dry;
    }

    // The gain for a reduction, lane by lane; converted is 10^(-reductionDb / 20).
    template <typename F>
    static F appliedGain (F reductionDb, F converted) noexcept
    {
        return levels::select<F> (reductionDb <= 0.0f, F {} + 1.0f, levels::select<F> (reductionDb < 100.0f, converted, F {}));
    }

    // The factors of a stretch of the channels of begin (at most chunks::length samples): what
    // every channel is multiplied by at each sample.
    void factors (const float* const* channels, int length, float* out) noexcept;

    // The feed-forward styles convert levels and gains eight at a time around their ballistics.
    // Vox runs its side chain and envelope in one loop; the feedback styles need each gain before
    // the next level.
    DEEPLINE_WIDE_VECTORS void cleanFactors (const float* det, float* factors, int length) noexcept;
    DEEPLINE_WIDE_VECTORS void voxFactors (const float* const* channels, int length, float* factors) noexcept;
    template <int channelCount>
    void voxEnvelopes (const float* const* channels, int length, Dynamics& d, float* envelopes) noexcept;
    void toFactors (Dynamics& d, const float* reductions, float* factors, int length) const noexcept;
    DEEPLINE_WIDE_VECTORS void applyFactors (float* const* channels, int length, const float* factors) const noexcept;

    // One sample of the side chain: the larger high-passed channel. In stereo both channels'
    // low-pass recurrences go in one vector.
    template <int channelCount>
    static float sideChainStep (const float* const* channels, int i, Pair& lp, float coeff) noexcept
    {
        if constexpr (channelCount == 2)
        {
            const Pair y { channels[0][i], channels[1][i] };
            lp += coeff * (y - lp);
            const Pair high = y - lp;
            return std::max (std::max (0.0f, std::abs (high[0])), std::abs (high[1]));
        }
        else
        {
            const float y = channels[0][i];
            lp[0] += coeff * (y - lp[0]);
            return std::max (0.0f, std::abs (y - lp[0]));
        }
    }

    template <int channelCount>
    void sideChainOf (const float* const* channels, int length, float* det) noexcept
    {
        Pair lp = lowPass;
        for (int i = 0; i < length; ++i)
            det[i] = sideChainStep<channelCount> (channels, i, lp, sideChainCoeff);
        lowPass = lp;
    }

    // Reduction for a level `over` dB above the threshold, with a soft knee; branch-free, so
    // that a stretch of levels goes through it eight at a time.
    template <typename F>
    F knee (F over) const noexcept
    {
        const F x = over + halfKnee;
        return levels::select (over > halfKnee, over * slope, levels::select (over > -halfKnee, kneeScale * x * x, F {}));
    }

    // The reduction a Clean or FET detector level asks for.
    template <typename F>
    F reductionTarget (F levelDb) const noexcept
    {
        return levels::atMost (knee (levelDb - threshold), 40.0f);
    }

    void updateReduction (Dynamics& d, float det) const noexcept
    {
        switch (style)
        {
            case clean: follow (d, reductionTarget (rmsLevelDb (nextMeanSquare (d, det)))); break;
            case fet: follow (d, reductionTarget (peakDb (det * d.feedbackGain))); break;
            case opto: optoFollow (d, reductionTarget (rmsLevelDb (nextMeanSquare (d, det * d.feedbackGain)))); break;
            default: d.reduction = knee (voxEnvelope (d, peakDb (det)) - threshold); break;
        }
    }

    // Vox smooths the level in decibels and has no further ballistics.
    float voxEnvelope (Dynamics& d, float levelDb) const noexcept
    {
        const float k = levelDb > d.envelopeDb ? attackCoeff : releaseCoeff;
        d.envelopeDb = levelDb + k * (d.envelopeDb - levelDb);
        return d.envelopeDb;
    }

    void follow (Dynamics& d, float target) const noexcept
    {
        const float k = d.reduction < target ? attackCoeff : releaseCoeff;
        d.reduction = target + k * (d.reduction - target);
        d.slow = d.reduction;
    }

    // Two-stage release: a fast fall towards 60 % of a slow state that rises over 0.5 s and
    // falls over at least 0.8 s, so long compression recovers slowly.
    void optoFollow (Dynamics& d, float target) const noexcept
    {
        float next;
        if (target > d.reduction)
        {
            next = target + attackCoeff * (d.reduction - target);
        }
        else
        {
            const float floor = std::min (0.6f * d.slow, d.reduction);
            next = floor + releaseCoeff * (d.reduction - floor);
        }
        d.reduction = std::max (next, 0.0f);
        const float k = d.reduction > d.slow ? riseCoeff : fallCoeff;
        d.slow = d.reduction + k * (d.slow - d.reduction);
    }
};
