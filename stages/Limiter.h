#pragma once

#include "dsp/Glide.h"
#include "params/ParamDefaults.h"

#include <algorithm>
#include <cmath>
#include <limits>

// Output gain and an instant-attack peak ceiling on the final output. A change of settings is a
// crossfade from the limiter at the old settings to the limiter at the new ones, each with a gain
// of its own: on a tone below the ceiling that is an S-curve of the output gain, and where the
// signal meets the ceiling the new ceiling's first grab is faded in rather than heard.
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

    // Per block. The first call after prepare or reset starts at the settings given, with no fade.
    void begin (const Controls& controls);

    // The output gain where it stands: its setting at rest, the gain of the last sample processed
    // while a change fades in.
    float outputGain() const noexcept { return outGainNow; }

    // Both channels in place: the output gain, then the ceiling while on.
    void process (float* left, float* right, int numSamples) noexcept;

    // Largest gain reduction of the last processed block, in positive dB (at most 100).
    float grMaxDb() const noexcept { return std::min (-20.0f * std::log10 (lowestGain), 100.0f); }

private:
    // The settings as gains.
    struct Setting
    {
        bool on = true;
        float ceiling = 1.0f;
        float outGain = 1.0f;

        bool sameAs (const Setting& other) const noexcept
        {
            return on == other.on && ceiling == other.ceiling && outGain == other.outGain;
        }
    };

    // At the start of a stretch: a fade that has arrived ends, and one towards settings that
    // differ from the present ones begins. Settings that change on the way wait for it to end.
    void moveOn() noexcept;
    bool changing() const noexcept { return change.second(); }
    void fade (float* left, float* right, int numSamples) noexcept;

    // One stretch of at most chunks::length samples at one setting; `gain` is the limiter gain of
    // that setting's way, carried on while it limits and left as it is while it is off.
    void run (const Setting& setting, float& gain, float* left, float* right, int numSamples) noexcept;
    // Peaks and targets, the gain's recurrence alone, then the gains applied: the first and last
    // passes vectorise.
    void limit (float* left, float* right, int numSamples, float gainOut, float ceilingGain, float& gain) noexcept;
    static void scale (float* left, float* right, int numSamples, float gainOut) noexcept;

    static float decibelsToGain (float db) noexcept { return db <= -100.0f ? 0.0f : std::pow (10.0f, db / 20.0f); }

    double sampleRate = 48000.0;
    bool startAtSettings = true;
    // What `wanted` was made from: its gains are worked out again only when these change.
    Controls requested { true, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::quiet_NaN() };
    Setting wanted;   // the latest settings
    Setting now;      // the settings in force, or faded from
    Setting next;     // the settings faded to
    qm::Crossfade change; // the share of `next`
    float outGainNow = 1.0f;
    float release = 0.0f, releaseRest = 1.0f;
    float G = 1.0f;        // the limiter gain at `now`
    float nextG = 1.0f;    // the limiter gain at `next`
    float lowestGain = 1.0f;
};
