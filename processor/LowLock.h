#pragma once

#include "dsp/WideVectors.h"
#include "processor/BiquadLanes.h"
#include "processor/LevelMath.h"
#include "processor/SubFilter.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

// Where Low Lock writes its 20 ms meter history (arrays owned by the processor).
struct LowLockHistory
{
    static constexpr int size = 300;
    static constexpr float floorDb = -120.0f;      // levels of a window in which nothing played
    static constexpr float noReferenceDb = -200.0f; // before a normal note level is established

    float* in;
    float* out;
    float* gain;
    float* ref;
    std::atomic<int>* pos;

    // Every entry as written while nothing plays, so a meter opened before any audio shows silence.
    void clear() const noexcept
    {
        std::fill (in, in + size, floorDb);
        std::fill (out, out + size, floorDb);
        std::fill (gain, gain + size, 0.0f);
        std::fill (ref, ref + size, noReferenceDb);
        pos->store (0);
    }
};

struct LowLockControls
{
    float lockPercent = 40.0f;
    float lowGainDb = 0.0f;
    bool autoGain = true;
    bool bypassed = false;
};

// Evens out the low band (below 150 Hz) note by note against a learnt reference level.
class LowLock
{
public:
    // Fourth-order Linkwitz-Riley split at 150 Hz: low and high add up to an all-pass copy.
    // Both bands of both channels run as the four lanes of each section.
    struct Crossover
    {
        static constexpr int lowLane = 0;
        static constexpr int highLane = 2;

        void prepare (double sampleRate);
        void reset();

        // Both bands of a stereo frame.
        void split (const float* frame, float* low, float* high) noexcept
        {
            float lanes[4] { frame[0], frame[1], frame[0], frame[1] };
            sections[0].process (lanes);
            sections[1].process (lanes);
            for (int c = 0; c < 2; ++c)
            {
                low[c] = lanes[lowLane + c];
                high[c] = lanes[highLane + c];
            }
        }

        qm::BiquadLanes<4> sections[2];
    };

    explicit LowLock (LowLockHistory arrays) : history (arrays) { history.clear(); }

    void prepare (double sampleRate);
    void reset();
    // False once a non-finite value has entered the stage's state.
    bool finite() const noexcept;

    // Per block: turns the controls into constants and starts the block's metering.
    void begin (const LowLockControls& controls, int numChannels);

    // The channels of begin in place, starting with the sub filter in front of the crossover.
    void process (SubFilter& subFilter, float* const* channels, int numSamples) noexcept;

    float cutMaxDb() const noexcept { return cutMax; }
    float autoGainDb() const noexcept { return levels::powerToDb (autoGainRatio); }

private:
    LowLockHistory history;
    double sampleRate = 48000.0;
    int numChannels = 2;
    Crossover crossover;

    // Depend on the sample rate only.
    float detectorCoeff = 0.0f;
    float attackCoeff = 0.0f;
    float releaseCoeff = 0.0f;
    double autoCoeff = 0.0;
    double secondsPerSample = 0.0;
    double shortReferenceWeight = 0.0;
    double longReferenceWeight = 0.0;
    int windowLength = 1;

    // Per block.
    float detectorWeight = 0.0f;
    float amount = 0.0f;
    float appliedLowGainDb = std::numeric_limits<float>::quiet_NaN(); // what lowGain follows
    float lowGain = 1.0f;
    float lowPower = 1.0f;
    bool lockActive = false;
    bool autoOn = false;
    bool split = false;

    // Detector, reference and gain. The reference and the loudness averages move by a few
    // millionths of their value per sample, which single precision would round away.
    // The passes copy these into locals, so that the compiler keeps them in registers.
    struct Reference
    {
        double level = 0.0;
        double noteTime = 0.0;
    };

    struct Averages
    {
        double in = 0.0;
        double out = 0.0;
    };

    struct Window
    {
        float inPeak = LowLockHistory::floorDb;
        float outPeakPower = 0.0f; // kept as power, so the output level needs no logarithm per sample
        float gainExt = 0.0f;
        int counter = 0;
    };

    float ms = 0.0f;
    Reference reference;
    float gain = 0.0f;
    Averages averages;
    float autoGainRatio = 1.0f; // of the low band's power

    // Metering.
    float cutMax = 0.0f;
    Window window;

    // One stretch of the block (at most chunks::length samples), pass by pass.
    struct Stretch;
    DEEPLINE_WIDE_VECTORS void detect (SubFilter& subFilter, float* const* channels, Stretch& s) noexcept;
    DEEPLINE_WIDE_VECTORS void follow (Stretch& s) noexcept;
    DEEPLINE_WIDE_VECTORS void average (Stretch& s) noexcept;
    DEEPLINE_WIDE_VECTORS void meter (const Stretch& s) noexcept;
    void takeDeepestCut (const float* cut, int n) noexcept;
    DEEPLINE_WIDE_VECTORS void mix (float* const* channels, const Stretch& s) const noexcept;

    // Once normal notes have played this long, the note timer decides nothing any more: the
    // reference moves at its slowest, every level counts against it and the meter shows it.
    static constexpr double settledSeconds = 15.0;

    template <bool settled>
    void followStretch (Stretch& s) noexcept;

    // Follows the reference and the note timer; returns whether the sample counts as a note
    // and sets the attenuation target. A settled reference leaves the timer where it is.
    template <bool settled>
    bool track (Reference& r, float levelDb, float& target) const noexcept
    {
        const bool counted = (! settled && r.noteTime < 0.3) || levelDb > r.level - 18.0;

        if (! settled && r.noteTime < 0.05)
        {
            r.level = levelDb;
            r.noteTime += secondsPerSample;
        }
        else if (levelDb > r.level - 8.0)
        {
            if (! settled)
                r.noteTime += secondsPerSample;
            r.level += (settled ? longReferenceWeight : referenceWeight (r.noteTime)) * (levelDb - r.level);
        }
        else if (levelDb > r.level - 30.0)
        {
            r.level -= secondsPerSample;
        }

        if (counted && (settled || r.noteTime > 0.3))
            target = std::max (-10.0f, std::min (0.0f, amount * (float) (r.level - levelDb)));

        return counted;
    }

    // 1 - exp (-1 / (tau x rate)): the longer normal notes have played, the slower the reference
    // moves (tau from 0.3 s to 15 s). The series is exact to double precision for these steps.
    double referenceWeight (double noteTime) const noexcept
    {
        if (noteTime < 0.3)
            return shortReferenceWeight;
        if (noteTime >= settledSeconds)
            return longReferenceWeight;
        const double x = secondsPerSample / noteTime;
        return x * (1.0 - 0.5 * x + x * x / 6.0);
    }

    void writeHistory (const Window& w, float referenceDb) noexcept;
};
