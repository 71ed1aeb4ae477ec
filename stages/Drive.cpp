#include "stages/Drive.h"

#include "dsp/FiniteState.h"
#include "dsp/FreeEq.h"
#include "dsp/OnePole.h"
#include "dsp/vector/Exponential.h"
#include "dsp/vector/Chunks.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr float fullBandLowHz = 31.0f;
constexpr float fullBandHighHz = 19900.0f;
constexpr double powerSeconds = 0.3; // of the power averages behind the level compensation
// While the band's limits move, its power can rise faster than its average follows, and the
// compensation would drive the widening band much harder than the full band for a moment; the
// band's power then follows its rises within a few milliseconds, until the band has settled.
constexpr double risingPowerSeconds = 0.002;
constexpr double settlingSeconds = 0.02;

// The fixed network around the clipper: a low shelf lifting the lows, a high shelf taking a little
// off the top, the bias integrator's leak, a low-pass feeding the added harmonics, and a DC blocker.
constexpr double lowShelfHz = 68.18, lowShelfDb = 4.7516, lowShelfQ = 0.4635;
constexpr double highShelfHz = 9660.7, highShelfDb = -0.6485;
constexpr double harmonicsLowPassHz = 4000.0, harmonicsLowPassQ = 0.70710678;
constexpr double biasLeakHz = 113.66;
constexpr double dcBlockerHz = 28.77;

// How hard the network is driven: its input gain in dB is inputDbPerPercent x drive - inputTrimDb,
// and the blend reaches the whole of the driven band at 1 / wetPerPercent percent of drive.
constexpr double inputDbPerPercent = 0.11, inputTrimDb = 2.2315;
constexpr float wetPerPercent = 0.1f;

// The clipper is linear between the two knees; beyond each it bends along a parabola (x - knee)^2
// / bend below x, which flattens out where the input reaches its limit. The two sides differ, so
// the curve adds even harmonics as well as odd ones.
constexpr double upperKnee = 1.1316, upperLimit = 1.8594, upperBend = 1.4556;
constexpr double lowerKnee = 1.1679, lowerLimit = 1.7417, lowerBend = 1.1476;

// The bias shift: the running integral of the clipped signal, offset and scaled, sets a logistic
// gain between 1 - biasDepth and 1. The exponent is held within +-exponentLimit, where the gain has
// long settled and the exponential stays finite.
constexpr double biasOffset = 0.00030249, biasWidth = 0.000038964, biasDepth = 0.2035;
constexpr double exponentLimit = 50.0;

// The low-passed signal adds its own second, third and fourth powers to the network's output.
constexpr double secondHarmonic = 0.0878, thirdHarmonic = 0.0183, fourthHarmonic = 0.0016;

template <typename Section>
void takeCoefficients (Section& section, const qm::FreeEq::Coefficients& designed) noexcept
{
    section = { designed.b0, designed.b1, designed.b2, designed.a1, designed.a2 };
}

template <typename Section>
void takeCoefficients (Section& section, const qm::Biquad& designed) noexcept
{
    section = { designed.b0, designed.b1, designed.b2, designed.a1, designed.a2 };
}

// Branch-free so that both lanes go through the same instructions.
template <typename Lanes>
Lanes clip (Lanes v) noexcept
{
    const Lanes up = vec::blend (v < upperLimit, v, vec::broadcast<Lanes> (upperLimit));
    const Lanes upper = up - (up - upperKnee) * (up - upperKnee) * (1.0 / upperBend);
    const Lanes down = vec::blend (-v < lowerLimit, -v, vec::broadcast<Lanes> (lowerLimit));
    const Lanes lower = -(down - (down - lowerKnee) * (down - lowerKnee) * (1.0 / lowerBend));
    return vec::blend (v > upperKnee, upper, vec::blend (v < -lowerKnee, lower, v));
}

// The level compensation of a band against the full band from their powers, lane by lane: the
// square root of their ratio, kept within 1 and 16.
template <typename Lanes>
Lanes compensation (Lanes full, Lanes band) noexcept
{
    const Lanes ratio = (full + 1.0e-12f) / (band + 1.0e-12f);
    Lanes comp {};
    for (std::size_t l = 0; l < sizeof (Lanes) / sizeof (float); ++l)
        comp[l] = std::sqrt (ratio[l]);
    return vec::blend (comp < 1.0f, vec::broadcast<Lanes> (1.0f), vec::blend (16.0f < comp, vec::broadcast<Lanes> (16.0f), comp));
}

// The network's output scaled back to the band's level and blended in, lane by lane; the input
// gain and the wet share are one for the stretch or one per sample.
template <typename Doubles, typename Floats, typename Gain, typename Share>
Floats blended (Doubles network, Floats comp, Floats in, Floats band, Gain pre, Share wet) noexcept
{
    const Doubles scaled = network / (pre * vec::convert<Doubles> (comp));
    return in + wet * (vec::convert<Floats> (scaled) - band);
}

// Bias shift: a strongly negative running integral of the clipped signal pulls the gain down.
// Turns the integrals of a few vectors of samples into their gains, in place.
template <typename Lanes, std::size_t count>
void biasGains (Lanes (&integrals)[count]) noexcept
{
    Lanes e[count];
    for (std::size_t k = 0; k < count; ++k)
    {
        e[k] = (integrals[k] + biasOffset) * (1.0 / biasWidth);
        e[k] = vec::blend (e[k] < -exponentLimit, vec::broadcast<Lanes> (-exponentLimit), e[k]);
        e[k] = vec::blend (e[k] > exponentLimit, vec::broadcast<Lanes> (exponentLimit), e[k]);
    }
    vec::exponentials (e);
    for (std::size_t k = 0; k < count; ++k)
        integrals[k] = 1.0 - biasDepth / (e[k] + 1.0);
}

// A way of processing that is in use, or on its way in or out.
bool runs (const qm::Crossfade& use) noexcept
{
    return use.active() || use.second();
}
} // namespace

void Drive::prepare (double newSampleRate, qm::glides::Moves newMoves)
{
    sampleRate = newSampleRate;
    moves = newMoves;
    inverseSampleRate = 1.0 / sampleRate;
    powerCoefficient = (float) qm::onePole (powerSeconds, sampleRate);
    powerRest = 1.0f - powerCoefficient;
    risingPowerCoefficient = (float) qm::onePole (risingPowerSeconds, sampleRate);
    risingPowerRest = 1.0f - risingPowerCoefficient;
    settlingSamples = (int) std::lround (settlingSeconds * sampleRate);
    designNetwork();

    using namespace qm::glides;
    wet.setLength (steps (gainSeconds, sampleRate));
    inputGain.setLength (steps (gainSeconds, sampleRate));
    lowLimit.setLength (steps (frequencySeconds, sampleRate / designChunk));
    highLimit.setLength (steps (frequencySeconds, sampleRate / designChunk));
    for (auto* use : { &highPassUse, &lowPassUse, &compensationUse })
        use->setLength (steps (switchSeconds, sampleRate));
    reset();
}

void Drive::reset()
{
    states = {};
    cachedDrivePercent = cachedLowHz = cachedHighHz = -1.0f;
    started = false;
    samplesToDesign = settlingLeft = 0;
    designClock.restart();
}

bool Drive::finite() const noexcept
{
    const auto& s = states;
    return qm::finite::all (s.bandHighPass, s.bandLowPass, s.fullPower, s.bandPower, s.lowShelf, s.highShelf,
                            s.integrator, s.lowPass, s.dcInput, s.dcOutput);
}

// The bypass fades the driven band out at the drive it has, like a crossfade to the dry signal. A
// drive on its way out, bypassed or turned down to nothing, keeps its band as it is: the limits
// wait, where moving them on the way would let the tone into the band while it is still driven.
// Nothing is heard of the band or the network before the first block, nor while nothing is blended
// in, so the settings then take their values at once.
void Drive::begin (const Controls& controls)
{
    const bool atOnce = ! started || moves == qm::glides::Moves::step;
    const bool settle = atOnce || ! active();
    started = true;

    const float wetTarget = controls.bypassed ? 0.0f : std::clamp (controls.drivePercent * wetPerPercent, 0.0f, 1.0f);
    atOnce ? wet.jumpTo (wetTarget) : wet.glideTo (wetTarget);

    if (controls.drivePercent != cachedDrivePercent)
    {
        cachedDrivePercent = controls.drivePercent;
        pre = std::pow (10.0, (inputDbPerPercent * (double) controls.drivePercent - inputTrimDb) / 20.0);
    }
    settle ? inputGain.jumpTo ((float) pre) : inputGain.glideTo ((float) pre);
    if (! settle && wetTarget == 0.0f)
        return;

    settle ? lowLimit.jumpTo (controls.lowHz) : lowLimit.glideTo (controls.lowHz);
    settle ? highLimit.jumpTo (controls.highHz) : highLimit.glideTo (controls.highHz);
    if (settle)
    {
        designBand (controls.lowHz, controls.highHz);
        bandHighPass = designedHighPass;
        bandLowPass = designedLowPass;
        samplesToDesign = 0;
    }

    // Power averages that come into use start afresh: what they held is from another time.
    const bool highPass = controls.lowHz > fullBandLowHz, lowPass = controls.highHz < fullBandHighHz;
    if ((highPass || lowPass) && ! runs (compensationUse))
        states.fullPower = states.bandPower = FloatPair {};
    settle ? highPassUse.jumpTo (highPass) : highPassUse.fadeTo (highPass);
    settle ? lowPassUse.jumpTo (lowPass) : lowPassUse.fadeTo (lowPass);
    settle ? compensationUse.jumpTo (highPass || lowPass) : compensationUse.fadeTo (highPass || lowPass);
}

// True if a limit was designed anew.
bool Drive::designBand (float lowHz, float highHz)
{
    const bool lowChanged = lowHz != cachedLowHz, highChanged = highHz != cachedHighHz;
    if (lowChanged)
    {
        cachedLowHz = lowHz;
        qm::Biquad designed;
        qm::FreeEq::highPassSection (designed, sampleRate, lowHz, qm::FreeEq::butterworthQ);
        takeCoefficients (designedHighPass, designed);
    }
    if (highChanged)
    {
        cachedHighHz = highHz;
        qm::Biquad designed;
        qm::FreeEq::lowPassSection (designed, sampleRate, std::min ((double) highHz, qm::FreeEq::highestDesignHz (sampleRate)),
                                    qm::FreeEq::butterworthQ);
        takeCoefficients (designedLowPass, designed);
    }
    return lowChanged || highChanged;
}

// One chunk on along the limits' glides.
void Drive::stepLimits()
{
    settlingLeft = settlingSamples;
    if (! designBand (lowLimit.next(), highLimit.next()))
        return;
    highPassStep = qm::designSteps (bandHighPass, designedHighPass, qm::glides::designChunk);
    lowPassStep = qm::designSteps (bandLowPass, designedLowPass, qm::glides::designChunk);
    samplesToDesign = qm::glides::designChunk;
}

// The chunk's last sample lands on the new design to the bit.
void Drive::countDesignSteps (int count) noexcept
{
    if (samplesToDesign > 0 && (samplesToDesign -= count) == 0)
    {
        bandHighPass = designedHighPass;
        bandLowPass = designedLowPass;
    }
}

void Drive::designNetwork()
{
    using namespace qm::FreeEq;
    const double highest = highestDesignHz (sampleRate);
    takeCoefficients (lowShelf, lowShelfDesign (sampleRate, std::min (lowShelfHz, highest), lowShelfDb, lowShelfQ));
    takeCoefficients (highShelf, highShelfDesign (sampleRate, std::min (highShelfHz, highest), highShelfDb, butterworthQ));
    takeCoefficients (lowPass4k, lowPassDesign (sampleRate, std::min (harmonicsLowPassHz, highest), harmonicsLowPassQ));

    integratorKeep = 1.0 - 2.0 * pi * biasLeakHz / sampleRate;
    const double k = std::tan (pi * dcBlockerHz / sampleRate);
    dcInputScale = 1.0 / (1.0 + k);
    dcFeedback = (k - 1.0) / (k + 1.0);
}

struct Drive::Stretch
{
    int count = 0;
    FloatPair in[chunks::length];
    FloatPair band[chunks::length];
    FloatPair fullPower[chunks::length];
    FloatPair bandPower[chunks::length];
    FloatPair comp[chunks::length];
    Pair network[chunks::length]; // the signal as it goes through the network
    FloatPair out[chunks::length];
    Pair pre[chunks::length];     // the input gain and the wet share, per sample while they glide
    FloatPair wet[chunks::length];
};

// The recurrences run in serial passes that do little else; what depends only on their results
// (the level compensation, the bias gain with its exponential, the blend) runs in passes whose
// samples are independent, so that the processor overlaps them. Those passes pay for 256-bit vectors.
void Drive::process (float* left, float* right, int numSamples) noexcept
{
    if (! active())
        return;

    designClock.walk (numSamples, [this] { return bandMoving(); }, [this] { stepLimits(); }, [&] (int from, int count)
    {
        chunks::forEach (count, [&] (int offset, int length)
        {
            vec::wide ([&] { processStretch (left + from + offset, right + from + offset, length); });
            countDesignSteps (length);
        });
    });
}

void Drive::processStretch (float* left, float* right, int count) noexcept
{
    Stretch s;
    s.count = count;
    vec::joinPairs (left, right, s.in, count);

    samplesToDesign > 0 ? limitBand<true> (s) : limitBand<false> (s);
    compensateLevel (s);
    const bool gainsGlide = gainsMoving();
    if (gainsGlide)
    {
        glideGains (s);
        driveNetwork (s, [&s] (int i) { return s.pre[i]; });
    }
    else
    {
        driveNetwork (s, [gain = pre] (int) { return gain; });
    }
    blend (s, left, right, gainsGlide);
}

// A filter on its way into or out of the band runs, and its share of the band glides. While
// `redesigning`, the filters' coefficients take a step towards the next design at every sample.
template <bool redesigning>
void Drive::limitBand (Stretch& s) noexcept
{
    FloatPair highPass[2] { states.bandHighPass[0], states.bandHighPass[1] };
    FloatPair lowPass[2] { states.bandLowPass[0], states.bandLowPass[1] };
    FloatPair fullPower = states.fullPower, bandPower = states.bandPower;
    const bool useHighPass = runs (highPassUse), useLowPass = runs (lowPassUse), limited = runs (compensationUse);
    const bool highPassFades = highPassUse.active(), lowPassFades = lowPassUse.active();
    float highPassShares[chunks::length], lowPassShares[chunks::length];
    if (highPassFades)
        highPassUse.shares (highPassShares, s.count);
    if (lowPassFades)
        lowPassUse.shares (lowPassShares, s.count);
    BandSection highPassSection = bandHighPass, lowPassSection = bandLowPass;
    const float keep = powerCoefficient, rest = powerRest;
    const bool rises = settlingLeft > 0;
    const float riseKeep = risingPowerCoefficient, riseRest = risingPowerRest;
    settlingLeft = std::max (0, settlingLeft - s.count);

    for (int i = 0; i < s.count; ++i)
    {
        if constexpr (redesigning)
        {
            qm::stepDesign (highPassSection, highPassStep);
            qm::stepDesign (lowPassSection, lowPassStep);
        }
        const FloatPair x = s.in[i];
        FloatPair xb = x;
        if (useHighPass)
        {
            const FloatPair y = highPassSection.process (xb, highPass[0], highPass[1]);
            xb = highPassFades ? qm::Crossfade::mixed (xb, y, highPassShares[i]) : y;
        }
        if (useLowPass)
        {
            const FloatPair y = lowPassSection.process (xb, lowPass[0], lowPass[1]);
            xb = lowPassFades ? qm::Crossfade::mixed (xb, y, lowPassShares[i]) : y;
        }
        s.band[i] = xb;

        if (limited)
        {
            fullPower = keep * fullPower + rest * x * x;
            const FloatPair settled = keep * bandPower + rest * xb * xb;
            bandPower = rises ? vec::blend (xb * xb > bandPower, riseKeep * bandPower + riseRest * xb * xb, settled) : settled;
            s.fullPower[i] = fullPower;
            s.bandPower[i] = bandPower;
        }
    }

    states.bandHighPass[0] = highPass[0];
    states.bandHighPass[1] = highPass[1];
    states.bandLowPass[0] = lowPass[0];
    states.bandLowPass[1] = lowPass[1];
    states.fullPower = fullPower;
    states.bandPower = bandPower;
    if constexpr (redesigning)
    {
        bandHighPass = highPassSection;
        bandLowPass = lowPassSection;
    }
}

// Keeps the level that enters the network close to what the full band would bring, so a narrow
// band is driven about as hard as the whole signal. On the way between a limited band and the full
// band, the compensation crossfades with the band's filters.
void Drive::compensateLevel (Stretch& s) noexcept
{
    const FloatPair none { 1.0f, 1.0f };
    if (runs (compensationUse))
        vec::mapPairs<4> (s.count, [] (auto full, auto band) { return compensation (full, band); }, s.comp,
                          s.fullPower, s.bandPower);
    else
        std::fill (s.comp, s.comp + s.count, none);

    if (compensationUse.active())
    {
        float shares[chunks::length];
        compensationUse.shares (shares, s.count);
        for (int i = 0; i < s.count; ++i)
            s.comp[i] = qm::Crossfade::mixed (none, s.comp[i], shares[i]);
    }

    for (int i = 0; i < s.count; ++i)
        s.network[i] = vec::convert<Pair> (s.comp[i] * s.band[i]);
}

void Drive::glideGains (Stretch& s) noexcept
{
    for (int i = 0; i < s.count; ++i)
    {
        const float share = wet.next(), gain = inputGain.next();
        s.wet[i] = FloatPair { share, share };
        // The last step lands on the gain as it rests, to the bit.
        s.pre[i] = vec::broadcast<Pair> (inputGain.moving() ? (double) gain : pre);
    }
}

// The shelves, the input gain, the clipper and the bias integrator, sample by sample. They take
// their states from the stage and give them back at the end.
struct Drive::Shelving
{
    Section<Pair, double> lowSection, highSection;
    Pair low[2], high[2], integrator;
    double step, keep;

    explicit Shelving (const Drive& d) noexcept
        : lowSection (d.lowShelf), highSection (d.highShelf), low { d.states.lowShelf[0], d.states.lowShelf[1] },
          high { d.states.highShelf[0], d.states.highShelf[1] }, integrator (d.states.integrator),
          step (d.inverseSampleRate), keep (d.integratorKeep)
    {
    }

    // The clipped sample; the running integral of the clipped signal goes to `integral`.
    template <typename Gain>
    Pair clipped (Pair x, Gain gain, Pair& integral) noexcept
    {
        const Pair y = clip (highSection.process (lowSection.process (x, low[0], low[1]), high[0], high[1]) * gain);
        integrator = y * step + keep * integrator;
        integral = integrator;
        return y;
    }

    void giveStates (States& s) const noexcept
    {
        s.lowShelf[0] = low[0];
        s.lowShelf[1] = low[1];
        s.highShelf[0] = high[0];
        s.highShelf[1] = high[1];
        s.integrator = integrator;
    }
};

// The low-passed signal's powers added, then the DC blocker, sample by sample.
struct Drive::Harmonics
{
    Section<Pair, double> lowPassSection;
    Pair lowPass[2], dcInput, dcOutput;
    double inputScale, feedback;

    explicit Harmonics (const Drive& d) noexcept
        : lowPassSection (d.lowPass4k), lowPass { d.states.lowPass[0], d.states.lowPass[1] },
          dcInput (d.states.dcInput), dcOutput (d.states.dcOutput), inputScale (d.dcInputScale),
          feedback (d.dcFeedback)
    {
    }

    Pair added (Pair v) noexcept
    {
        const Pair q = lowPassSection.process (v, lowPass[0], lowPass[1]);
        const Pair q2 = q * q;
        v += secondHarmonic * q2 + thirdHarmonic * q2 * q - fourthHarmonic * q2 * q2;

        const Pair y = (v - dcInput) * inputScale - feedback * dcOutput;
        dcInput = v;
        dcOutput = y;
        return y;
    }

    void giveStates (States& s) const noexcept
    {
        s.lowPass[0] = lowPass[0];
        s.lowPass[1] = lowPass[1];
        s.dcInput = dcInput;
        s.dcOutput = dcOutput;
    }
};

// The network after the band, in three passes over the stretch. The bias gain depends only on the
// running integral of the clipped signal, so once the integrals are known, the gains of a group of
// samples go through their exponentials side by side.
template <typename GainAt>
void Drive::driveNetwork (Stretch& s, GainAt&& gainAt) noexcept
{
    Shelving shelving (*this);
    Pair integral[chunks::length];
    for (int i = 0; i < s.count; ++i)
        s.network[i] = shelving.clipped (s.network[i], gainAt (i), integral[i]);
    shelving.giveStates (states);

    for (int from = 0; from < s.count; from += biasGroup)
        applyBias (s.network + from, integral + from, std::min (biasGroup, s.count - from));

    Harmonics harmonics (*this);
    for (int i = 0; i < s.count; ++i)
        s.network[i] = harmonics.added (s.network[i]);
    harmonics.giveStates (states);
}

// The bias gains of a group of `count` samples, at most biasGroup, applied in place. A group that
// ends early is padded with silence.
void Drive::applyBias (Pair* network, Pair* integral, int count) noexcept
{
    static_assert (chunks::length % biasGroup == 0);
    std::fill (integral + count, integral + biasGroup, Pair {});
    std::fill (network + count, network + biasGroup, Pair {});

    // Two samples of both channels to a vector: the exponentials are most of the stage's
    // arithmetic, and nothing ties one sample to the next here.
    vec::mapPairGroups<2, biasGroup / 2> (biasGroup, [] (auto& group) { biasGains (group); }, integral);
    vec::mapPairs<2> (biasGroup, [] (auto n, auto gain) { return n * gain; }, network, network, integral);
}

// The network's output, taken back to the level of the band, replaces the band by the wet share.
// Two samples of both channels to a vector.
void Drive::blend (Stretch& s, float* left, float* right, bool gainsGlide) const noexcept
{
    if (gainsGlide)
        vec::mapPairs<2> (s.count, [] (auto network, auto comp, auto in, auto band, auto gain, auto share)
                          { return blended (network, comp, in, band, gain, share); },
                          s.out, s.network, s.comp, s.in, s.band, s.pre, s.wet);
    else
        vec::mapPairs<2> (s.count, [gain = pre, share = wet.value()] (auto network, auto comp, auto in, auto band)
                          { return blended (network, comp, in, band, gain, share); },
                          s.out, s.network, s.comp, s.in, s.band);
    vec::splitPairs (s.out, left, right, s.count);
}

