/*
 * Computes one gain factor per sample and multiplies up to two channels by it in place. Before a
 * block, begin clears the meter and turns changed controls into coefficients; process then cuts
 * the block into stretches, lets learn hear the input, has factors compute the gains and applies
 * them only while on. Clean and vox work in passes over whole arrays, while the feedback styles go
 * sample by sample. Filter and detector states carry over from stretch to stretch and block to
 * block until reset.
 */
#include "processor/Compressor.h"

#include "dsp/FiniteState.h"
#include "processor/Chunks.h"

namespace
{
constexpr double twoPi = 6.283185307179586;

bool sameControls (const CompressorControls& a, const CompressorControls& b)
{
    return a.on == b.on && a.style == b.style && a.thresholdDb == b.thresholdDb && a.ratio == b.ratio
        && a.attackMs == b.attackMs && a.releaseMs == b.releaseMs && a.mixPercent == b.mixPercent
        && a.sideChainHz == b.sideChainHz;
}

float kneeWidthDb (int style)
{
    // Indexed by Compressor::Style, so the order is clean, vox, opto, fet; derive clamps the style
    // to 0..3 before it gets here.
    constexpr float widths[] = { 6.0f, 8.0f, 10.0f, 2.0f };
    return widths[style];
}

// With a loop slope of ratio - 1 the feedback loop settles about ratio times faster than its
// coefficient says: opto at 25 ms and 4:1 gets a 100 ms coefficient. The cap of 20 matches the
// slope cap of 19 in derive.
double attackSeconds (int style, double attackMs, double ratio)
{
    // Feedback styles respond faster the higher the ratio, so their attack is stretched by it.
    const double loopScale = std::min (ratio, 20.0);
    switch (style)
    {
        case Compressor::clean: return std::max (attackMs, 0.1) / 1000.0;
        case Compressor::opto: return std::max (attackMs, 10.0) / 1000.0 * loopScale;
        case Compressor::fet: return attackMs / 1000.0 * loopScale;
        default: return attackMs / 1000.0;
    }
}
} // namespace

void Compressor::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    reset();
}

void Compressor::reset()
{
    lowPass = Pair {};
    state = {};
    // The coefficients depend on the sample rate, which sameControls does not compare, so the next
    // begin has to derive them again.
    derived = false;
}

bool Compressor::finite() const noexcept
{
    return qm::finite::all (lowPass, state.ms, state.envelopeDb, state.reduction, state.slow, state.feedbackGain,
                            state.grMax);
}

void Compressor::begin (const CompressorControls& controls, int channels)
{
    numChannels = std::clamp (channels, 0, 2);
    // Cleared even when the controls are unchanged, so the meter shows the largest reduction since
    // the latest begin.
    state.grMax = 0.0f;

    if (derived && sameControls (controls, derivedFrom))
        return;

    derive (controls);
    derivedFrom = controls;
    derived = true;
}

void Compressor::derive (const CompressorControls& controls)
{
    const auto coefficient = [this] (double seconds)
    {
        // The share of the old value kept per sample, leaving 1/e of a step after the given time:
        // 25 ms at 48 kHz is 1200 samples, so about 0.99917. The floor keeps a time of zero from
        // dividing by zero.
        return (float) std::exp (-1.0 / (sampleRate * std::max (seconds, 0.00001)));
    };

    on = controls.on;
    style = std::clamp (controls.style, 0, 3);
    const bool feedback = style == opto || style == fet;

    const double r = std::max ((double) controls.ratio, 1.0);
    const double slopeFeedForward = 1.0 - 1.0 / r;
    threshold = controls.thresholdDb;
    // A feedback detector sees the level after reduction, so it needs r - 1 where feed-forward
    // needs 1 - 1/r. At 4:1 and 12 dB over, both take 9 dB: 12 * 0.75, or 3 * the 3 dB left over.
    slope = (float) (feedback ? std::min (r - 1.0, 19.0) : slopeFeedForward);

    const float kneeWidth = kneeWidthDb (style);
    halfKnee = 0.5f * kneeWidth;
    // Makes the parabola meet the straight line at the knee's upper end: with vox at 4:1, 0.046875
    // * 8 * 8 = 3 dB, the same as 4 dB over * 0.75.
    kneeScale = slope / (2.0f * kneeWidth);

    attackCoeff = coefficient (attackSeconds (style, controls.attackMs, r));
    releaseCoeff = coefficient ((style == opto ? 0.4 : 1.0) * controls.releaseMs / 1000.0);
    riseCoeff = coefficient (0.5);
    fallCoeff = coefficient (std::max (0.005 * controls.releaseMs, 0.8));
    rmsCoeff = coefficient (style == opto ? 0.01 : 0.005);
    // Unlike the coefficients above, this is the share of the new input taken per sample, not the
    // share kept.
    sideChainCoeff = (float) (1.0 - std::exp (-twoPi * controls.sideChainHz / sampleRate));

    // Make-up restores about a third of what the threshold and ratio would take from loud material.
    const double makeUp = on ? std::pow (10.0, -0.35 * slopeFeedForward * controls.thresholdDb / 20.0) : 1.0;
    const double mix = controls.mixPercent * 0.01;
    // Only the compressed share gets the make-up: -18 dB at 4:1 gives about 4.7 dB, and the dry
    // share keeps its level.
    wet = (float) (mix * makeUp);
    dry = (float) (1.0 - mix);
}

void Compressor::process (float* const* channels, int numSamples, LearnCapture& learn) noexcept
{
    chunks::forEach (numSamples, [&] (int from, int length)
    {
        float* const stretch[2] { channels[0] + from, channels[numChannels > 1 ? 1 : 0] + from };
        if (learn.isCapturing())
        {
            float full[chunks::length];
            fullBandPeaks (stretch, length, full);
            // Must come before the factors are applied, since they overwrite the samples learn
            // should hear.
            learn.push (full, length);
        }
        float gains[chunks::length];
        factors (stretch, length, gains);
        if (on)
            applyFactors (stretch, length, gains);
    });
}

void Compressor::applyFactors (float* const* channels, int length, const float* factors) const noexcept
{
    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < length; ++i)
            channels[c][i] *= factors[i];
}

void Compressor::fullBandPeaks (const float* const* channels, int length, float* full) const noexcept
{
    // In mono both name channel 0. Starting from 0 keeps a NaN in the left channel out.
    const float* const left = channels[0];
    const float* const right = channels[numChannels > 1 ? 1 : 0];
    for (int i = 0; i < length; ++i)
        full[i] = std::max (std::max (0.0f, std::abs (left[i])), std::abs (right[i]));
}

void Compressor::factors (const float* const* channels, int length, float* out) noexcept
{
    // Vox advances the low-pass itself, so it has to leave before sideChain would step the same
    // state a second time.
    if (style == vox)
    {
        voxFactors (channels, length, out);
        return;
    }

    float det[chunks::length];
    sideChain (channels, length, det);
    if (style == clean)
    {
        cleanFactors (det, out, length);
        return;
    }
    Dynamics d = state;
    for (int i = 0; i < length; ++i)
        out[i] = gainOf (d, det[i]);
    state = d;
}

// Levels and reduction targets go eight at a time; only the ballistics run sample by sample.
void Compressor::cleanFactors (const float* det, float* factors, int length) noexcept
{
    Dynamics d = state;
    float reductions[chunks::length];
    for (int i = 0; i < length; ++i)
        reductions[i] = nextMeanSquare (d, det[i]);
    // The one array holds mean squares, then target reductions, and after the next loop the
    // smoothed reductions.
    levels::convert (reductions, reductions, length, [this] (auto ms) { return reductionTarget (rmsLevelDb (ms)); });
    for (int i = 0; i < length; ++i)
    {
        follow (d, reductions[i]);
        reductions[i] = appliedReduction (d);
    }
    toFactors (d, reductions, factors, length);
    state = d;
}

void Compressor::voxFactors (const float* const* channels, int length, float* factors) noexcept
{
    Dynamics d = state;
    float reductions[chunks::length];
    if (numChannels == 2)
        voxEnvelopes<2> (channels, length, d, reductions);
    else
        voxEnvelopes<1> (channels, length, d, reductions);
    levels::convert (reductions, reductions, length, [this] (auto envelope) { return knee (envelope - threshold); });
    // The envelope carries vox's memory; the reduction is stored so that a change to another style
    // continues from it, or from zero while off.
    d.reduction = reductions[length - 1];
    appliedReduction (d);
    toFactors (d, reductions, factors, length);
    state = d;
}

// The envelope runs a batch behind the side chain, once the batch's detector levels are
// converted, so that the processor overlaps the two recurrences.
template <int channelCount>
void Compressor::voxEnvelopes (const float* const* channels, int length, Dynamics& d, float* envelopes) noexcept
{
    const float coeff = sideChainCoeff;
    Pair lp = lowPass;
    float det[chunks::length];
    float levelDb[chunks::length];
    chunks::staggered<8> (
        length, [&] (int i) { det[i] = sideChainStep<channelCount> (channels, i, lp, coeff); },
        [&] (int from, int count)
        { levels::convert (det + from, levelDb + from, count, [] (auto x) { return peakDb (x); }); },
        [&] (int i) { envelopes[i] = voxEnvelope (d, levelDb[i]); });
    lowPass = lp;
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
                     { return wetShare * appliedGain (reduction, levels::dbToGain (-reduction)) + dryShare; });
    const float last = reductions[length - 1];
    d.grMax = levels::largest (reductions, length, d.grMax);
    // Clean and vox never read this gain, but the state survives a style change, and opto or fet
    // scales its first detector sample by it.
    d.feedbackGain = appliedGain (last, levels::dbToGain (-last));
}
