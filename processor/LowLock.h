#pragma once

#include "processor/BiquadLanes.h"
#include "processor/LevelMath.h"

#include <algorithm>
#include <atomic>
#include <cmath>

// Where Low Lock writes its 20 ms meter history (arrays owned by the processor).
struct LowLockHistory
{
    static constexpr int size = 300;
    float* in;
    float* out;
    float* gain;
    float* ref;
    std::atomic<int>* pos;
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

        float low (int channel, float x) noexcept { return band (lowLane + channel, x); }
        float high (int channel, float x) noexcept { return band (highLane + channel, x); }

        qm::BiquadLanes<4> sections[2];

    private:
        float band (int lane, float x) noexcept { return sections[1].process (lane, sections[0].process (lane, x)); }
    };

    explicit LowLock (LowLockHistory arrays) : history (arrays) {}

    void prepare (double sampleRate);
    void reset();

    // Per block: turns the controls into constants and starts the block's metering.
    void begin (const LowLockControls& controls, int numChannels);

    // One frame of sub-filtered samples (numChannels of begin), processed in place.
    void process (float* frame) noexcept
    {
        float in[2] {};
        for (int c = 0; c < numChannels; ++c)
            in[c] = frame[c];
        float low[2];
        float high[2];
        crossover.split (in, low, high);
        const float power = low[0] * low[0] + low[1] * low[1];

        ms = detectorWeight * power + detectorCoeff * ms;
        const float levelDb = levels::powerToDb (ms + 1.0e-12f);

        float target = 0.0f;
        const bool counted = levelDb > -60.0f && track (levelDb, target);

        gain = target + (gain > target ? attackCoeff : releaseCoeff) * (gain - target);
        const float gainLinear = levels::dbToGain (gain);

        if (autoOn && counted)
            updateAutoGain (gainLinear);

        float outputScale = lockActive ? gainLinear * gainLinear : 1.0f;
        if (split)
        {
            const float lowScale = lowGain * autoGainLinear * gainLinear;
            for (int c = 0; c < numChannels; ++c)
                frame[c] = lowScale * low[c] + high[c];
            outputScale *= lowPower * autoGainRatio;
        }

        meter (levelDb, outputScale);
    }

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
    float lowGain = 1.0f;
    float lowPower = 1.0f;
    bool lockActive = false;
    bool autoOn = false;
    bool split = false;

    // Detector, reference and gain. The reference and the loudness averages move by a few
    // millionths of their value per sample, which single precision would round away.
    float ms = 0.0f;
    double ref = 0.0;
    double noteTime = 0.0;
    float gain = 0.0f;
    float autoGainRatio = 1.0f; // of the low band's power
    float autoGainLinear = 1.0f;
    double avgIn = 0.0;
    double avgOut = 0.0;

    // Metering.
    float cutMax = 0.0f;
    float inPeak = -120.0f;
    float outPeakPower = 0.0f; // kept as power, so the output level needs no logarithm per sample
    float gainExt = 0.0f;
    int counter = 0;


    // Follows the reference and the note timer; returns whether the sample counts as a note
    // and sets the attenuation target.
    bool track (float levelDb, float& target) noexcept
    {
        const bool counted = noteTime < 0.3 || levelDb > ref - 18.0;

        if (noteTime < 0.05)
        {
            ref = levelDb;
            noteTime += secondsPerSample;
        }
        else if (levelDb > ref - 8.0)
        {
            noteTime += secondsPerSample;
            ref += referenceWeight() * (levelDb - ref);
        }
        else if (levelDb > ref - 30.0)
        {
            ref -= secondsPerSample;
        }

        if (counted && noteTime > 0.3)
            target = std::max (-10.0f, std::min (0.0f, amount * (float) (ref - levelDb)));

        return counted;
    }

    // 1 - exp (-1 / (tau x rate)): the longer normal notes have played, the slower the reference
    // moves (tau from 0.3 s to 15 s). The series is exact to double precision for these steps.
    double referenceWeight() const noexcept
    {
        if (noteTime < 0.3)
            return shortReferenceWeight;
        if (noteTime >= 15.0)
            return longReferenceWeight;
        const double x = secondsPerSample / noteTime;
        return x * (1.0 - 0.5 * x + x * x / 6.0);
    }

    void updateAutoGain (float gainLinear) noexcept
    {
        const double x = (1.0 - autoCoeff) * (double) ms;
        avgIn = autoCoeff * avgIn + x;
        avgOut = autoCoeff * avgOut + x * (double) (gainLinear * gainLinear);
        const float ratio = std::clamp ((float) ((avgIn + 1.0e-12) / (avgOut + 1.0e-12)), 1.0f, 10.0f);
        autoGainRatio = ratio;
        autoGainLinear = std::sqrt (ratio);
    }

    // outputScale: the power gain from the detected level to the output's low band.
    void meter (float levelDb, float outputScale) noexcept
    {
        cutMax = std::max (cutMax, -gain);
        const float shownGain = lockActive ? gain : 0.0f;
        inPeak = std::max (inPeak, levelDb);
        outPeakPower = std::max (outPeakPower, (ms + 1.0e-12f) * outputScale);
        if (std::abs (shownGain) > std::abs (gainExt))
            gainExt = shownGain;

        if (++counter >= windowLength)
            writeHistory();
    }

    void writeHistory() noexcept;
};
