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

// The network's output scaled back to the band's level and blended in, lane by lane.
template <typename Doubles, typename Floats>
Floats blended (Doubles network, Floats comp, Floats in, Floats band, double pre, float wet) noexcept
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
} // namespace

void Drive::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    inverseSampleRate = 1.0 / sampleRate;
    powerCoefficient = (float) qm::onePole (powerSeconds, sampleRate);
    powerRest = 1.0f - powerCoefficient;
    designNetwork();
    reset();
}

void Drive::reset()
{
    states = {};
    cachedDrivePercent = cachedLowHz = cachedHighHz = -1.0f;
}

bool Drive::finite() const noexcept
{
    const auto& s = states;
    return qm::finite::all (s.bandHighPass, s.bandLowPass, s.fullPower, s.bandPower, s.lowShelf, s.highShelf,
                            s.integrator, s.lowPass, s.dcInput, s.dcOutput);
}

void Drive::begin (const Controls& controls)
{
    const float d = controls.bypassed ? 0.0f : controls.drivePercent;
    if (d != cachedDrivePercent)
    {
        cachedDrivePercent = d;
        wet = std::clamp (d * wetPerPercent, 0.0f, 1.0f);
        pre = std::pow (10.0, (inputDbPerPercent * (double) d - inputTrimDb) / 20.0);
    }

    if (controls.lowHz != cachedLowHz)
    {
        cachedLowHz = controls.lowHz;
        qm::Biquad designed;
        qm::FreeEq::highPassSection (designed, sampleRate, controls.lowHz, qm::FreeEq::butterworthQ);
        takeCoefficients (bandHighPass, designed);
    }
    if (controls.highHz != cachedHighHz)
    {
        cachedHighHz = controls.highHz;
        qm::Biquad designed;
        qm::FreeEq::lowPassSection (designed, sampleRate, std::min ((double) controls.highHz, qm::FreeEq::highestDesignHz (sampleRate)),
                                    qm::FreeEq::butterworthQ);
        takeCoefficients (bandLowPass, designed);
    }

    useHighPass = controls.lowHz > fullBandLowHz;
    useLowPass = controls.highHz < fullBandHighHz;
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
};

// The recurrences run in serial passes that do little else; what depends only on their results
// (the level compensation, the bias gain with its exponential, the blend) runs in passes whose
// samples are independent, so that the processor overlaps them. Those passes pay for 256-bit vectors.
void Drive::process (float* left, float* right, int numSamples) noexcept
{
    if (! active())
        return;

    chunks::forEach (numSamples, [this, left, right] (int offset, int count)
                     { vec::wide ([&] { processStretch (left + offset, right + offset, count); }); });
}

void Drive::processStretch (float* left, float* right, int count) noexcept
{
    Stretch s;
    s.count = count;
    vec::joinPairs (left, right, s.in, count);

    limitBand (s);
    compensateLevel (s);
    shelve (s);
    clipWithBias (s);
    addHarmonicsAndBlockDc (s);
    blend (s, left, right);
}

void Drive::limitBand (Stretch& s) noexcept
{
    FloatPair highPass[2] { states.bandHighPass[0], states.bandHighPass[1] };
    FloatPair lowPass[2] { states.bandLowPass[0], states.bandLowPass[1] };
    FloatPair fullPower = states.fullPower, bandPower = states.bandPower;
    const bool limited = useHighPass || useLowPass;
    const auto highPassSection = bandHighPass, lowPassSection = bandLowPass;
    const float keep = powerCoefficient, rest = powerRest;

    for (int i = 0; i < s.count; ++i)
    {
        const FloatPair x = s.in[i];
        FloatPair xb = x;
        if (useHighPass)
            xb = highPassSection.process (xb, highPass[0], highPass[1]);
        if (useLowPass)
            xb = lowPassSection.process (xb, lowPass[0], lowPass[1]);
        s.band[i] = xb;

        if (limited)
        {
            fullPower = keep * fullPower + rest * x * x;
            bandPower = keep * bandPower + rest * xb * xb;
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
}

// Keeps the level that enters the network close to what the full band would bring, so a narrow
// band is driven about as hard as the whole signal.
void Drive::compensateLevel (Stretch& s) noexcept
{
    if (useHighPass || useLowPass)
        vec::mapPairs<4> (s.count, [] (auto full, auto band) { return compensation (full, band); }, s.comp,
                          s.fullPower, s.bandPower);
    else
        std::fill (s.comp, s.comp + s.count, FloatPair { 1.0f, 1.0f });

    for (int i = 0; i < s.count; ++i)
        s.network[i] = vec::convert<Pair> (s.comp[i] * s.band[i]);
}

void Drive::shelve (Stretch& s) noexcept
{
    Pair low[2] { states.lowShelf[0], states.lowShelf[1] };
    Pair high[2] { states.highShelf[0], states.highShelf[1] };
    const auto lowSection = lowShelf, highSection = highShelf;
    const double gain = pre;

    for (int i = 0; i < s.count; ++i)
        s.network[i] = highSection.process (lowSection.process (s.network[i], low[0], low[1]), high[0], high[1]) * gain;

    states.lowShelf[0] = low[0];
    states.lowShelf[1] = low[1];
    states.highShelf[0] = high[0];
    states.highShelf[1] = high[1];
}

// The bias gain depends only on the running integral of the clipped signal, so once the
// integrals of the stretch are known, the gains go through their exponentials a group at a time.
void Drive::clipWithBias (Stretch& s) noexcept
{
    Pair integrator = states.integrator;
    const double step = inverseSampleRate, keep = integratorKeep;
    Pair integral[chunks::length];
    for (int i = 0; i < s.count; ++i)
    {
        s.network[i] = clip (s.network[i]);
        integrator = s.network[i] * step + keep * integrator;
        integral[i] = integrator;
    }
    states.integrator = integrator;

    // Whole groups only: a stretch that ends inside one pads it with silence.
    static_assert (chunks::length % biasGroup == 0);
    const int padded = (s.count + biasGroup - 1) / biasGroup * biasGroup;
    std::fill (integral + s.count, integral + padded, Pair {});
    std::fill (s.network + s.count, s.network + padded, Pair {});

    // Two samples of both channels to a vector: the exponentials are most of the stage's
    // arithmetic, and nothing ties one sample to the next here.
    vec::mapPairGroups<2, biasGroup / 2> (padded, [] (auto& group) { biasGains (group); }, integral);
    vec::mapPairs<2> (padded, [] (auto network, auto gain) { return network * gain; }, s.network, s.network, integral);
}

void Drive::addHarmonicsAndBlockDc (Stretch& s) noexcept
{
    Pair lowPass[2] { states.lowPass[0], states.lowPass[1] };
    Pair dcInput = states.dcInput, dcOutput = states.dcOutput;
    const auto lowPassSection = lowPass4k;
    const double inputScale = dcInputScale, feedback = dcFeedback;

    for (int i = 0; i < s.count; ++i)
    {
        Pair v = s.network[i];
        const Pair q = lowPassSection.process (v, lowPass[0], lowPass[1]);
        const Pair q2 = q * q;
        v += secondHarmonic * q2 + thirdHarmonic * q2 * q - fourthHarmonic * q2 * q2;

        const Pair y = (v - dcInput) * inputScale - feedback * dcOutput;
        dcInput = v;
        dcOutput = y;
        s.network[i] = y;
    }

    states.lowPass[0] = lowPass[0];
    states.lowPass[1] = lowPass[1];
    states.dcInput = dcInput;
    states.dcOutput = dcOutput;
}

// The network's output, taken back to the level of the band, replaces the band by the wet share.
// Two samples of both channels to a vector.
void Drive::blend (Stretch& s, float* left, float* right) const noexcept
{
    vec::mapPairs<2> (s.count, [gain = pre, share = wet] (auto network, auto comp, auto in, auto band)
                      { return blended (network, comp, in, band, gain, share); },
                      s.out, s.network, s.comp, s.in, s.band);
    vec::splitPairs (s.out, left, right, s.count);
}

