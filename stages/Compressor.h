#pragma once

#include "dsp/vector/Levels.h"
#include "dsp/vector/Chunks.h"
#include "params/ParamDefaults.h"

#include <algorithm>
#include <cmath>
#include <limits>

// One gain for both channels, in four styles, with make-up and dry/wet mix. The gain follows a
// detector signal, the larger of the two channels of a key high-passed at the side-chain
// frequency; the key is the signal itself unless another one is given.
class Compressor
{
public:
    enum Style { clean = 0, vox, opto, fet };

    // The style that a `style` choice value names.
    static Style styleOf (float choice) noexcept { return (Style) std::clamp ((int) std::lround (choice), 0, 3); }

    struct Controls
    {
        bool on = defaults::compressor == 0;
        Style style = (Style) defaults::style;
        float thresholdDb = defaults::threshold;
        float ratio = defaults::ratio;
        float attackMs = defaults::attack;
        float releaseMs = defaults::release;
        float mixPercent = defaults::mix;
        float sideChainHz = defaults::sideChainHpf;
        // The key comes from outside (the sidechain), not from the signal that the gain falls on.
        bool externalKey = defaults::sideChainKey == 1;
    };

    void prepare (double sampleRate);
    void reset();

    // False once a non-finite value has entered the stage's state.
    bool finite() const noexcept;

    void begin (const Controls& controls);

    // Both channels in place: the side chain of the key's two channels, the gains, and the gains
    // applied. The key may be the channels themselves.
    void process (float* left, float* right, const float* keyLeft, const float* keyRight, int numSamples) noexcept;
    void process (float* left, float* right, int numSamples) noexcept { process (left, right, left, right, numSamples); }

    // The two halves of process, for a detector signal of one's own. sideChain gives the detector
    // signal of a stretch of both channels; gains turns a detector signal into the factor that
    // every channel is multiplied by at each sample. The detectors run also while the compressor
    // is off, so that switching on starts from a settled state.
    void sideChain (const float* left, const float* right, int numSamples, float* detector) noexcept;
    void gains (const float* detector, float* factors, int numSamples) noexcept;

    float grMaxDb() const noexcept { return state.grMax; }

private:
    double sampleRate = 48000.0;

    // Per-block constants, derived again only when the controls change.
    Controls derivedFrom;
    bool derived = false;
    bool on = true;
    Style style = vox;
    bool hearsOwnGain = false;
    float threshold = 0.0f;
    float slope = 0.0f;
    float halfKnee = 0.0f;
    float kneeScale = 0.0f;
    float voxFloorDb = 0.0f;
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
        float meanSquare = 0.0f; // of the detector signal, for the RMS styles
        float envelopeDb = -120.0f;
        float reduction = 0.0f;
        float slow = 0.0f;
        float feedbackGain = 1.0f;
        float grMax = 0.0f;
    };

    // The side chain over a stretch of both channels: a one-pole high-pass per channel, and the
    // larger high-passed channel as the detector signal, sample after sample.
    struct SideChain
    {
        const float* left;
        const float* right;
        float coeff;
        float lowPassLeft, lowPassRight;

        // Starting from 0 keeps a NaN in the left channel out.
        float operator() (int i) noexcept
        {
            lowPassLeft += coeff * (left[i] - lowPassLeft);
            lowPassRight += coeff * (right[i] - lowPassRight);
            return std::max (std::max (0.0f, std::abs (left[i] - lowPassLeft)), std::abs (right[i] - lowPassRight));
        }
    };

    // A detector signal given in advance.
    struct GivenDetector
    {
        const float* values;
        float operator() (int i) const noexcept { return values[i]; }
    };

    float lowPassLeft = 0.0f, lowPassRight = 0.0f; // the side chain's states
    Dynamics state;

    void derive (const Controls& controls);
    SideChain sideChainOver (const float* left, const float* right) const noexcept
    {
        return { left, right, sideChainCoeff, lowPassLeft, lowPassRight };
    }

    // The factors of a stretch (at most chunks::length samples) whose detector signal detect (i)
    // gives, sample after sample. Its state stays in detect.
    template <typename Detect>
    void factors (Detect& detect, float* out, int length) noexcept;

    template <typename Detect>
    void cleanReductions (Detect& detect, Dynamics& d, float* reductions, int length) const noexcept;
    template <typename Detect>
    void voxReductions (Detect& detect, Dynamics& d, float* reductions, int length) const noexcept;
    template <typename Detect>
    void feedbackReductions (Detect& detect, Dynamics& d, float* reductions, int length) const noexcept;
    void toFactors (Dynamics& d, const float* reductions, float* factors, int length) const noexcept;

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

    float nextMeanSquare (Dynamics& d, float det) const noexcept
    {
        d.meanSquare = rmsCoeff * d.meanSquare + (1.0f - rmsCoeff) * det * det;
        return d.meanSquare;
    }

    // None while off; the detectors keep their states.
    float appliedReduction (Dynamics& d) const noexcept
    {
        if (! on)
            d.reduction = 0.0f;
        return d.reduction;
    }

    // The gain for a reduction, lane by lane; converted is 10^(-reductionDb / 20).
    template <typename F>
    static F appliedGain (F reductionDb, F converted) noexcept
    {
        return levels::select<F> (reductionDb <= 0.0f, F {} + 1.0f, levels::select<F> (reductionDb < 100.0f, converted, F {}));
    }

    template <typename F>
    static F gainFor (F reductionDb) noexcept
    {
        return appliedGain (reductionDb, levels::dbToGain (-reductionDb));
    }

    // Reduction for a level `over` dB above the threshold, with a soft knee; branch-free, so
    // that a stretch of levels goes through it eight at a time.
    template <typename F>
    F knee (F over) const noexcept
    {
        const F x = over + halfKnee;
        return levels::select (over > halfKnee, over * slope, levels::select (over > -halfKnee, kneeScale * x * x, F {}));
    }

    // The reduction a Clean, Opto or FET detector level asks for.
    template <typename F>
    F reductionTarget (F levelDb) const noexcept
    {
        return levels::atMost (knee (levelDb - threshold), 40.0f);
    }

    // Vox smooths the level in decibels and has no further ballistics. The envelope goes no lower
    // than voxFloorDb.
    float voxEnvelope (Dynamics& d, float levelDb) const noexcept
    {
        const float k = levelDb > d.envelopeDb ? attackCoeff : releaseCoeff;
        d.envelopeDb = std::max (levelDb + k * (d.envelopeDb - levelDb), voxFloorDb);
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
