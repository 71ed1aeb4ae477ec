#include "stages/CompressorCircuit.h"

#include "dsp/FiniteState.h"
#include "dsp/OnePole.h"
#include "dsp/vector/Lanes.h"


namespace
{
constexpr double twoPi = 6.283185307179586;
constexpr double shortestSeconds = 0.00001; // of any time constant

float kneeWidthDb (CompressorCircuit::Style style)
{
    constexpr float widths[] = { 6.0f, 8.0f, 10.0f, 2.0f };
    return widths[style];
}

double styleAttackSeconds (CompressorCircuit::Style style, double attackMs, double ratio, bool hearsOwnGain)
{
    // A feedback loop responds faster the higher the ratio, so its attack is stretched by it.
    const double loopScale = hearsOwnGain ? std::min (ratio, 20.0) : 1.0;
    switch (style)
    {
        case CompressorCircuit::clean: return std::max (attackMs, 0.1) / 1000.0;
        case CompressorCircuit::opto: return std::max (attackMs, 10.0) / 1000.0 * loopScale;
        case CompressorCircuit::fet: return attackMs / 1000.0 * loopScale;
        case CompressorCircuit::vox: return attackMs / 1000.0;
    }
    return attackMs / 1000.0;
}

// The mean square whose RMS level (+3 dB) is levelDb.
float meanSquareFor (float levelDb)
{
    return std::max (std::pow (10.0f, (levelDb - 3.0f) / 10.0f) - 1.0e-12f, 0.0f);
}
} // namespace

void CompressorCircuit::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    reset();
}

void CompressorCircuit::reset() noexcept
{
    lowPassLeft = lowPassRight = 0.0f;
    state = {};
}

bool CompressorCircuit::finite() const noexcept
{
    return qm::finite::all (lowPassLeft, lowPassRight, state.meanSquare, state.envelopeDb, state.reduction,
                            state.slow, state.feedbackGain, state.grMax);
}

float CompressorCircuit::coefficient (double seconds) const noexcept
{
    return (float) qm::onePole (std::max (seconds, shortestSeconds), sampleRate);
}

void CompressorCircuit::derive (const Controls& controls) noexcept
{
    isOn = controls.on;
    styleUsed = controls.style;
    keyFromOutside = controls.externalKey;
    // Opto and FET hear their own output: the key through the gain they set. With the slope r - 1
    // that loop settles on the ratio's curve, and near it the loop speeds the attack up by the
    // ratio, which the attack's stretch makes up for; driven far above the threshold, as a kick
    // drives it, the reduction rises at the stretched attack and is still rising when a short
    // kick is over. A key from outside never passes through that gain, so it opens the loop: they
    // hear the key as it comes, with the feed-forward slope, which gives the same curve, and the
    // attack as set. Their detectors, knees and releases stay theirs.
    hearsOwnGain = (styleUsed == opto || styleUsed == fet) && ! keyFromOutside;

    kneeWidth = kneeWidthDb (styleUsed);
    halfKnee = 0.5f * kneeWidth;
    // An external key rests silent between its hits. Below the knee's lower edge Vox reduces
    // nothing, so its envelope may wait there instead of sinking towards silence, from where it
    // would climb for longer than a kick lasts before reaching the threshold. The release above
    // the edge is unchanged; keyed by the signal itself, the envelope has no floor.
    restingCurve = curveAt ((double) controls.thresholdDb, (double) controls.ratio);

    setTimes (controls.attackMs, controls.releaseMs, controls.ratio);
    riseCoeff = coefficient (0.5);
    rmsCoeff = coefficient (styleUsed == opto ? 0.01 : 0.005);
    setSideChainHz (controls.sideChainHz);

    // Make-up restores about a third of what the threshold and ratio would take from loud
    // material. Switched off, the circuit's factors are 1 whatever its mix.
    const double r = std::max ((double) controls.ratio, 1.0);
    const double slopeFeedForward = 1.0 - 1.0 / r;
    const double makeUp = std::pow (10.0, -0.35 * slopeFeedForward * controls.thresholdDb / 20.0);
    const double mix = controls.mixPercent * 0.01;
    wetShare = (float) (mix * makeUp);
    dryShare = (float) (1.0 - mix);
}

void CompressorCircuit::retune (Controls controls) noexcept
{
    controls.on = isOn;
    controls.style = styleUsed;
    controls.externalKey = keyFromOutside;
    derive (controls);
}

void CompressorCircuit::setSideChainHz (float hz) noexcept
{
    sideChainCoeff = (float) (1.0 - std::exp (-twoPi * hz / sampleRate));
}

void CompressorCircuit::setTimes (float attackMs, float releaseMs, float ratio) noexcept
{
    attackCoeff = coefficient (styleAttackSeconds (styleUsed, attackMs, std::max ((double) ratio, 1.0), hearsOwnGain));
    releaseCoeff = coefficient ((styleUsed == opto ? 0.4 : 1.0) * releaseMs / 1000.0);
    fallCoeff = coefficient (std::max (0.005 * releaseMs, 0.8));
}

void CompressorCircuit::curves (const float* thresholdDb, const float* ratio, Curve* out, int n) const noexcept
{
    for (int i = 0; i < n; ++i)
        out[i] = curveAt (thresholdDb[i], ratio[i]);
}

void CompressorCircuit::takeOver (const Curve& at) noexcept
{
    const float levelDb = at.threshold + overFor (state.reduction, at);
    const bool reducing = state.reduction > 0.0f;
    switch (styleUsed)
    {
        case vox:
            state.envelopeDb = reducing ? levelDb : std::min (state.envelopeDb, levelDb);
            break;
        case clean:
        case opto:
            state.meanSquare = reducing ? meanSquareFor (levelDb) : std::min (state.meanSquare, meanSquareFor (levelDb));
            state.slow = state.reduction;
            break;
        case fet: break;
    }
}

void CompressorCircuit::startSideChainOn (Key key) noexcept
{
    lowPassLeft = key.left[0];
    lowPassRight = key.right[0];
}

// The passes around the recurrences pay for 256-bit vectors.
void CompressorCircuit::factors (Key key, float* out, int n) noexcept
{
    vec::wide ([&] { keyed (key, Standing { restingCurve, wetShare, dryShare }, out, n); });
}

void CompressorCircuit::factors (Key key, const Gliding& gliding, float* out, int n) noexcept
{
    vec::wide ([&] { keyed (key, PerSample { gliding }, out, n); });
}

void CompressorCircuit::factors (const float* detector, float* out, int n) noexcept
{
    given (detector, Standing { restingCurve, wetShare, dryShare }, out, n);
}

void CompressorCircuit::factors (const float* detector, const Gliding& gliding, float* out, int n) noexcept
{
    given (detector, PerSample { gliding }, out, n);
}

void CompressorCircuit::sideChain (Key key, float* detector, int n) noexcept
{
    SideChain detect = sideChainOver (key);
    for (int i = 0; i < n; ++i)
        detector[i] = detect (i);
    lowPassLeft = detect.lowPassLeft;
    lowPassRight = detect.lowPassRight;
}

template <typename Settings>
void CompressorCircuit::keyed (Key key, const Settings& settings, float* out, int n) noexcept
{
    SideChain detect = sideChainOver (key);
    run (detect, settings, out, n);
    lowPassLeft = detect.lowPassLeft;
    lowPassRight = detect.lowPassRight;
}

template <typename Settings>
void CompressorCircuit::given (const float* detector, const Settings& settings, float* out, int n) noexcept
{
    GivenDetector detect { detector };
    run (detect, settings, out, n);
}

template <typename Detect, typename Settings>
void CompressorCircuit::run (Detect& detect, const Settings& settings, float* out, int length) noexcept
{
    Dynamics d = state;
    float reductions[chunks::length];
    // Off, the gain is 1 whatever the circuit reduces, and Opto and FET hear the key as it comes.
    const bool loop = hearsOwnGain && isOn;
    switch (styleUsed)
    {
        case clean: openReductions<clean> (detect, settings, d, reductions, length); break;
        case vox: voxReductions (detect, settings, d, reductions, length); break;
        case opto:
            if (loop)
                optoLoopReductions (detect, settings, d, reductions, length);
            else
                openReductions<opto> (detect, settings, d, reductions, length);
            break;
        case fet:
            if (loop)
                fetLoopReductions (detect, settings, d, reductions, length);
            else
                openReductions<fet> (detect, settings, d, reductions, length);
            break;
    }
    toFactors (d, reductions, out, length, settings);
    state = d;
}

// Clean, and Opto and FET keyed from outside or switched off, hear the key as it comes: levels
// and reduction targets go eight at a time, and only the RMS detectors' mean square and the
// ballistics run sample by sample.
template <CompressorCircuit::Style style, typename Detect, typename Settings>
void CompressorCircuit::openReductions (Detect& detect, const Settings& settings, Dynamics& d, float* reductions,
                                        int length) const noexcept
{
    if constexpr (style == fet)
    {
        for (int i = 0; i < length; ++i)
            reductions[i] = detect (i);
        onCurves (reductions, length, settings, [&] (auto det, const Curve& c) { return reductionTarget (peakDb (det), c); });
    }
    else
    {
        for (int i = 0; i < length; ++i)
            reductions[i] = nextMeanSquare (d, detect (i));
        onCurves (reductions, length, settings,
                  [&] (auto meanSquare, const Curve& c) { return reductionTarget (rmsLevelDb (meanSquare), c); });
    }

    if constexpr (style == opto)
        for (int i = 0; i < length; ++i)
        {
            optoFollow (d, reductions[i]);
            reductions[i] = appliedReduction (d);
        }
    else
        for (int i = 0; i < length; ++i)
        {
            follow (d, reductions[i]);
            reductions[i] = appliedReduction (d);
        }
}

// The envelope runs a batch behind the side chain, once the batch's detector levels are
// converted, so that the processor overlaps the two recurrences. The knee goes eight at a time.
template <typename Detect, typename Settings>
void CompressorCircuit::voxReductions (Detect& detect, const Settings& settings, Dynamics& d, float* reductions,
                                       int length) const noexcept
{
    if (keyFromOutside)
        voxEnvelopes<true> (detect, settings, d, reductions, length);
    else
        voxEnvelopes<false> (detect, settings, d, reductions, length);
    onCurves (reductions, length, settings, [&] (auto envelope, const Curve& c) { return knee (envelope - c.threshold, c); });
    d.reduction = reductions[length - 1];
    appliedReduction (d);
}

// Keyed by the signal itself the envelope has no floor, and its recurrence no step for one.
template <bool floored, typename Detect, typename Settings>
void CompressorCircuit::voxEnvelopes (Detect& detect, const Settings& settings, Dynamics& d, float* envelopes,
                                      int length) const noexcept
{
    float det[chunks::length];
    float levelDb[chunks::length];
    chunks::staggered<8> (
        length, [&] (int i) { det[i] = detect (i); },
        [&] (int from, int count) { levels::convert (det + from, levelDb + from, count, [] (auto x) { return peakDb (x); }); },
        [&] (int i)
        {
            voxEnvelope (d, levelDb[i]);
            if constexpr (floored)
                d.envelopeDb = std::max (d.envelopeDb, settings[i].voxFloorDb);
            envelopes[i] = d.envelopeDb;
        });
}

// Opto and FET, on and keyed by the signal itself, hear their own output, so each sample needs the
// gain of the one before.
//
// FET's detector reads the peak level in dB, where the gain takes the reduction off the key's
// level: the loop runs on the key's levels converted beforehand, eight at a time, and has no
// conversion in it. The side chain runs a batch ahead, so that its recurrence and the loop's
// overlap.
template <typename Detect, typename Settings>
void CompressorCircuit::fetLoopReductions (Detect& detect, const Settings& settings, Dynamics& d, float* reductions,
                                           int length) const noexcept
{
    float levelDb[chunks::length];
    chunks::staggered<8> (
        length, [&] (int i) { levelDb[i] = detect (i); },
        [&] (int from, int count) { levels::convert (levelDb + from, levelDb + from, count, [] (auto x) { return peakDb (x); }); },
        [&] (int i)
        {
            follow (d, reductionTarget (heardDb (levelDb[i], d.reduction), settings[i]));
            reductions[i] = d.reduction;
        });
}

// Opto's detector averages the power of what it hears through its gain. The side chain runs a
// batch ahead, so that its recurrence and the loop's overlap.
template <typename Detect, typename Settings>
void CompressorCircuit::optoLoopReductions (Detect& detect, const Settings& settings, Dynamics& d, float* reductions,
                                            int length) const noexcept
{
    float det[chunks::length];
    chunks::staggered<8> (
        length, [&] (int i) { det[i] = detect (i); }, [] (int, int) {},
        [&] (int i)
        {
            optoFollow (d, reductionTarget (rmsLevelDb (nextMeanSquare (d, det[i] * d.feedbackGain)), settings[i]));
            reductions[i] = d.reduction;
            d.feedbackGain = gainFor (reductions[i]);
        });
}

// The factors for a stretch of reductions, and what the next stretch and the meter need from it.
template <typename Settings>
void CompressorCircuit::toFactors (Dynamics& d, const float* reductions, float* factors, int length,
                                   const Settings& settings) const noexcept
{
    if (! isOn)
    {
        d.feedbackGain = 1.0f;
        std::fill (factors, factors + length, 1.0f);
        return;
    }

    if constexpr (std::is_same_v<Settings, Standing>)
    {
        const float wet = settings.wet, dry = settings.dry;
        levels::convert (reductions, factors, length, [wet, dry] (auto reduction) { return wet * gainFor (reduction) + dry; });
    }
    else
    {
        levels::convert (reductions, factors, length, [] (auto reduction) { return gainFor (reduction); });
        for (int i = 0; i < length; ++i)
            factors[i] = settings.gliding.wet[i] * factors[i] + settings.gliding.dry[i];
    }
    d.grMax = levels::largest (reductions, length, d.grMax);
    d.feedbackGain = gainFor (reductions[length - 1]);
}
