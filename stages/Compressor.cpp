#include "stages/Compressor.h"

#include "dsp/FiniteState.h"
#include "dsp/OnePole.h"

namespace
{
constexpr double twoPi = 6.283185307179586;
constexpr double shortestSeconds = 0.00001; // of any time constant

bool sameControls (const Compressor::Controls& a, const Compressor::Controls& b)
{
    return a.on == b.on && a.style == b.style && a.thresholdDb == b.thresholdDb && a.ratio == b.ratio
        && a.attackMs == b.attackMs && a.releaseMs == b.releaseMs && a.mixPercent == b.mixPercent
        && a.sideChainHz == b.sideChainHz && a.externalKey == b.externalKey;
}

float kneeWidthDb (Compressor::Style style)
{
    constexpr float widths[] = { 6.0f, 8.0f, 10.0f, 2.0f };
    return widths[style];
}

double styleAttackSeconds (Compressor::Style style, double attackMs, double ratio, bool hearsOwnGain)
{
    // A feedback loop responds faster the higher the ratio, so its attack is stretched by it.
    const double loopScale = hearsOwnGain ? std::min (ratio, 20.0) : 1.0;
    switch (style)
    {
        case Compressor::clean: return std::max (attackMs, 0.1) / 1000.0;
        case Compressor::opto: return std::max (attackMs, 10.0) / 1000.0 * loopScale;
        case Compressor::fet: return attackMs / 1000.0 * loopScale;
        case Compressor::vox: return attackMs / 1000.0;
    }
    return attackMs / 1000.0;
}
} // namespace

void Compressor::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    reset();
}

void Compressor::reset()
{
    lowPassLeft = lowPassRight = 0.0f;
    state = {};
    derived = false;
}

bool Compressor::finite() const noexcept
{
    return qm::finite::all (lowPassLeft, lowPassRight, state.meanSquare, state.envelopeDb, state.reduction,
                            state.slow, state.feedbackGain, state.grMax);
}

void Compressor::begin (const Controls& controls)
{
    state.grMax = 0.0f;

    if (derived && sameControls (controls, derivedFrom))
        return;

    derive (controls);
    derivedFrom = controls;
    derived = true;
}

void Compressor::derive (const Controls& controls)
{
    const auto coefficient = [this] (double seconds)
    {
        return (float) qm::onePole (std::max (seconds, shortestSeconds), sampleRate);
    };

    on = controls.on;
    style = controls.style;
    // Opto and FET hear their own output: the key through the gain they set. With the slope r - 1
    // that loop settles on the ratio's curve, and near it the loop speeds the attack up by the
    // ratio, which the attack's stretch makes up for; driven far above the threshold, as a kick
    // drives it, the reduction rises at the stretched attack and is still rising when a short
    // kick is over. A key from outside never passes through that gain, so it opens the loop: they
    // hear the key as it comes, with the feed-forward slope, which gives the same curve, and the
    // attack as set. Their detectors, knees and releases stay theirs.
    hearsOwnGain = (style == opto || style == fet) && ! controls.externalKey;

    const double r = std::max ((double) controls.ratio, 1.0);
    const double slopeFeedForward = 1.0 - 1.0 / r;
    threshold = controls.thresholdDb;
    slope = (float) (hearsOwnGain ? std::min (r - 1.0, 19.0) : slopeFeedForward);

    const float kneeWidth = kneeWidthDb (style);
    halfKnee = 0.5f * kneeWidth;
    kneeScale = slope / (2.0f * kneeWidth);
    // An external key rests silent between its hits. Below the knee's lower edge Vox reduces
    // nothing, so its envelope may wait there instead of sinking towards silence, from where it
    // would climb for longer than a kick lasts before reaching the threshold. The release above
    // the edge is unchanged; keyed by the signal itself, the envelope has no floor.
    voxFloorDb = controls.externalKey ? threshold - halfKnee : -std::numeric_limits<float>::infinity();

    attackCoeff = coefficient (styleAttackSeconds (style, controls.attackMs, r, hearsOwnGain));
    releaseCoeff = coefficient ((style == opto ? 0.4 : 1.0) * controls.releaseMs / 1000.0);
    riseCoeff = coefficient (0.5);
    fallCoeff = coefficient (std::max (0.005 * controls.releaseMs, 0.8));
    rmsCoeff = coefficient (style == opto ? 0.01 : 0.005);
    sideChainCoeff = (float) (1.0 - std::exp (-twoPi * controls.sideChainHz / sampleRate));

    // Make-up restores about a third of what the threshold and ratio would take from loud material.
    const double makeUp = on ? std::pow (10.0, -0.35 * slopeFeedForward * controls.thresholdDb / 20.0) : 1.0;
    const double mix = controls.mixPercent * 0.01;
    wet = (float) (mix * makeUp);
    dry = (float) (1.0 - mix);
}

// The passes around the recurrences pay for 256-bit vectors.
void Compressor::process (float* left, float* right, const float* keyLeft, const float* keyRight, int numSamples) noexcept
{
    chunks::forEach (numSamples, [&] (int from, int length) { vec::wide ([&]
    {
        float* const l = left + from;
        float* const r = right + from;
        SideChain detect = sideChainOver (keyLeft + from, keyRight + from);
        float factors[chunks::length];
        this->factors (detect, factors, length);
        lowPassLeft = detect.lowPassLeft;
        lowPassRight = detect.lowPassRight;

        if (on)
            for (int i = 0; i < length; ++i)
            {
                l[i] *= factors[i];
                r[i] *= factors[i];
            }
    }); });
}

void Compressor::sideChain (const float* left, const float* right, int numSamples, float* detector) noexcept
{
    SideChain detect = sideChainOver (left, right);
    for (int i = 0; i < numSamples; ++i)
        detector[i] = detect (i);
    lowPassLeft = detect.lowPassLeft;
    lowPassRight = detect.lowPassRight;
}

void Compressor::gains (const float* detector, float* out, int numSamples) noexcept
{
    chunks::forEach (numSamples, [&] (int from, int length)
    {
        GivenDetector detect { detector + from };
        factors (detect, out + from, length);
    });
}

template <typename Detect>
void Compressor::factors (Detect& detect, float* out, int length) noexcept
{
    Dynamics d = state;
    float reductions[chunks::length];
    switch (style)
    {
        case clean: cleanReductions (detect, d, reductions, length); break;
        case vox: voxReductions (detect, d, reductions, length); break;
        case opto:
        case fet: feedbackReductions (detect, d, reductions, length); break;
    }
    toFactors (d, reductions, out, length);
    state = d;
}

// Levels and reduction targets go eight at a time; only the mean square and the ballistics run
// sample by sample.
template <typename Detect>
void Compressor::cleanReductions (Detect& detect, Dynamics& d, float* reductions, int length) const noexcept
{
    for (int i = 0; i < length; ++i)
        reductions[i] = nextMeanSquare (d, detect (i));
    levels::convert (reductions, reductions, length, [&] (auto meanSquare) { return reductionTarget (rmsLevelDb (meanSquare)); });
    for (int i = 0; i < length; ++i)
    {
        follow (d, reductions[i]);
        reductions[i] = appliedReduction (d);
    }
}

// The envelope runs a batch behind the side chain, once the batch's detector levels are
// converted, so that the processor overlaps the two recurrences. The knee goes eight at a time.
template <typename Detect>
void Compressor::voxReductions (Detect& detect, Dynamics& d, float* reductions, int length) const noexcept
{
    float det[chunks::length];
    float levelDb[chunks::length];
    chunks::staggered<8> (
        length, [&] (int i) { det[i] = detect (i); },
        [&] (int from, int count) { levels::convert (det + from, levelDb + from, count, [] (auto x) { return peakDb (x); }); },
        [&] (int i) { reductions[i] = voxEnvelope (d, levelDb[i]); });
    levels::convert (reductions, reductions, length, [this] (auto envelope) { return knee (envelope - threshold); });
    d.reduction = reductions[length - 1];
    appliedReduction (d);
}

// Opto and FET hear their own output level, so each sample needs the gain of the one before;
// keyed from outside, they hear the key as it is.
template <typename Detect>
void Compressor::feedbackReductions (Detect& detect, Dynamics& d, float* reductions, int length) const noexcept
{
    float det[chunks::length];
    for (int i = 0; i < length; ++i)
        det[i] = detect (i);

    for (int i = 0; i < length; ++i)
    {
        const float heard = hearsOwnGain ? det[i] * d.feedbackGain : det[i];
        if (style == fet)
            follow (d, reductionTarget (peakDb (heard)));
        else
            optoFollow (d, reductionTarget (rmsLevelDb (nextMeanSquare (d, heard))));
        reductions[i] = appliedReduction (d);
        d.feedbackGain = on ? gainFor (reductions[i]) : 1.0f;
    }
}

// The factors for a stretch of reductions, and what the next stretch and the meter need from it.
void Compressor::toFactors (Dynamics& d, const float* reductions, float* factors, int length) const noexcept
{
    if (! on)
    {
        d.feedbackGain = 1.0f;
        std::fill (factors, factors + length, 1.0f);
        return;
    }

    const float wetShare = wet, dryShare = dry;
    levels::convert (reductions, factors, length, [wetShare, dryShare] (auto reduction)
                     { return wetShare * gainFor (reduction) + dryShare; });
    d.grMax = levels::largest (reductions, length, d.grMax);
    d.feedbackGain = gainFor (reductions[length - 1]);
}
