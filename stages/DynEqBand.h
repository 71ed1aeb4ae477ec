#pragma once

#include "dsp/Biquad.h"
#include "dsp/FreeEq.h"
#include "dsp/SectionChain.h"
#include "dsp/vector/Lanes.h"
#include "dsp/vector/SectionLanes.h"
#include "params/ParamIds.h"

#include <algorithm>
#include <cmath>

namespace qm
{
// Dynamic quantities move once per chunk of this many samples; only the filters run per sample.
inline constexpr int dynChunk = 16;

// Smoothing factor per chunk for a time constant of `ms` milliseconds (also for a shorter chunk).
float chunkFactor (double sampleRate, double ms) noexcept;

// One band's settings as read at the start of a block; the block works only from these.
struct BandSnapshot
{
    bool active = false;
    bool dynamic = false;
    int type = FreeEq::bell;
    float freq = 1000.0f;
    float gain = 0.0f;
    float q = 1.0f;
    float range = 0.0f;
    float threshold = 0.0f;
    float attackCoef = 0.0f;
    float releaseCoef = 0.0f;
    float historyFallWeight = 0.0f; // 1 - releaseCoef^(1/4): the history falls four times slower
    bool autoThreshold = false;
    bool autoRelease = false;
};

// The attack and release factors of a dynamic band, automatic or manual. They take three
// exponentials, so they are kept while what they come from stands.
class Ballistics
{
public:
    void setInto (BandSnapshot& band, double sampleRate, float attackMs, bool autoAttack, float releaseMs) noexcept;

private:
    struct From
    {
        double sampleRate = 0.0;
        float freq = -1.0f, attackMs = 0.0f, releaseMs = 0.0f;
        bool autoAttack = false, autoRelease = false;

        bool operator== (const From& o) const noexcept
        {
            return sampleRate == o.sampleRate && freq == o.freq && attackMs == o.attackMs && releaseMs == o.releaseMs
                && autoAttack == o.autoAttack && autoRelease == o.autoRelease;
        }
    };
    From from;
    float attackCoef = 0.0f, releaseCoef = 0.0f, historyFallWeight = 0.0f;
};

// Factors that depend only on the sample rate.
struct DynTimings
{
    float historyRise = 0.0f; // 200 ms
    float meanWindow = 0.0f;  // 3000 ms

    static DynTimings forSampleRate (double sampleRate) noexcept;
};

// Level detection and gain movement of the equaliser's bands, all of them side by side: band b in
// lane b of the followers, its two channels in lanes 2 (b % 4) and 2 (b % 4) + 1 of the detectors
// of bands b / 4 x 4 to b / 4 x 4 + 3. Only the bands set up for the block move; the others keep
// their states as they were, for when they follow their level again.
class DynamicBands
{
public:
    static constexpr int numBands = ids::numBands;

    // The automatic attack and release of a band at a frequency (taken as 20 Hz below that): a
    // cycle and a bit at the bottom, shorter up the spectrum, within 1 to 20 and 40 to 400 ms.
    static double automaticAttackMs (double freq) noexcept;
    static double automaticReleaseMs (double freq) noexcept;

    // Every band at rest, as if it had heard nothing.
    void reset() noexcept;
    bool finite() const noexcept;

    // Per block, one or the other for every band. Set up, the band follows its level: its detector
    // follows the band's region, its envelope's decay its frequency, its ballistics and threshold
    // its settings. Stopped, its amount and history go back to 0.
    void setUp (int band, const BandSnapshot& settings, double sampleRate) noexcept;
    void stop (int band) noexcept;

    // The chunks of a stretch, at most.
    static constexpr int maxChunks = SectionChain::maxChunks;

    // The level in dB of every band set up in every chunk of a stretch, levelsDb[chunk][band]: the
    // largest output of its detector over both channels, held by its envelope. The detectors of
    // all bands run side by side, so that their recurrences overlap, and the levels of a chunk are
    // worked out while the detectors go on with the next.
    void measure (const float* left, const float* right, int length, float (*levelsDb)[numBands]) noexcept;

    // Moves the threshold statistics and the amount of every band set up through the chunks of a
    // stretch from their levels: amounts[chunk][band] (0 to 1 of the band's range), and the
    // threshold each band worked against in the first chunk.
    void follow (const float (*levelsDb)[numBands], int numChunks, const DynTimings& timings,
                 float (*amounts)[numBands], float* firstThresholdsDb) noexcept;

private:
    using Lanes = vec::Lanes<float, numBands>;
    using Mask = vec::MaskOf<Lanes>;
    using Detectors = SectionLanes<vec::Lanes<float, 8>>;
    static constexpr int bandsPerDetectors = 4;
    static constexpr int numDetectors = numBands / bandsPerDetectors;

    // The settings the detector and the envelope's decay were last worked out for; prepare resets
    // it, so a new rate works them out again.
    struct DetectorKey
    {
        float freq = -1.0f, q = 0.0f, type = 0.0f;
    };

    void setMoving (int band, bool moves) noexcept;
    // Whether any band of a group of detectors is set up.
    bool groupMoves (int group) const noexcept;
    // measure() over `count` groups of detectors, the first of group g being band firstBands[g].
    template <int count>
    void measureGroups (const int* firstBands, const float* left, const float* right, int length,
                        float (*levelsDb)[numBands]) noexcept;
    // The level of a band set up in a chunk where its detector's largest output was `peak`.
    float levelOf (int band, float peak) noexcept;
    void followLanes (const float (*levelsDb)[numBands], int numChunks, const DynTimings& timings,
                      float (*amounts)[numBands], float* firstThresholdsDb) noexcept;

    Detectors detectors[numDetectors] {};
    DetectorKey detectorKeys[numBands] {};
    Mask detectorsMoving[numDetectors] {}; // the lanes of the bands set up

    Lanes envelope {}, amount {}, history {}, meanLevelDb {};
    Mask meanCount {};
    Mask moving {};

    // The block's settings of the bands set up.
    Lanes envDecay {}, attack {}, release {}, historyFallWeight {}, threshold {};
    Mask autoThreshold {}, autoRelease {};
};

// One section that isolates the region a band works on: below a low shelf or high pass, above a
// high shelf, low pass or air band, around a bell (band-pass, Q at least minQ). Used by the
// detectors and by the audition filter; the frequency is kept within 20 Hz .. 0.45 x sample rate.
void designRegion (Biquad& out, int type, double sampleRate, double freq, double q, double minQ) noexcept;
} // namespace qm
