#pragma once

#include "params/ParamDefaults.h"

#include <algorithm>
#include <cmath>
#include <limits>

// Output gain and an instant-attack peak ceiling on the final output.
class Limiter
{
public:
    struct Controls
    {
        bool on = defaults::limiter == 1;
        float ceilingDb = defaults::ceiling;
        float outputDb = defaults::output;
    };

    void prepare (double sampleRate);
    void reset();

    // False once a non-finite value has entered the stage's state.
    bool finite() const noexcept;

    void begin (const Controls& controls);

    float outputGain() const noexcept { return outGain; }

    // Both channels in place: the output gain, then the ceiling while on.
    void process (float* left, float* right, int numSamples) noexcept;

    // Largest gain reduction of the last processed block, in positive dB (at most 100).
    float grMaxDb() const noexcept { return std::min (-20.0f * std::log10 (lowestGain), 100.0f); }

private:
    // Peaks and targets, the gain's recurrence alone, then the gains applied: the first and last
    // passes vectorise.
    void limit (float* left, float* right, int numSamples) noexcept;
    void scale (float* left, float* right, int numSamples) const noexcept;

    static float decibelsToGain (float db) noexcept { return db <= -100.0f ? 0.0f : std::pow (10.0f, db / 20.0f); }

    double sampleRate = 48000.0;
    bool on = true;
    // The gains follow their settings only when these change.
    float ceilingDb = std::numeric_limits<float>::quiet_NaN();
    float outputDb = std::numeric_limits<float>::quiet_NaN();
    float ceiling = 1.0f;
    float outGain = 1.0f;
    float release = 0.0f, releaseRest = 1.0f;
    float G = 1.0f;
    float lowestGain = 1.0f;
};
