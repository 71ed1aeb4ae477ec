/*
 * Turns the level in each band's own region into a dynamic amount, worked out once per chunk of
 * dynChunk samples. Ballistics first puts the attack and release factors into a band's snapshot,
 * and setUp copies them into the lanes along with the detector's design, while stop takes the band
 * out of the moving masks. measure then fills a table of levels by chunk and band, and follow
 * reads that table to move the mean level, the threshold, the amount and its history. Filter
 * states, envelopes, means and amounts carry over from one stretch to the next, so stretches have
 * to arrive in order.
 */
#include "stages/DynEqBand.h"
#include "dsp/FiniteState.h"
#include "dsp/OnePole.h"
#include "dsp/vector/SectionLanes.h"

namespace qm
{
namespace
{
// An envelope of 1e-6 is exactly -120 dB, so the level meets silentLevelDb without a jump and the
// logarithm never sees zero.
constexpr float silentEnvelope = 1.0e-6f;
constexpr float silentLevelDb = -120.0f;
// Only levels above this teach the mean, so pauses do not drag the automatic threshold down.
constexpr float gatedLevelDb = -70.0f;
// A mean below this marks a band that has learned nothing: reset starts it at -200, and learned
// levels lie above -70, so they cannot bring it back here.
constexpr float nothingMeasuredDb = -150.0f;
constexpr float decibelsPerNeper = 8.6858896381f; // 20 / ln 10: a level in dB from a natural logarithm
// The count stops here instead of overflowing; 1 / count has long ceased to decide the weight by
// then.
constexpr int maxMeanCount = 1048576;

// Keeps the divisions by frequency below finite at 0 Hz.
double lowestFrequency (double freq) noexcept { return std::max (freq, 20.0); }

using Eight = vec::Lanes<float, 8>;

// std::max and std::min lane by lane, with their choice where a value is NaN.
template <typename V>
V largerOf (V a, V b) noexcept
{
    return vec::blend (a < b, b, a);
}

template <typename V>
V smallerOf (V a, V b) noexcept
{
    return vec::blend (b < a, b, a);
}

} // namespace

// Both channels of a sample enter all lanes; the chunk's largest magnitude of each band, over both
// channels, goes to its envelope.
template <int count>
void DynamicBands::measureGroups (const int* firstBands, const float* left, const float* right, int length,
                                  float (*levelsDb)[numBands]) noexcept
{
    // The filters run on in these copies, and the members hold the old states until the copies are
    // written back after the last chunk.
    Detectors d[std::size_t { count }];
    for (int g = 0; g < count; ++g)
        d[g] = detectors[firstBands[g] / bandsPerDetectors];

    // The last chunk may be short: 40 samples make chunks of 16, 16 and 8, and the 8 still cost
    // the envelope a full step of decay.
    for (int chunk = 0, from = 0; from < length; ++chunk, from += dynChunk)
    {
        const int to = std::min (length, from + dynChunk);
        Eight peak[std::size_t { count }] {};
        for (int i = from; i < to; ++i)
        {
            const float l = left[i], r = right[i];
            // Left goes to the even lanes and right to the odd ones, so band k of a group finds
            // its two channels in lanes 2k and 2k + 1.
            const Eight x { l, r, l, r, l, r, l, r };
            for (int g = 0; g < count; ++g)
            {
                // A NaN output leaves the peak as it was.
                const Eight magnitude = vec::abs (d[g].process (x));
                peak[g] = vec::blend (magnitude > peak[g], magnitude, peak[g]);
            }
        }
        for (int g = 0; g < count; ++g)
        {
            for (int k = 0; k < bandsPerDetectors; ++k)
            {
                const int band = firstBands[g] + k;
                // A band that is not set up skips levelOf, which would otherwise decay its
                // envelope.
                levelsDb[chunk][band] = moving[band] != 0 ? levelOf (band, std::max (peak[g][2 * k], peak[g][2 * k + 1]))
                                                          : silentLevelDb;
            }
        }
    }

    for (int g = 0; g < count; ++g)
        detectors[firstBands[g] / bandsPerDetectors] = d[g];
}

// 20 log10 of the envelope as (20 / ln 10) ln: the library's natural logarithm is several times
// faster. It has no vector form, so each band takes it on its own.
float DynamicBands::levelOf (int band, float peak) noexcept
{
    // Rises to a new peak at once and falls by one decay factor per chunk.
    envelope[band] = std::max (envelope[band] * envDecay[band], peak);
    return envelope[band] > silentEnvelope ? decibelsPerNeper * std::log (envelope[band]) : silentLevelDb;
}

void DynamicBands::measure (const float* left, const float* right, int length, float (*levelsDb)[numBands]) noexcept
{
    static_assert (bandsPerDetectors * 2 == vec::laneCount<Eight>);
    int firstBands[numDetectors] {};
    Eight s1[numDetectors], s2[numDetectors];
    int count = 0;
    // Groups with a band set up are packed to the front. If only bands 4 to 7 move, count is 1 and
    // firstBands[0] is 4.
    for (int g = 0; g < numDetectors; ++g)
    {
        if (! groupMoves (g))
        {
            // follow loads whole rows of the table, so the lanes of a resting group need values
            // too.
            for (int chunk = 0; chunk * dynChunk < length; ++chunk)
                for (int k = 0; k < bandsPerDetectors; ++k)
                    levelsDb[chunk][g * bandsPerDetectors + k] = silentLevelDb;
            continue;
        }
        firstBands[count] = g * bandsPerDetectors;
        // Taken before the run, because a group filters all its lanes even when a single band of
        // it is set up.
        s1[count] = detectors[g].s1;
        s2[count] = detectors[g].s2;
        ++count;
    }

    // Eight lanes at a time is where the detectors pay for 256-bit vectors; both groups run side by
    // side.
    vec::wide ([&]
    {
        if (count == 2)
            measureGroups<2> (firstBands, left, right, length, levelsDb);
        else if (count == 1)
            measureGroups<1> (firstBands, left, right, length, levelsDb);
    });

    // The bands that were not set up keep their detectors' states.
    for (int k = 0; k < count; ++k)
    {
        const int g = firstBands[k] / bandsPerDetectors;
        detectors[g].keepOutside (detectorsMoving[g], s1[k], s2[k]);
    }
}

float chunkFactor (double sampleRate, double ms) noexcept
{
    // The share of the old value kept after one chunk: at 48 kHz, 200 ms gives exp(-16 / 9600),
    // about 0.9983.
    return (float) std::exp (-1000.0 * dynChunk / (sampleRate * ms));
}

double DynamicBands::automaticAttackMs (double freq) noexcept
{
    // Two periods of the frequency: 20 ms up to 100 Hz, 2 ms at 1 kHz, 1 ms from 2 kHz.
    return std::clamp (2000.0 / lowestFrequency (freq), 1.0, 20.0);
}

double DynamicBands::automaticReleaseMs (double freq) noexcept
{
    // Eight periods: 400 ms at 20 Hz, 80 ms at 100 Hz, 40 ms from 200 Hz.
    return std::clamp (8000.0 / lowestFrequency (freq), 40.0, 400.0);
}

void Ballistics::setInto (BandSnapshot& band, double sampleRate, float attackMs, bool autoAttack, float releaseMs) noexcept
{
    const From now { sampleRate, band.freq, attackMs, releaseMs, autoAttack, band.autoRelease };
    // The initial frequency of -1 matches no real setting, so the first call works the factors
    // out.
    if (! (now == from))
    {
        from = now;
        const double attack = autoAttack ? DynamicBands::automaticAttackMs (band.freq) : std::max ((double) attackMs, 0.05);
        const double release = band.autoRelease ? DynamicBands::automaticReleaseMs (band.freq) : (double) releaseMs;
        attackCoef = chunkFactor (sampleRate, attack);
        releaseCoef = chunkFactor (sampleRate, release);
        historyFallWeight = 1.0f - std::pow (releaseCoef, 0.25f);
    }
    band.attackCoef = attackCoef;
    band.releaseCoef = releaseCoef;
    band.historyFallWeight = historyFallWeight;
}

DynTimings DynTimings::forSampleRate (double sampleRate) noexcept
{
    return { chunkFactor (sampleRate, 200.0), chunkFactor (sampleRate, 3000.0) };
}

void DynamicBands::reset() noexcept
{
    for (auto& d : detectors)
        d.s1 = d.s2 = Eight {};
    for (auto& key : detectorKeys)
        key.freq = -1.0f;
    envelope = amount = history = Lanes {};
    // Below nothingMeasuredDb, so the next level that counts replaces it outright.
    meanLevelDb = vec::broadcast<Lanes> (-200.0f);
    meanCount = Mask {};
}

bool DynamicBands::finite() const noexcept
{
    // Both detector groups are written out here, and measure likewise handles one or two, so more
    // bands would mean extending both.
    return finite::all (detectors[0].s1, detectors[0].s2, detectors[1].s1, detectors[1].s2, envelope, amount, history,
                        meanLevelDb);
}

bool DynamicBands::groupMoves (int group) const noexcept
{
    for (int b = group * bandsPerDetectors; b < (group + 1) * bandsPerDetectors; ++b)
        if (moving[b] != 0)
            return true;
    return false;
}

void DynamicBands::setMoving (int band, bool moves) noexcept
{
    const int lane = 2 * (band % bandsPerDetectors);
    Mask& lanes = detectorsMoving[band / bandsPerDetectors];
    // -1 sets every bit of a lane, as the blends and the & in followLanes expect of a mask.
    lanes[lane] = lanes[lane + 1] = moving[band] = moves ? -1 : 0;
}

void DynamicBands::setUp (int band, const BandSnapshot& settings, double sampleRate) noexcept
{
    const DetectorKey next { settings.freq, settings.q, (float) settings.type };
    DetectorKey& key = detectorKeys[band];
    // The sample rate is not part of the key; it relies on reset having cleared the key when the
    // rate changes. A redesign replaces the coefficients and leaves the filter's state running.
    if (next.freq != key.freq || next.q != key.q || next.type != key.type)
    {
        key = next;
        Biquad region;
        designRegion (region, settings.type, sampleRate, settings.freq, settings.q, 0.7);
        const int lane = 2 * (band % bandsPerDetectors);
        Detectors& d = detectors[band / bandsPerDetectors];
        d.setCoefficients (lane, region);
        d.setCoefficients (lane + 1, region);
        envDecay[band] = chunkFactor (sampleRate, std::clamp (1500.0 / lowestFrequency (settings.freq), 2.0, 60.0));
    }
    attack[band] = settings.attackCoef;
    release[band] = settings.releaseCoef;
    historyFallWeight[band] = settings.historyFallWeight;
    threshold[band] = settings.threshold;
    autoThreshold[band] = settings.autoThreshold ? -1 : 0;
    autoRelease[band] = settings.autoRelease ? -1 : 0;
    setMoving (band, true);
}

void DynamicBands::stop (int band) noexcept
{
    // The mean level and its count stay, so an automatic threshold resumes from what it had
    // learned.
    amount[band] = 0.0f;
    history[band] = 0.0f;
    setMoving (band, false);
}

// Every lane works it out; the bands set up take it. The mean level is a true average over the
// first chunks, then a three-second exponential average. With automatic release the amount lets go
// no lower than 0.6 x its slow history, so that a band that has been working for a while recovers
// gently.
void DynamicBands::follow (const float (*levelsDb)[numBands], int numChunks, const DynTimings& timings,
                           float (*amounts)[numBands], float* firstThresholdsDb) noexcept
{
    // Eight lanes are one vector where the processor has 256-bit ones.
    vec::wide ([&] { followLanes (levelsDb, numChunks, timings, amounts, firstThresholdsDb); });
}

void DynamicBands::followLanes (const float (*levelsDb)[numBands], int numChunks, const DynTimings& timings,
                                float (*amounts)[numBands], float* firstThresholdsDb) noexcept
{
    const Lanes keptShare = vec::broadcast<Lanes> (1.0f - timings.meanWindow);
    const Lanes rise = vec::broadcast<Lanes> (timings.historyRise);
    Lanes mean = meanLevelDb, amountNow = amount, historyNow = history;
    Mask count = meanCount;
    for (int chunk = 0; chunk < numChunks; ++chunk)
    {
        const Lanes level = vec::load<Lanes> (levelsDb[chunk]);
        const Mask learns = moving & (level > gatedLevelDb);
        const Mask counted = smallerOf (count + 1, vec::broadcast<Mask> (maxMeanCount));
        // The larger weight wins. At 48 kHz keptShare is about 1/9000, so the first 9000 counted
        // chunks, three seconds, are averaged equally and later ones exponentially.
        const Lanes weight = largerOf (1.0f / vec::convert<Lanes> (counted), keptShare);
        const Lanes learned = vec::blend (mean < nothingMeasuredDb, level, mean + (level - mean) * weight);
        mean = vec::blend (learns, learned, mean);
        count = vec::blend (learns, counted, count);

        // The automatic threshold sits 3 dB above the mean, or at 0 dB while nothing has been
        // learned.
        const Lanes measured = vec::blend (mean < nothingMeasuredDb, Lanes {}, mean + 3.0f);
        const Lanes thresholdNow = vec::blend (autoThreshold, measured, threshold);
        // The amount grows over 10 dB above the threshold: a level of -24 against -30 asks for
        // 0.6, and from -20 up for the full 1.
        const Lanes over = (level - thresholdNow) / 10.0f;
        const Lanes target = vec::blend (over < 0.0f, Lanes {}, vec::blend (1.0f < over, vec::broadcast<Lanes> (1.0f), over));

        const Lanes attacked = target + (amountNow - target) * attack;
        // Capping the floor at the present amount keeps a release from raising it. With a history
        // of 0.8 and no target, 0.9 falls towards 0.48, whereas 0.3 holds until the history drops
        // below 0.5.
        const Lanes releaseTo = vec::blend (autoRelease, largerOf (target, smallerOf (0.6f * historyNow, amountNow)), target);
        const Lanes released = releaseTo + (amountNow - releaseTo) * release;
        const Lanes amountNext = vec::blend (target > amountNow, attacked, released);
        // The history follows the new amount, so this has to come after amountNext.
        const Lanes historyNext = vec::blend (amountNext > historyNow, historyNow * rise + amountNext * (1.0f - rise),
                                              historyNow + (amountNext - historyNow) * historyFallWeight);
        // Stopped bands keep the 0 that stop gave them, and so write 0 into amounts.
        amountNow = vec::blend (moving, amountNext, amountNow);
        historyNow = vec::blend (moving, historyNext, historyNow);

        vec::store (amounts[chunk], amountNow);
        if (chunk == 0)
            vec::store (firstThresholdsDb, thresholdNow);
    }
    meanLevelDb = mean;
    meanCount = count;
    amount = amountNow;
    history = historyNow;
}

void designRegion (Biquad& out, int type, double sampleRate, double freq, double q, double minQ) noexcept
{
    // The detector's frequency stays within the range the section can be designed for, even when
    // the band's own setting lies outside it.
    const double fc = freq < 20.0 ? 20.0 : std::min (freq, FreeEq::highestDesignHz (sampleRate));

    if (type == FreeEq::lowShelf || type == FreeEq::highPass)
        FreeEq::lowPassSection (out, sampleRate, fc, FreeEq::butterworthQ);
    else if (type == FreeEq::highShelf || type == FreeEq::lowPass || type == FreeEq::air)
        FreeEq::highPassSection (out, sampleRate, fc, FreeEq::butterworthQ);
    else
        FreeEq::bandPassSection (out, sampleRate, fc, std::clamp (q, minQ, (double) FreeEq::highestQ));
}
} // namespace qm
