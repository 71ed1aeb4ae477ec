#include "processor/Drive.h"

#include "dsp/FiniteState.h"
#include "dsp/FreeEq.h"
#include "processor/Chunks.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr double butterworthQ = 0.7071;
constexpr float fullBandLowHz = 31.0f;
constexpr float fullBandHighHz = 19900.0f;

struct Angle
{
    double c, s;
};

Angle angle (double sampleRate, double freq)
{
    const double w = 2.0 * pi * std::min (freq, 0.45 * sampleRate) / sampleRate;
    return { std::cos (w), std::sin (w) };
}

template <typename Section>
void takeCoefficients (Section& section, const qm::Biquad& designed) noexcept
{
    section = { designed.b0, designed.b1, designed.b2, designed.a1, designed.a2 };
}

template <typename Lanes>
void restoreLane (Lanes& now, const Lanes& before, int lane) noexcept
{
    now[lane] = before[lane];
}

// The vector helpers below take the lane types of Drive by deduction.
template <typename Lanes>
Lanes broadcast (double value) noexcept
{
    return value + Lanes {};
}

template <typename Lanes, typename Mask>
Lanes select (Mask mask, Lanes a, Lanes b) noexcept
{
    return (Lanes) ((mask & (Mask) a) | (~mask & (Mask) b));
}

// Branch-free so that both lanes go through the same instructions.
template <typename Lanes>
Lanes clip (Lanes v) noexcept
{
    const Lanes up = v < 1.8594 ? v : broadcast<Lanes> (1.8594);
    const Lanes upper = up - (up - 1.1316) * (up - 1.1316) * (1.0 / 1.4556);
    const Lanes down = -v < 1.7417 ? -v : broadcast<Lanes> (1.7417);
    const Lanes lower = -(down - (down - 1.1679) * (down - 1.1679) * (1.0 / 1.1476));
    return select (v > 1.1316, upper, select (v < -1.1679, lower, v));
}

// e^x for |x| <= 50 in place, to within a few units in the last place: x = n ln 2 + r with
// |r| <= ln 2 / 2, e^r from its Taylor series (the first omitted term is below 2e-16), and 2^n
// put straight into the exponent bits. The library call cannot be vectorised. Each value is a
// long chain of dependent multiply-adds; taking several values step by step gives the processor
// independent work while each step waits on the one before.
template <typename Lanes, std::size_t count>
void exponentials (Lanes (&x)[count]) noexcept
{
    using Mask = decltype (x[0] < x[0]);
    constexpr double roundingShift = 6755399441055744.0; // 1.5 * 2^52: adding it rounds to an integer
    Lanes shifted[count], r[count], p[count];
    for (std::size_t k = 0; k < count; ++k)
    {
        shifted[k] = x[k] * 1.4426950408889634 + roundingShift;
        const Lanes n = shifted[k] - roundingShift;
        r[k] = (x[k] - n * 0.693145751953125) - n * 1.4286068203094173e-06;
        p[k] = broadcast<Lanes> (1.0 / 479001600.0);
    }

    constexpr double inverseFactorials[] { 1.0 / 39916800.0, 1.0 / 3628800.0, 1.0 / 362880.0, 1.0 / 40320.0,
                                           1.0 / 5040.0, 1.0 / 720.0, 1.0 / 120.0, 1.0 / 24.0, 1.0 / 6.0,
                                           0.5, 1.0, 1.0 };
    for (const double c : inverseFactorials)
        for (std::size_t k = 0; k < count; ++k)
            p[k] = p[k] * r[k] + c;

    for (std::size_t k = 0; k < count; ++k)
    {
        const Mask exponent = ((Mask) shifted[k] - (Mask) broadcast<Lanes> (roundingShift) + 1023) << 52;
        x[k] = p[k] * (Lanes) exponent;
    }
}

// The level compensation of a band against the full band from their powers, lane by lane: the
// square root of their ratio, kept within 1 and 16.
template <typename Lanes>
Lanes compensation (Lanes full, Lanes band) noexcept
{
    const Lanes ratio = (full + 1.0e-12f) / (band + 1.0e-12f);
    Lanes comp;
    for (std::size_t l = 0; l < sizeof (Lanes) / sizeof (float); ++l)
        comp[l] = std::sqrt (ratio[l]);
    return comp < 1.0f ? 1.0f + Lanes {} : (16.0f < comp ? 16.0f + Lanes {} : comp);
}

// The network's output scaled back to the band's level and blended in, lane by lane.
template <typename Doubles, typename Floats>
Floats blended (Doubles network, Floats comp, Floats in, Floats band, double pre, float wet) noexcept
{
    const Doubles scaled = network / (pre * __builtin_convertvector (comp, Doubles));
    return in + wet * (__builtin_convertvector (scaled, Floats) - band);
}

// Bias shift: a strongly negative running integral of the clipped signal pulls the gain down.
// Turns the integrals of a few samples into their gains, in place.
template <typename Lanes, std::size_t count>
void biasGains (Lanes (&integrals)[count]) noexcept
{
    Lanes e[count];
    for (std::size_t k = 0; k < count; ++k)
    {
        e[k] = (integrals[k] + 0.00030249) * (1.0 / 0.000038964);
        e[k] = e[k] < -50.0 ? broadcast<Lanes> (-50.0) : e[k];
        e[k] = e[k] > 50.0 ? broadcast<Lanes> (50.0) : e[k];
    }
    exponentials (e);
    for (std::size_t k = 0; k < count; ++k)
        integrals[k] = 1.0 - 0.2035 / (e[k] + 1.0);
}
} // namespace

void Drive::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    inverseSampleRate = 1.0 / sampleRate;
    powerCoefficient = (float) std::exp (-1.0 / (0.3 * sampleRate));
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

void Drive::begin (const DriveControls& controls)
{
    const float d = controls.bypassed ? 0.0f : controls.drivePercent;
    if (d != cachedDrivePercent)
    {
        cachedDrivePercent = d;
        wet = std::clamp (d * 0.1f, 0.0f, 1.0f);
        pre = std::pow (10.0, (0.11 * (double) d - 2.2315) / 20.0);
    }

    if (controls.lowHz != cachedLowHz)
    {
        cachedLowHz = controls.lowHz;
        qm::Biquad designed;
        qm::FreeEq::highPassSection (designed, sampleRate, controls.lowHz, butterworthQ);
        takeCoefficients (bandHighPass, designed);
    }
    if (controls.highHz != cachedHighHz)
    {
        cachedHighHz = controls.highHz;
        qm::Biquad designed;
        qm::FreeEq::lowPassSection (designed, sampleRate, std::min ((double) controls.highHz, 0.45 * sampleRate),
                                    butterworthQ);
        takeCoefficients (bandLowPass, designed);
    }

    useHighPass = controls.lowHz > fullBandLowHz;
    useLowPass = controls.highHz < fullBandHighHz;
}

// The fixed network around the clipper: a +4.75 dB low shelf near 68 Hz, a -0.65 dB high shelf
// near 9.7 kHz, the bias integrator's leak, a 4 kHz low-pass feeding the added harmonics, and a
// DC blocker near 29 Hz.
void Drive::designNetwork()
{
    {
        constexpr double A = 1.3145890183368212;
        constexpr double twoSqrtA = 2.2931105671875667;
        const auto w = angle (sampleRate, 68.18);
        const double alpha = w.s / 0.927;
        const double a0 = (A + 1.0) + (A - 1.0) * w.c + twoSqrtA * alpha;
        lowShelf = { A * ((A + 1.0) - (A - 1.0) * w.c + twoSqrtA * alpha) / a0,
                     2.0 * A * ((A - 1.0) - (A + 1.0) * w.c) / a0,
                     A * ((A + 1.0) - (A - 1.0) * w.c - twoSqrtA * alpha) / a0,
                     -2.0 * ((A - 1.0) + (A + 1.0) * w.c) / a0,
                     ((A + 1.0) + (A - 1.0) * w.c - twoSqrtA * alpha) / a0 };
    }
    {
        constexpr double A = 0.9633575380844839;
        constexpr double twoSqrtA = 1.963015576183219;
        const auto w = angle (sampleRate, 9660.7);
        const double alpha = w.s / 1.4142;
        const double a0 = (A + 1.0) - (A - 1.0) * w.c + twoSqrtA * alpha;
        highShelf = { A * ((A + 1.0) + (A - 1.0) * w.c + twoSqrtA * alpha) / a0,
                      -2.0 * A * ((A - 1.0) + (A + 1.0) * w.c) / a0,
                      A * ((A + 1.0) + (A - 1.0) * w.c - twoSqrtA * alpha) / a0,
                      2.0 * ((A - 1.0) - (A + 1.0) * w.c) / a0,
                      ((A + 1.0) - (A - 1.0) * w.c - twoSqrtA * alpha) / a0 };
    }
    {
        const auto w = angle (sampleRate, 4000.0);
        const double alpha = w.s / 1.41421356;
        const double a0 = 1.0 + alpha;
        const double b0 = (1.0 - w.c) / 2.0 / a0;
        lowPass4k = { b0, (1.0 - w.c) / a0, b0, -2.0 * w.c / a0, (1.0 - alpha) / a0 };
    }

    integratorKeep = 1.0 - 714.146842014031 / sampleRate;
    const double k = std::tan (90.38362064377826 / sampleRate);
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
};

void Drive::process (float* const* channels, int numChannels, int numSamples) noexcept
{
    if (! active())
        return;

    if (numChannels == 2)
        chunks::forEach (numSamples, [this, channels] (int offset, int count)
                         { processStretch (channels[0] + offset, channels[1] + offset, count); });
    else
        processLane (0, channels[0], numSamples);
}

// The other lane runs on silence and gets its states back afterwards.
void Drive::processLane (int lane, float* samples, int numSamples) noexcept
{
    const States before = states;
    chunks::forEach (numSamples, [this, lane, samples] (int offset, int count)
    {
        float silence[chunks::length] {};
        float* lanes[2] { silence, silence };
        lanes[lane] = samples + offset;
        processStretch (lanes[0], lanes[1], count);
    });
    states.keepOnly (lane, before);
}

// The recurrences run in serial passes that do little else; what depends only on their results
// (the level compensation, the bias gain with its exponential, the blend) runs in passes whose
// samples are independent, so that the processor overlaps them.
void Drive::processStretch (float* left, float* right, int count) noexcept
{
    Stretch s;
    s.count = count;
    for (int i = 0; i < count; ++i)
        s.in[i] = FloatPair { left[i], right[i] };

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
        compensate (s.fullPower, s.bandPower, s.comp, s.count);
    else
        std::fill (s.comp, s.comp + s.count, FloatPair { 1.0f, 1.0f });

    for (int i = 0; i < s.count; ++i)
        s.network[i] = __builtin_convertvector (s.comp[i] * s.band[i], Pair);
}

// Four samples of both channels to a vector, then the rest one by one.
void Drive::compensate (const FloatPair* full, const FloatPair* band, FloatPair* comp, int count) noexcept
{
    using Octet = wide::Floats;
    int i = 0;
    for (; i + 4 <= count; i += 4)
    {
        Octet f, b;
        std::memcpy (&f, full + i, sizeof f);
        std::memcpy (&b, band + i, sizeof b);
        const Octet c = compensation (f, b);
        std::memcpy (comp + i, &c, sizeof c);
    }
    for (; i < count; ++i)
        comp[i] = compensation (full[i], band[i]);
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
    applyBiasGains (s.network, integral, padded);
}

// Two samples of both channels to a vector: the exponentials are most of the stage's arithmetic,
// and nothing ties one sample to the next here.
void Drive::applyBiasGains (Pair* network, const Pair* integrals, int count) noexcept
{
    using Quad = double __attribute__ ((vector_size (32)));
    static_assert (sizeof (Quad) == 2 * sizeof (Pair));
    constexpr int quads = biasGroup / 2;
    for (int i = 0; i < count; i += biasGroup)
    {
        Quad gains[quads];
        std::memcpy (gains, integrals + i, sizeof gains);
        biasGains (gains);
        for (int k = 0; k < quads; ++k)
        {
            Quad v;
            std::memcpy (&v, network + i + 2 * k, sizeof v);
            v *= gains[k];
            std::memcpy (network + i + 2 * k, &v, sizeof v);
        }
    }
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
        v += 0.0878 * q2 + 0.0183 * q2 * q - 0.0016 * q2 * q2;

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
// Two samples of both channels to a vector, then the rest one by one.
void Drive::blend (const Stretch& s, float* left, float* right) const noexcept
{
    using Quad = double __attribute__ ((vector_size (32)));
    using Floats = float __attribute__ ((vector_size (16)));
    const auto two = [] (auto& lanes, const auto* pairs) { std::memcpy (&lanes, pairs, sizeof lanes); };
    int i = 0;
    for (; i + 2 <= s.count; i += 2)
    {
        Quad network;
        Floats comp, in, band;
        two (network, s.network + i);
        two (comp, s.comp + i);
        two (in, s.in + i);
        two (band, s.band + i);
        const Floats out = blended (network, comp, in, band, pre, wet);
        left[i] = out[0];
        right[i] = out[1];
        left[i + 1] = out[2];
        right[i + 1] = out[3];
    }
    for (; i < s.count; ++i)
    {
        const FloatPair out = blended (s.network[i], s.comp[i], s.in[i], s.band[i], pre, wet);
        left[i] = out[0];
        right[i] = out[1];
    }
}

void Drive::States::keepOnly (int lane, const States& before) noexcept
{
    const int other = 1 - lane;
    for (int i = 0; i < 2; ++i)
    {
        restoreLane (bandHighPass[i], before.bandHighPass[i], other);
        restoreLane (bandLowPass[i], before.bandLowPass[i], other);
        restoreLane (lowShelf[i], before.lowShelf[i], other);
        restoreLane (highShelf[i], before.highShelf[i], other);
        restoreLane (lowPass[i], before.lowPass[i], other);
    }
    restoreLane (fullPower, before.fullPower, other);
    restoreLane (bandPower, before.bandPower, other);
    restoreLane (integrator, before.integrator, other);
    restoreLane (dcInput, before.dcInput, other);
    restoreLane (dcOutput, before.dcOutput, other);
}
