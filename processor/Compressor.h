#pragma once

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

// Side-chain levels of one frame: the full-band peak (for learn) and the high-passed detector input.
struct SideChain
{
    float full;
    float det;
};

// One gain for both channels, in four styles, with make-up and dry/wet mix.
class Compressor
{
public:
    enum Style { clean = 0, vox, opto, fet };

    void prepare (double sampleRate);
    void reset();
    void begin (const CompressorControls& controls, int numChannels);

    // Side-chain high-pass of one frame (numChannels of begin). Runs also while the compressor
    // is off, because learn listens to its full-band level.
    SideChain sideChain (const float* frame) noexcept
    {
        float full = 0.0f;
        float det = 0.0f;
        for (int c = 0; c < numChannels; ++c)
        {
            lowPass[c] += sideChainCoeff * (frame[c] - lowPass[c]);
            full = std::max (full, std::abs (frame[c]));
            det = std::max (det, std::abs (frame[c] - lowPass[c]));
        }
        return { full, det };
    }

    // Gain computer and ballistics for one sample; returns the factor that every channel is
    // multiplied by.
    float gain (float det) noexcept
    {
        // The detectors keep running while off, so switching on starts from a settled state.
        updateReduction (det);
        const float applied = appliedReduction();
        return factor (applied, levels::dbToGain (-applied));
    }

    // The factors of a stretch of detector values (at most chunks::length). The feed-forward
    // styles convert levels and gains four at a time around their ballistics; the feedback
    // styles need each gain before the next level.
    void gains (const float* det, float* factors, int length) noexcept;

    // The channels of begin, in place; learn hears the full-band side-chain peak.
    void process (float* const* channels, int numSamples, LearnCapture& learn) noexcept;

    float grMaxDb() const noexcept { return grMax; }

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

    // State.
    float lowPass[2] {};
    float ms = 0.0f;
    float envelopeDb = -120.0f;
    float reduction = 0.0f;
    float slow = 0.0f;
    float feedbackGain = 1.0f;
    float grMax = 0.0f;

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

    float nextMeanSquare (float det) noexcept
    {
        ms = rmsCoeff * ms + (1.0f - rmsCoeff) * det * det;
        return ms;
    }

    // None while off; the detectors keep their states.
    float appliedReduction() noexcept
    {
        if (! on)
            reduction = 0.0f;
        return reduction;
    }

    // The factor for an applied reduction; converted is 10^(-reductionDb / 20).
    float factor (float reductionDb, float converted) noexcept
    {
        if (! on)
        {
            feedbackGain = 1.0f;
            return 1.0f;
        }

        grMax = std::max (grMax, reductionDb);
        const float g = reductionDb <= 0.0f ? 1.0f : (reductionDb < 100.0f ? converted : 0.0f);
        feedbackGain = g;
        return wet * g + dry;
    }

    void feedForwardGains (const float* det, float* factors, int length) noexcept;

    float knee (float over) const noexcept
    {
        if (over > halfKnee)
            return over * slope;
        if (over > -halfKnee)
        {
            const float x = over + halfKnee;
            return kneeScale * x * x;
        }
        return 0.0f;
    }

    void updateReduction (float det) noexcept
    {
        switch (style)
        {
            case clean: followLevel (rmsLevelDb (nextMeanSquare (det))); break;
            case fet: follow (std::min (knee (peakDb (det * feedbackGain) - threshold), 40.0f)); break;
            case opto: optoFollow (std::min (knee (rmsLevelDb (nextMeanSquare (det * feedbackGain)) - threshold), 40.0f)); break;
            default: voxFollow (peakDb (det)); break;
        }
    }

    // Ballistics of the feed-forward styles, from the detector level in dB.
    void followLevel (float levelDb) noexcept
    {
        if (style == clean)
            follow (std::min (knee (levelDb - threshold), 40.0f));
        else
            voxFollow (levelDb);
    }

    // Vox smooths the level in decibels and has no further ballistics.
    void voxFollow (float levelDb) noexcept
    {
        const float k = levelDb > envelopeDb ? attackCoeff : releaseCoeff;
        envelopeDb = levelDb + k * (envelopeDb - levelDb);
        reduction = knee (envelopeDb - threshold);
    }

    void follow (float target) noexcept
    {
        const float k = reduction < target ? attackCoeff : releaseCoeff;
        reduction = target + k * (reduction - target);
        slow = reduction;
    }

    // Two-stage release: a fast fall towards 60 % of a slow state that rises over 0.5 s and
    // falls over at least 0.8 s, so long compression recovers slowly.
    void optoFollow (float target) noexcept
    {
        float next;
        if (target > reduction)
        {
            next = target + attackCoeff * (reduction - target);
        }
        else
        {
            const float floor = std::min (0.6f * slow, reduction);
            next = floor + releaseCoeff * (reduction - floor);
        }
        reduction = std::max (next, 0.0f);
        const float k = reduction > slow ? riseCoeff : fallCoeff;
        slow = reduction + k * (slow - reduction);
    }
};
