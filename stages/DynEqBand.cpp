#include "stages/DynEqBand.h"
#include "dsp/FiniteState.h"
#include "dsp/OnePole.h"
#include "dsp/vector/SectionLanes.h"

namespace qm
{
namespace
{
constexpr float silentEnvelope = 1.0e-6f;
constexpr float silentLevelDb = -120.0f;
constexpr float gatedLevelDb = -70.0f;
constexpr float nothingMeasuredDb = -150.0f;
constexpr float decibelsPerNeper = 8.6858896381f; // 20 / ln 10: a level in dB from a natural logarithm
constexpr int maxMeanCount = 1048576;

double lowestFrequency (double freq) noexcept { return std::max (freq, 20.0); }

// Lanes 2k and 2k + 1: band k on channel 0 and on channel 1.
using DetectorLanes = vec::Lanes<float, 8>;
constexpr int detectorLanes = 8;

// The detectors of up to four bands (detectors[k][channel]) over a stretch, chunk by chunk; see
// BandDynamics::detect. Lanes without a band pass the signal through.
void runDetectors (Biquad* const (*detectors)[2], int count, const float* left, const float* right, int length,
                   float* peaks, int stride) noexcept
{
    SectionLanes<DetectorLanes> d;
    for (int lane = 0; lane < detectorLanes; ++lane)
    {
        const int k = lane / 2;
        d.setLane (lane, k < count ? *detectors[k][lane % 2] : Biquad {});
    }

    for (int chunk = 0, from = 0; from < length; ++chunk, from += dynChunk)
    {
        const int to = std::min (length, from + dynChunk);
        DetectorLanes peak {};
        for (int i = from; i < to; ++i)
        {
            const float l = left[i], r = right[i];
            const DetectorLanes x { l, r, l, r, l, r, l, r };
            // A NaN output leaves the peak as it was.
            const DetectorLanes magnitude = vec::abs (d.process (x));
            peak = vec::blend (magnitude > peak, magnitude, peak);
        }
        for (int k = 0; k < count; ++k)
            peaks[chunk * stride + k] = std::max (peak[2 * k], peak[2 * k + 1]);
    }

    for (int k = 0; k < count; ++k)
        for (int c = 0; c < 2; ++c)
            d.giveStates (2 * k + c, *detectors[k][c]);
}
} // namespace

void BandDynamics::detect (BandDynamics* const* bands, int count, const float* left, const float* right, int length,
                           float* peaks, int stride) noexcept
{
    static_assert (detectorLanes == 2 * detectedTogether);
    Biquad* detectors[detectedTogether][2] {};
    for (int k = 0; k < count; ++k)
        for (int c = 0; c < 2; ++c)
            detectors[k][c] = &bands[k]->detector[c];

    // Eight lanes at a time is where the detectors pay for 256-bit vectors.
    vec::wide ([&] { runDetectors (detectors, count, left, right, length, peaks, stride); });
}

float chunkFactor (double sampleRate, double ms) noexcept
{
    return (float) std::exp (-1000.0 * dynChunk / (sampleRate * ms));
}

double BandDynamics::automaticAttackMs (double freq) noexcept
{
    return std::clamp (2000.0 / lowestFrequency (freq), 1.0, 20.0);
}

double BandDynamics::automaticReleaseMs (double freq) noexcept
{
    return std::clamp (8000.0 / lowestFrequency (freq), 40.0, 400.0);
}

void setBallistics (BandSnapshot& band, double sampleRate, float attackMs, bool autoAttack, float releaseMs) noexcept
{
    const double attack = autoAttack ? BandDynamics::automaticAttackMs (band.freq) : std::max ((double) attackMs, 0.05);
    const double release = band.autoRelease ? BandDynamics::automaticReleaseMs (band.freq) : (double) releaseMs;

    band.attackCoef = chunkFactor (sampleRate, attack);
    band.releaseCoef = chunkFactor (sampleRate, release);
    band.historyFallWeight = 1.0f - std::pow (band.releaseCoef, 0.25f);
}

DynTimings DynTimings::forSampleRate (double sampleRate) noexcept
{
    return { chunkFactor (sampleRate, 200.0), chunkFactor (sampleRate, 3000.0) };
}

void BandDynamics::reset() noexcept
{
    for (auto& d : detector)
        d.clear();
    detectorKey.freq = -1.0f;
    envelopeNow = 0.0f;
    amountNow = 0.0f;
    history = 0.0f;
    meanLevelDb = -200.0f;
    meanCount = 0;
}

bool BandDynamics::finite() const noexcept
{
    return finite::all (detector, envelopeNow, amountNow, history, meanLevelDb);
}

void BandDynamics::setUp (const BandSnapshot& band, double sampleRate) noexcept
{
    const DetectorKey next { band.freq, band.q, (float) band.type };
    if (next.freq != detectorKey.freq || next.q != detectorKey.q || next.type != detectorKey.type)
    {
        detectorKey = next;
        designRegion (detector[0], band.type, sampleRate, band.freq, band.q, 0.7);
        detector[1].copyCoefficients (detector[0]);
    }

    envDecay = chunkFactor (sampleRate, std::clamp (1500.0 / lowestFrequency (band.freq), 2.0, 60.0));
}

bool BandDynamics::stop() noexcept
{
    const bool moved = amountNow != 0.0f || history != 0.0f;
    amountNow = 0.0f;
    history = 0.0f;
    return moved;
}

BandDynamics::Reading BandDynamics::update (float peak, const BandSnapshot& band, const DynTimings& timings) noexcept
{
    envelopeNow = std::max (envelopeNow * envDecay, peak);
    const bool audible = envelopeNow > silentEnvelope;
    // 20 log10 x as (20 / ln 10) ln x: the library's natural logarithm is several times faster.
    const float level = audible ? decibelsPerNeper * std::log (envelopeNow) : silentLevelDb;

    if (audible && level > gatedLevelDb)
        learnLevel (level, timings);

    const float threshold = thresholdInEffect (band);
    moveAmount (std::clamp ((level - threshold) / 10.0f, 0.0f, 1.0f), band, timings);
    return { level, threshold };
}

float BandDynamics::thresholdInEffect (const BandSnapshot& band) const noexcept
{
    if (! band.autoThreshold)
        return band.threshold;
    return meanLevelDb < nothingMeasuredDb ? 0.0f : meanLevelDb + 3.0f;
}

// A true average over the first chunks, then a three-second exponential average.
void BandDynamics::learnLevel (float levelDb, const DynTimings& timings) noexcept
{
    meanCount = std::min (meanCount + 1, maxMeanCount);
    const float weight = std::max (1.0f / (float) meanCount, 1.0f - timings.meanWindow);
    if (meanLevelDb < nothingMeasuredDb)
        meanLevelDb = levelDb;
    else
        meanLevelDb += (levelDb - meanLevelDb) * weight;
}

// With automatic release the amount lets go no lower than 0.6 x its slow history, so that a band
// that has been working for a while recovers gently.
void BandDynamics::moveAmount (float target, const BandSnapshot& band, const DynTimings& timings) noexcept
{
    if (target > amountNow)
    {
        amountNow = target + (amountNow - target) * band.attackCoef;
    }
    else
    {
        const float releaseTo = band.autoRelease ? std::max (target, std::min (0.6f * history, amountNow)) : target;
        amountNow = releaseTo + (amountNow - releaseTo) * band.releaseCoef;
    }

    if (amountNow > history)
        history = history * timings.historyRise + amountNow * (1.0f - timings.historyRise);
    else
        history += (amountNow - history) * band.historyFallWeight;
}

void designRegion (Biquad& out, int type, double sampleRate, double freq, double q, double minQ) noexcept
{
    const double fc = freq < 20.0 ? 20.0 : std::min (freq, FreeEq::highestDesignHz (sampleRate));

    if (type == FreeEq::lowShelf || type == FreeEq::highPass)
        FreeEq::lowPassSection (out, sampleRate, fc, FreeEq::butterworthQ);
    else if (type == FreeEq::highShelf || type == FreeEq::lowPass || type == FreeEq::air)
        FreeEq::highPassSection (out, sampleRate, fc, FreeEq::butterworthQ);
    else
        FreeEq::bandPassSection (out, sampleRate, fc, std::clamp (q, minQ, (double) FreeEq::highestQ));
}
} // namespace qm
