#pragma once

#include "dsp/Biquad.h"
#include "dsp/FreeEq.h"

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

// Derives attack and release factors of a dynamic band, automatic or manual.
void setBallistics (BandSnapshot& band, double sampleRate, float attackMs, bool autoAttack, float releaseMs) noexcept;

// Factors that depend only on the sample rate.
struct DynTimings
{
    float historyRise = 0.0f; // 200 ms
    float meanWindow = 0.0f;  // 3000 ms

    static DynTimings forSampleRate (double sampleRate) noexcept;
};

// Level detection and gain movement of a dynamic band.
class BandDynamics
{
public:
    struct Reading
    {
        float levelDb;
        float thresholdDb;
    };

    // The automatic attack and release of a band at a frequency (taken as 20 Hz below that): a
    // cycle and a bit at the bottom, shorter up the spectrum, within 1 to 20 and 40 to 400 ms.
    static double automaticAttackMs (double freq) noexcept;
    static double automaticReleaseMs (double freq) noexcept;

    void reset() noexcept;
    bool finite() const noexcept;

    // Per block: the detector follows the band's region, the envelope's decay its frequency.
    void setUp (const BandSnapshot& band, double sampleRate) noexcept;

    // Leaves the dynamic state; returns whether the gain had moved away from the static one.
    bool stop() noexcept;

    static constexpr int detectedTogether = 4;

    // Largest detector output of every chunk of a stretch, over both channels, for up to
    // detectedTogether bands: all their channels run side by side, so that the detector
    // recurrences overlap. The peak of bands[k] in chunk c goes to peaks[c * stride + k].
    static void detect (BandDynamics* const* bands, int count, const float* left, const float* right, int length,
                        float* peaks, int stride) noexcept;

    // Moves the envelope, the threshold statistics and the amount by one chunk.
    Reading update (float peak, const BandSnapshot& band, const DynTimings& timings) noexcept;

    float amount() const noexcept { return amountNow; }

private:
    struct DetectorKey
    {
        float freq = -1.0f, q = 0.0f, type = 0.0f;
    };

    float thresholdInEffect (const BandSnapshot& band) const noexcept;
    void learnLevel (float levelDb, const DynTimings& timings) noexcept;
    void moveAmount (float target, const BandSnapshot& band, const DynTimings& timings) noexcept;

    Biquad detector[2];
    DetectorKey detectorKey;
    float envelopeNow = 0.0f;
    float amountNow = 0.0f;
    float history = 0.0f;
    float meanLevelDb = -200.0f;
    int meanCount = 0;
    float envDecay = 0.0f;
};

// One section that isolates the region a band works on: below a low shelf or high pass, above a
// high shelf, low pass or air band, around a bell (band-pass, Q at least minQ). Used by the
// detectors and by the audition filter; the frequency is kept within 20 Hz .. 0.45 x sample rate.
void designRegion (Biquad& out, int type, double sampleRate, double freq, double q, double minQ) noexcept;
} // namespace qm
