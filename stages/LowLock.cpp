#include "stages/LowLock.h"

#include "dsp/FiniteState.h"
#include "dsp/FreeEq.h"
#include "dsp/OnePole.h"
#include "dsp/vector/Chunks.h"

#include <algorithm>
#include <cmath>

namespace
{
// Time constants, in seconds.
constexpr double detectorSeconds = 0.025;    // the low band's mean square
constexpr double gainAttackSeconds = 0.015;  // of the gain, towards more attenuation
constexpr double gainReleaseSeconds = 0.1;   // of the gain, back towards 0 dB
constexpr double autoGainSeconds = 4.0;      // the loudness averages behind the automatic gain
constexpr double historyWindowSeconds = 0.02;       // one entry of the meter history

// The share of a note's excess over the reference that is turned down, per percent of `lock`.
constexpr float sharePerLockPercent = 0.008f;
// Most attenuation Low Lock applies, in dB.
constexpr float maxCutDb = 10.0f;
// Below this level (dB) nothing is tracked and nothing is turned down.
constexpr float silenceDb = -60.0f;

// The reference: for its first seconds of note time it follows the level; notes count (and are
// turned down) from countingSeconds on; its averaging time grows with the note time from
// countingSeconds up to settledSeconds.
constexpr double followSeconds = 0.05;
constexpr double countingSeconds = 0.3;
constexpr double settledSeconds = 15.0;
// Levels within these distances below the reference (dB): a note that counts, a normal note that
// moves the reference, and quieter material that lets it sink.
constexpr double countedRangeDb = 18.0;
constexpr double noteRangeDb = 8.0;
constexpr double sinkRangeDb = 30.0;
constexpr double sinkDbPerSecond = 1.0;
} // namespace

void LowLock::Crossover::prepare (double sampleRate)
{
    qm::Biquad lowPass;
    qm::Biquad highPass;
    qm::FreeEq::lowPassSection (lowPass, sampleRate, LowLock::crossoverHz, qm::FreeEq::butterworthQ);
    qm::FreeEq::highPassSection (highPass, sampleRate, LowLock::crossoverHz, qm::FreeEq::butterworthQ);
    for (auto& section : sections)
    {
        for (int c = 0; c < 2; ++c)
        {
            section[c].copyCoefficients (lowPass);
            section[2 + c].copyCoefficients (highPass);
        }
    }
    reset();
}

void LowLock::Crossover::reset()
{
    for (auto& section : sections)
        for (auto& lane : section)
            lane.clear();
}

bool LowLock::Crossover::finite() const noexcept
{
    return qm::finite::all (sections);
}

void LowLock::prepare (double sampleRate)
{
    crossover.prepare (sampleRate);

    detectorCoeff = (float) qm::onePole (detectorSeconds, sampleRate);
    // The mean square of the two channels' powers.
    detectorWeight = (1.0f - detectorCoeff) / 2.0f;
    attackCoeff = (float) qm::onePole (gainAttackSeconds, sampleRate);
    releaseCoeff = (float) qm::onePole (gainReleaseSeconds, sampleRate);
    autoCoeff = qm::onePole (autoGainSeconds, sampleRate);
    secondsPerSample = 1.0 / sampleRate;
    shortReferenceWeight = -std::expm1 (-secondsPerSample / countingSeconds);
    longReferenceWeight = -std::expm1 (-secondsPerSample / settledSeconds);
    windowLength = std::max (1, (int) (historyWindowSeconds * sampleRate));

    const int gainSteps = qm::glides::steps (qm::glides::gainSeconds, sampleRate);
    amount.setLength (gainSteps);
    lowGain.setLength (gainSteps);
    const int switchSteps = qm::glides::steps (qm::glides::switchSeconds, sampleRate);
    autoGaining.setLength (switchSteps);
    splitting.setLength (switchSteps);

    reset();
}

void LowLock::reset()
{
    crossover.reset();
    meanSquare = 0.0f;
    reference = {};
    gain = 0.0f;
    clearAutoGain();
    cutMax = 0.0f;
    window = {};
    startAtSettings = true;
}

void LowLock::clearAutoGain() noexcept
{
    averages = {};
    autoGainRatio = 1.0f;
}

bool LowLock::finite() const noexcept
{
    return crossover.finite()
        && qm::finite::all (meanSquare, reference.level, reference.noteTime, gain, averages.in, averages.out,
                            autoGainRatio, cutMax, window.inPeak, window.outPeakPower, window.gainExt);
}

// The mixed bands replace the signal while there is anything to turn down or a low gain; otherwise
// the signal passes as it came, since the bands add up to an all-pass copy of it, not to itself.
// The move between the two is a crossfade, as the automatic gain's on and off are.
void LowLock::begin (const Controls& controls)
{
    const float amountTarget = controls.bypassed ? 0.0f : sharePerLockPercent * controls.lockPercent;
    const float lowGainDb = controls.bypassed ? 0.0f : controls.lowGainDb;
    if (lowGainDb != appliedLowGainDb || startAtSettings)
    {
        appliedLowGainDb = lowGainDb;
        moveTo (lowGain, lowGainDb <= -100.0f ? 0.0f : std::pow (10.0f, lowGainDb / 20.0f));
    }
    moveTo (amount, amountTarget);
    switchTo (autoGaining, amountTarget > 0.0f && controls.autoGain);
    switchTo (splitting, amountTarget > 0.0f || std::abs (lowGain.target() - 1.0f) > 0.0001f);
    startAtSettings = false;

    lockActive = amountTarget > 0.0f || amount.moving();
    if (! autoGaining.second() && ! autoGaining.active())
        clearAutoGain();

    cutMax = 0.0f;
}

void LowLock::moveTo (qm::Glide& setting, float target) noexcept
{
    if (startAtSettings)
        setting.jumpTo (target);
    else
        setting.glideTo (target);
}

void LowLock::switchTo (qm::Crossfade& way, bool second) noexcept
{
    if (startAtSettings)
        way.jumpTo (second);
    else
        way.fadeTo (second);
}

// Per-sample values of one stretch, handed from pass to pass.
struct LowLock::Stretch
{
    int length;
    bool autoFades, splitFades;       // in this stretch, so that their shares below are filled
    float amount[chunks::length];     // the settings at each sample, while they glide
    float lowGain[chunks::length];
    float autoShare[chunks::length];
    float splitShare[chunks::length];
    float bands[4][chunks::length];    // low 0, low 1, high 0, high 1: the crossover's outputs
    float meanSquare[chunks::length]; // the detector's
    float levelDb[chunks::length];
    float gainDb[chunks::length];
    float gain[chunks::length];
    float autoRatio[chunks::length];  // automatic gain, as a power ratio
    float referenceDb[chunks::length]; // as the meter shows it
    bool counted[chunks::length];
};

namespace
{
// A setting over a stretch: one value for every sample at rest, or a value per sample while it
// glides.
struct Steady
{
    float value;
    float operator[] (int) const noexcept { return value; }
};

struct Gliding
{
    const float* values;
    float operator[] (int i) const noexcept { return values[i]; }
};
} // namespace

// The signal stays as it came unless the mixed bands replace it or fade in over it. The passes
// between the recurrences pay for 256-bit vectors.
void LowLock::process (float* left, float* right, int numSamples, vec::ChannelSections inFront) noexcept
{
    chunks::forEach (numSamples, [&] (int from, int length)
    {
        vec::wide ([&]
        {
            Stretch s;
            s.length = length;
            settings (s);
            detect (left + from, right + from, s, inFront);
            follow (s);
            gainAutomatically (s);
            if (lowGain.moving())
            {
                lowGain.run (s.lowGain, length);
                meterAndMix (left + from, right + from, s, Gliding { s.lowGain });
            }
            else
            {
                meterAndMix (left + from, right + from, s, Steady { lowGain.value() });
            }
        });
    });
}

namespace
{
bool sharesOf (qm::Crossfade& way, float* shares, int n) noexcept
{
    if (! way.active())
        return false;
    way.shares (shares, n);
    return true;
}
} // namespace

void LowLock::settings (Stretch& s) noexcept
{
    s.autoFades = sharesOf (autoGaining, s.autoShare, s.length);
    s.splitFades = sharesOf (splitting, s.splitShare, s.length);
}

namespace
{
// The detector's mean square of the low band, following the crossover sample by sample.
struct MeanSquare
{
    float value, weight, keep;
    float (*bands)[chunks::length];
    float* values;

    void operator() (int i, const float* frame) noexcept
    {
        for (int b = 0; b < 4; ++b)
            bands[b][i] = frame[b];
        value = weight * (frame[0] * frame[0] + frame[1] * frame[1]) + keep * value;
        values[i] = value;
    }
};
} // namespace

// Crossover and level detector; the logarithms run eight at a time once the stretch is through.
void LowLock::detect (const float* left, const float* right, Stretch& s, vec::ChannelSections inFront) noexcept
{
    meanSquare = crossover.split (left, right, s.length,
                                  MeanSquare { meanSquare, detectorWeight, detectorCoeff, s.bands, s.meanSquare }, inFront)
                     .value;
    levels::convert (s.meanSquare, s.levelDb, s.length, [] (auto power) { return levels::powerToDb (power + 1.0e-12f); });
}

// Reference, note timer and gain: the serial part, sample by sample.
// The amount is one value for the stretch at rest, and a value per sample while it glides.
void LowLock::follow (Stretch& s) noexcept
{
    if (amount.moving())
    {
        amount.run (s.amount, s.length);
        followWith (s, Gliding { s.amount });
    }
    else
    {
        followWith (s, Steady { amount.value() });
    }
    levels::convert (s.gainDb, s.gain, s.length, [] (auto db) { return levels::dbToGain (db); });
}

template <typename Amount>
void LowLock::followWith (Stretch& s, Amount share) noexcept
{
    if (reference.noteTime >= settledSeconds)
        followStretch<true> (s, share);
    else
        followStretch<false> (s, share);
}

template <bool settled, typename Amount>
void LowLock::followStretch (Stretch& s, Amount share) noexcept
{
    Reference r = reference;
    float g = gain;
    for (int i = 0; i < s.length; ++i)
    {
        const float levelDb = s.levelDb[i];
        float target = 0.0f;
        s.counted[i] = levelDb > silenceDb && track<settled> (r, levelDb, share[i], target);
        g = target + (g > target ? attackCoeff : releaseCoeff) * (g - target);
        s.gainDb[i] = g;
        s.referenceDb[i] = settled || r.noteTime > countingSeconds ? (float) r.level : LowLockHistory::noReferenceDb;
    }
    reference = r;
    gain = g;
}

// The automatic gain, as a power ratio per sample. While it fades, its averages go on, and the
// gain applied moves between none and theirs; once it has faded out, they start again from nothing.
void LowLock::gainAutomatically (Stretch& s) noexcept
{
    const int n = s.length;
    if (autoGaining.second() || s.autoFades)
        average (s);
    else
        std::fill (s.autoRatio, s.autoRatio + n, autoGainRatio);

    if (! s.autoFades)
        return;
    for (int i = 0; i < n; ++i)
    {
        const float applied = 1.0f + s.autoShare[i] * (std::sqrt (s.autoRatio[i]) - 1.0f);
        s.autoRatio[i] = applied * applied;
    }
    if (! autoGaining.active() && ! autoGaining.second())
        clearAutoGain();
}

// The long averages of the low band before and after the gain, over counted samples only. What
// each sample adds to them does not depend on the averages, so it is worked out in a pass of its
// own first; so is the automatic gain, which depends on the averages alone.
void LowLock::average (Stretch& s) noexcept
{
    const int n = s.length;
    const double keep = autoCoeff; // a local: the stores below could otherwise alias it
    double addIn[chunks::length];
    double addOut[chunks::length];
    for (int i = 0; i < n; ++i)
    {
        addIn[i] = (1.0 - keep) * (double) s.meanSquare[i];
        addOut[i] = addIn[i] * (double) (s.gain[i] * s.gain[i]);
    }

    Averages a = averages;
    double in[chunks::length];
    double out[chunks::length];
    for (int i = 0; i < n; ++i)
    {
        if (s.counted[i])
        {
            a.in = keep * a.in + addIn[i];
            a.out = keep * a.out + addOut[i];
        }
        in[i] = a.in;
        out[i] = a.out;
    }
    averages = a;

    for (int i = 0; i < n; ++i)
        s.autoRatio[i] = std::clamp ((float) ((in[i] + 1.0e-12) / (out[i] + 1.0e-12)), 1.0f, 10.0f);
    autoGainRatio = s.autoRatio[n - 1];
}

// Follows the reference and the note timer; returns whether the sample counts as a note and sets
// the attenuation target. Once normal notes have played for settledSeconds, the note timer decides
// nothing any more: the reference moves at its slowest, every level counts against it and the
// meter shows it, so a settled reference leaves the timer where it is.
template <bool settled>
bool LowLock::track (Reference& r, float levelDb, float share, float& target) const noexcept
{
    const bool counted = (! settled && r.noteTime < countingSeconds) || levelDb > r.level - countedRangeDb;

    if (! settled && r.noteTime < followSeconds)
    {
        r.level = levelDb;
        r.noteTime += secondsPerSample;
    }
    else if (levelDb > r.level - noteRangeDb)
    {
        if (! settled)
            r.noteTime += secondsPerSample;
        r.level += (settled ? longReferenceWeight : referenceWeight (r.noteTime)) * (levelDb - r.level);
    }
    else if (levelDb > r.level - sinkRangeDb)
    {
        r.level -= sinkDbPerSecond * secondsPerSample;
    }

    if (counted && (settled || r.noteTime > countingSeconds))
        target = std::max (-maxCutDb, std::min (0.0f, share * (float) (r.level - levelDb)));

    return counted;
}

// 1 - exp (-1 / (tau x rate)): the longer normal notes have played, the slower the reference
// moves (tau from countingSeconds to settledSeconds). The series is exact to double precision for
// these steps.
double LowLock::referenceWeight (double noteTime) const noexcept
{
    if (noteTime < countingSeconds)
        return shortReferenceWeight;
    if (noteTime >= settledSeconds)
        return longReferenceWeight;
    const double x = secondsPerSample / noteTime;
    return x * (1.0 - 0.5 * x + x * x / 6.0);
}

template <typename LowGain>
void LowLock::meterAndMix (float* left, float* right, Stretch& s, LowGain lowGains) noexcept
{
    meter (s, lowGains);
    mix (left, right, s, lowGains);
}

// The mixed bands replace the signal, or fade in or out over it. The last pass over the stretch:
// while they fade, they are mixed in the place of the crossover's low bands.
template <typename LowGain>
void LowLock::mix (float* left, float* right, Stretch& s, LowGain lowGains) const noexcept
{
    if (! s.splitFades)
    {
        if (splitting.second())
            mixBands (left, right, s, lowGains);
        return;
    }
    float* const mixed[2] { s.bands[0], s.bands[1] };
    mixBands (mixed[0], mixed[1], s, lowGains);
    qm::Crossfade::mix (left, mixed[0], s.splitShare, s.length);
    qm::Crossfade::mix (right, mixed[1], s.splitShare, s.length);
}

template <typename LowGain>
void LowLock::mixBands (float* left, float* right, const Stretch& s, LowGain lowGains) noexcept
{
    for (int i = 0; i < s.length; ++i)
    {
        const float scale = lowGains[i] * std::sqrt (s.autoRatio[i]) * s.gain[i];
        left[i] = scale * s.bands[0][i] + s.bands[2][i];
        right[i] = scale * s.bands[1][i] + s.bands[3][i];
    }
}

// The meter's window peaks and the block's deepest cut, a window's share of the stretch at a time.
template <typename LowGain>
void LowLock::meter (const Stretch& s, LowGain lowGains) noexcept
{
    const int n = s.length;
    // Locals: the stores below could otherwise alias the members. The choice of `mixed` takes no
    // branch (|, not ||), so that the compiler makes a copy of the loop below for each pair of
    // choices, and each copy vectorises.
    const bool showGain = lockActive, mixed = s.splitFades | splitting.second();
    float cut[chunks::length];
    float outPower[chunks::length];
    for (int i = 0; i < n; ++i)
    {
        cut[i] = -s.gainDb[i];
        // The power gain from the detected level to the output's low band.
        float outputScale = showGain ? s.gain[i] * s.gain[i] : 1.0f;
        if (mixed)
            outputScale *= lowGains[i] * lowGains[i] * s.autoRatio[i];
        outPower[i] = (s.meanSquare[i] + 1.0e-12f) * outputScale;
    }
    // While the mixed bands fade, the low band's level moves from the signal's to theirs.
    if (s.splitFades)
    {
        for (int i = 0; i < n; ++i)
        {
            const float detected = s.meanSquare[i] + 1.0e-12f;
            const float level = 1.0f + s.splitShare[i] * (std::sqrt (outPower[i] / detected) - 1.0f);
            outPower[i] = detected * level * level;
        }
    }
    cutMax = levels::largest (cut, n, cutMax);

    for (int from = 0; from < n;)
    {
        const int count = std::min (n - from, windowLength - window.counter);
        window.inPeak = levels::largest (s.levelDb + from, count, window.inPeak);
        window.outPeakPower = levels::largest (outPower + from, count, window.outPeakPower);
        if (showGain)
            takeDeepestCut (cut + from, count);

        from += count;
        window.counter += count;
        if (window.counter >= windowLength)
        {
            writeHistory (window, s.referenceDb[from - 1]);
            window = {};
        }
    }
}

// The window's gain furthest from 0 dB. The gain never rises above 0 dB, so that is the deepest cut,
// and gains as deep as each other are the same value.
void LowLock::takeDeepestCut (const float* cut, int n) noexcept
{
    const float deepest = levels::largest (cut, n, -window.gainExt);
    if (deepest > -window.gainExt)
        window.gainExt = -deepest;
}

void LowLock::writeHistory (const Window& w, float referenceDb) noexcept
{
    const float outDb = w.outPeakPower > 1.0e-12f ? levels::powerToDb (w.outPeakPower) : LowLockHistory::floorDb;
    history.push (w.inPeak, outDb, w.gainExt, referenceDb);
}
