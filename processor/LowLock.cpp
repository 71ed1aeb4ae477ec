#include "processor/LowLock.h"

#include "dsp/FiniteState.h"
#include "dsp/FreeEq.h"
#include "dsp/SectionLanes.h"
#include "processor/Chunks.h"

#include <cstdint>
#include <cstring>

namespace
{
constexpr double crossoverHz = 150.0;
constexpr double linkwitzRileyQ = 0.7071;

float coefficient (double seconds, double sampleRate)
{
    return (float) std::exp (-1.0 / (seconds * sampleRate));
}
} // namespace

void LowLock::Crossover::prepare (double sampleRate)
{
    qm::Biquad lowPass;
    qm::Biquad highPass;
    qm::FreeEq::lowPassSection (lowPass, sampleRate, crossoverHz, linkwitzRileyQ);
    qm::FreeEq::highPassSection (highPass, sampleRate, crossoverHz, linkwitzRileyQ);
    for (auto& s : sections)
    {
        for (int c = 0; c < 2; ++c)
        {
            s.setCoefficients (lowLane + c, lowPass);
            s.setCoefficients (highLane + c, highPass);
        }
    }
    reset();
}

void LowLock::Crossover::reset()
{
    for (auto& s : sections)
        s.clear();
}

void LowLock::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    crossover.prepare (sampleRate);

    detectorCoeff = coefficient (0.025, sampleRate);
    attackCoeff = coefficient (0.015, sampleRate);
    releaseCoeff = coefficient (0.1, sampleRate);
    autoCoeff = std::exp (-1.0 / (4.0 * sampleRate));
    secondsPerSample = 1.0 / sampleRate;
    shortReferenceWeight = -std::expm1 (-secondsPerSample / 0.3);
    longReferenceWeight = -std::expm1 (-secondsPerSample / 15.0);
    windowLength = std::max (1, (int) (0.02 * sampleRate));

    reset();
}

void LowLock::reset()
{
    crossover.reset();
    ms = 0.0f;
    reference = {};
    gain = 0.0f;
    averages = {};
    autoGainRatio = 1.0f;
    cutMax = 0.0f;
    window = {};
}

bool LowLock::finite() const noexcept
{
    const auto& c = crossover.sections;
    return qm::finite::all (c[0].s1, c[0].s2, c[1].s1, c[1].s2, ms, reference.level, reference.noteTime, gain,
                            averages.in, averages.out, autoGainRatio, cutMax, window.inPeak, window.outPeakPower,
                            window.gainExt);
}

void LowLock::begin (const LowLockControls& controls, int channels)
{
    numChannels = std::clamp (channels, 0, 2);
    detectorWeight = (1.0f - detectorCoeff) / (float) std::max (numChannels, 1);

    amount = controls.bypassed ? 0.0f : 0.008f * controls.lockPercent;
    lockActive = amount > 0.0f;
    autoOn = lockActive && controls.autoGain;
    if (! autoOn)
    {
        autoGainRatio = 1.0f;
        averages = {};
    }

    const float lowGainDb = controls.bypassed ? 0.0f : controls.lowGainDb;
    if (lowGainDb != appliedLowGainDb)
    {
        appliedLowGainDb = lowGainDb;
        lowGain = lowGainDb <= -100.0f ? 0.0f : std::pow (10.0f, lowGainDb / 20.0f);
        lowPower = lowGain * lowGain;
    }
    split = lockActive || std::abs (lowGain - 1.0f) > 0.0001f;

    cutMax = 0.0f;
}

// Per-sample values of one stretch, handed from pass to pass.
struct LowLock::Stretch
{
    int length;
    float bands[chunks::length][4];    // low 0, low 1, high 0, high 1: the crossover's outputs
    float ms[chunks::length];         // detector mean square
    float levelDb[chunks::length];
    float gainDb[chunks::length];
    float gain[chunks::length];
    float autoRatio[chunks::length];  // automatic gain, as a power ratio
    float referenceDb[chunks::length]; // as the meter shows it
    bool counted[chunks::length];
};

void LowLock::process (SubFilter& subFilter, float* const* channels, int numSamples) noexcept
{
    chunks::forEach (numSamples, [&] (int from, int length)
    {
        float* stretch[2] { channels[0] + from, channels[numChannels > 1 ? 1 : 0] + from };
        Stretch s;
        s.length = length;
        detect (subFilter, stretch, s);
        follow (s);
        if (autoOn)
            average (s);
        else
            std::fill (s.autoRatio, s.autoRatio + length, autoGainRatio);
        meter (s);
        if (split)
            mix (stretch, s);
    });
}

namespace
{
// Lanes 0 and 1: the sub filter's first section (channel 0, channel 1); 2 and 3: its second
// section; 4 to 7: the crossover's first section (low 0, low 1, high 0, high 1).
using Wide = wide::Floats;
using WideMask = wide::Mask;
// The crossover's second section (low 0, low 1, high 0, high 1).
using Quad = float __attribute__ ((vector_size (16)));
using QuadMask = std::int32_t __attribute__ ((vector_size (16)));

// The crossover's bands of eight samples, from the frames the detector stores (low 0, low 1,
// high 0, high 1 per sample): a vector per band, its lanes holding the samples in the order
// 0, 2, 4, 6, 1, 3, 5, 7, which two rounds of shuffles within each half give.
struct BandVectors
{
    Wide low[2];
    Wide high[2];
};

BandVectors bandsOf (const float (*frames)[4]) noexcept
{
    const Wide frames01 = wide::load (frames[0]), frames23 = wide::load (frames[2]);
    const Wide frames45 = wide::load (frames[4]), frames67 = wide::load (frames[6]);
    // Samples 0, 2 | 1, 3 and 4, 6 | 5, 7, their values interleaved.
    const Wide lows0 = __builtin_shufflevector (frames01, frames23, 0, 8, 1, 9, 4, 12, 5, 13);
    const Wide highs0 = __builtin_shufflevector (frames01, frames23, 2, 10, 3, 11, 6, 14, 7, 15);
    const Wide lows1 = __builtin_shufflevector (frames45, frames67, 0, 8, 1, 9, 4, 12, 5, 13);
    const Wide highs1 = __builtin_shufflevector (frames45, frames67, 2, 10, 3, 11, 6, 14, 7, 15);
    return { { __builtin_shufflevector (lows0, lows1, 0, 1, 8, 9, 4, 5, 12, 13),
               __builtin_shufflevector (lows0, lows1, 2, 3, 10, 11, 6, 7, 14, 15) },
             { __builtin_shufflevector (highs0, highs1, 0, 1, 8, 9, 4, 5, 12, 13),
               __builtin_shufflevector (highs0, highs1, 2, 3, 10, 11, 6, 7, 14, 15) } };
}

Wide fromSampleOrder (Wide v) noexcept { return __builtin_shufflevector (v, v, 0, 2, 4, 6, 1, 3, 5, 7); }
Wide toSampleOrder (Wide v) noexcept { return __builtin_shufflevector (v, v, 0, 4, 1, 5, 2, 6, 3, 7); }

// Lane by lane, the sections of a lane-parallel filter from its first lane on.
template <typename Lanes, int N>
void take (qm::SectionLanes<Lanes>& to, const qm::BiquadLanes<N>& from, int firstLane) noexcept
{
    for (int l = 0; l < N; ++l)
        to.setLane (firstLane + l, from.lane (l));
}

template <typename Lanes, int N>
void giveStates (const qm::SectionLanes<Lanes>& from, qm::BiquadLanes<N>& to, int firstLane) noexcept
{
    for (int l = 0; l < N; ++l)
    {
        to.s1[l] = from.s1[firstLane + l];
        to.s2[l] = from.s2[firstLane + l];
    }
}
} // namespace

// Sub filter, then crossover and level detector; the logarithms run eight at a time once the
// stretch is through. The sub-filtered signal is the output unless the bands are mixed afterwards.
// The four filter sections run as one pipeline, each a sample behind the one before, so that their
// recurrences overlap: at step t the sub filter works on samples t and t - 1, the crossover on
// t - 2 and t - 3. In the first and last steps the sections without a sample keep their states.
// In mono the channel 1 lanes run on silence and nothing is written back from them.
void LowLock::detect (SubFilter& subFilter, float* const* channels, Stretch& s) noexcept
{
    const bool stereo = numChannels > 1;
    const bool subFilteredOut = ! split; // mixed bands replace it otherwise
    float* const left = channels[0];
    float* const right = channels[1];
    const int n = s.length;
    float silence[chunks::length]; // what the channel 1 lanes take in mono
    if (! stereo)
        std::fill_n (silence, n, 0.0f);
    const float* const second = stereo ? right : silence;

    qm::SectionLanes<Wide> front;
    take (front, subFilter.section (0), 0);
    take (front, subFilter.section (1), 2);
    take (front, crossover.sections[0], 4);
    qm::SectionLanes<Quad> back;
    take (back, crossover.sections[1], 0);

    const WideMask frontLag { 0, 0, 1, 1, 2, 2, 2, 2 };
    constexpr int backLag = 3;
    Wide frontOut {};
    Quad backOut {};
    float meanSquare = ms;
    const float weight = detectorWeight, keep = detectorCoeff;

    const auto step = [&] (int t, bool guarded)
    {
        const bool inside = t < n;
        const Quad frame { inside ? left[t] : 0.0f, inside ? second[t] : 0.0f };
        const Wide fresh = __builtin_shufflevector (frame, frame, 0, 1, -1, -1, -1, -1, -1, -1);
        const Wide passedOn = __builtin_shufflevector (frontOut, frontOut, 0, 1, 0, 1, 2, 3, 2, 3);
        const Wide frontIn = __builtin_shufflevector (fresh, passedOn, 0, 1, 10, 11, 12, 13, 14, 15);
        const Quad backIn = __builtin_shufflevector (frontOut, frontOut, 4, 5, 6, 7);
        if (guarded)
        {
            const Wide front1 = front.s1, front2 = front.s2;
            const Quad back1 = back.s1, back2 = back.s2;
            frontOut = front.process (frontIn);
            backOut = back.process (backIn);
            const WideMask frontSample = t - frontLag;
            front.keepOutside ((WideMask) (frontSample >= 0 && frontSample < n), front1, front2);
            const int backSample = t - backLag;
            const QuadMask backValid = QuadMask {} - (backSample >= 0 && backSample < n ? 1 : 0);
            back.keepOutside (backValid, back1, back2);
        }
        else
        {
            frontOut = front.process (frontIn);
            backOut = back.process (backIn);
        }

        const int subbed = t - 1;
        if (subFilteredOut && subbed >= 0 && subbed < n)
        {
            left[subbed] = frontOut[2];
            if (stereo)
                right[subbed] = frontOut[3];
        }
        const int i = t - backLag;
        if (i >= 0)
        {
            std::memcpy (s.bands[i], &backOut, sizeof backOut);
            const Quad power = backOut * backOut;
            meanSquare = weight * (power[0] + power[1]) + keep * meanSquare;
            s.ms[i] = meanSquare;
        }
    };

    const int steps = n + backLag;
    for (int t = 0; t < backLag; ++t)
        step (t, true);
    for (int t = backLag; t < n; ++t)
        step (t, false);
    for (int t = std::max (backLag, n); t < steps; ++t)
        step (t, true);

    giveStates (front, subFilter.section (0), 0);
    giveStates (front, subFilter.section (1), 2);
    giveStates (front, crossover.sections[0], 4);
    giveStates (back, crossover.sections[1], 0);
    ms = meanSquare;
    levels::convert (s.ms, s.levelDb, s.length, [] (auto power) { return levels::powerToDb (power + 1.0e-12f); });
}

// Reference, note timer and gain: the serial part, sample by sample.
void LowLock::follow (Stretch& s) noexcept
{
    if (reference.noteTime >= settledSeconds)
        followStretch<true> (s);
    else
        followStretch<false> (s);
    levels::convert (s.gainDb, s.gain, s.length, [] (auto db) { return levels::dbToGain (db); });
}

template <bool settled>
void LowLock::followStretch (Stretch& s) noexcept
{
    Reference r = reference;
    float g = gain;
    for (int i = 0; i < s.length; ++i)
    {
        const float levelDb = s.levelDb[i];
        float target = 0.0f;
        s.counted[i] = levelDb > -60.0f && track<settled> (r, levelDb, target);
        g = target + (g > target ? attackCoeff : releaseCoeff) * (g - target);
        s.gainDb[i] = g;
        s.referenceDb[i] = settled || r.noteTime > 0.3 ? (float) r.level : LowLockHistory::noReferenceDb;
    }
    reference = r;
    gain = g;
}

// Eight samples at a time: the scales go into the order of the bands' lanes, and the mixed
// samples back out of it.
void LowLock::mix (float* const* channels, const Stretch& s) const noexcept
{
    const int n = s.length;
    const float fixedGain = lowGain; // a local: the stores below could otherwise alias it
    float scales[chunks::length];
    for (int i = 0; i < n; ++i)
        scales[i] = fixedGain * std::sqrt (s.autoRatio[i]) * s.gain[i];

    float* const left = channels[0];
    float* const right = channels[1];
    const bool stereo = numChannels > 1;
    int i = 0;
    for (; i + 8 <= n; i += 8)
    {
        const BandVectors bands = bandsOf (s.bands + i);
        const Wide scale = fromSampleOrder (wide::load (scales + i));
        wide::store (left + i, toSampleOrder (scale * bands.low[0] + bands.high[0]));
        if (stereo)
            wide::store (right + i, toSampleOrder (scale * bands.low[1] + bands.high[1]));
    }
    for (; i < n; ++i)
    {
        left[i] = scales[i] * s.bands[i][0] + s.bands[i][2];
        if (stereo)
            right[i] = scales[i] * s.bands[i][1] + s.bands[i][3];
    }
}

// The long averages of the low band before and after the gain, over counted samples only. What
// each sample adds to them does not depend on the averages, so it is worked out in a vector pass
// first; so is the automatic gain, which depends on the averages alone.
void LowLock::average (Stretch& s) noexcept
{
    const int n = s.length;
    const double keep = autoCoeff; // a local: the stores below could otherwise alias it
    double addIn[chunks::length];
    double addOut[chunks::length];
    for (int i = 0; i < n; ++i)
    {
        addIn[i] = (1.0 - keep) * (double) s.ms[i];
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

// The meter's window peaks and the block's deepest cut, a window's share of the stretch at a time.
void LowLock::meter (const Stretch& s) noexcept
{
    const int n = s.length;
    // Locals: the stores below could otherwise alias the members.
    const bool showGain = lockActive, mixed = split;
    const float mixedPower = lowPower;
    float cut[chunks::length];
    float outPower[chunks::length];
    for (int i = 0; i < n; ++i)
    {
        cut[i] = -s.gainDb[i];
        // The power gain from the detected level to the output's low band.
        float outputScale = showGain ? s.gain[i] * s.gain[i] : 1.0f;
        if (mixed)
            outputScale *= mixedPower * s.autoRatio[i];
        outPower[i] = (s.ms[i] + 1.0e-12f) * outputScale;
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
    const int p = history.pos->load();
    history.in[p] = w.inPeak;
    history.out[p] = w.outPeakPower > 1.0e-12f ? levels::powerToDb (w.outPeakPower) : LowLockHistory::floorDb;
    history.gain[p] = w.gainExt;
    history.ref[p] = referenceDb;
    history.pos->store ((p + 1) % LowLockHistory::size);
}
