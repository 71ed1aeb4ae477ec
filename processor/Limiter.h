#pragma once

#include "processor/Chunks.h"

#include <algorithm>
#include <cmath>

struct LimiterControls
{
    bool on = true;
    float ceilingDb = -1.0f;
    float outputDb = 0.0f;
};

// Output gain and an instant-attack peak ceiling on the final output.
class Limiter
{
public:
    void prepare (double sampleRate);
    void reset();
    void begin (const LimiterControls& controls);

    float outputGain() const noexcept { return outGain; }

    void process (float* const* channels, int numChannels, int numSamples) noexcept
    {
        if (on)
        {
            limit (channels, numChannels, numSamples);
            return;
        }
        const float gainOut = outGain; // a local: the stores below could otherwise alias it
        for (int c = 0; c < numChannels; ++c)
            for (int i = 0; i < numSamples; ++i)
                channels[c][i] *= gainOut;
    }

    // Largest gain reduction of the last processed block, in positive dB (at most 100).
    float grMaxDb() const noexcept { return std::min (-20.0f * std::log10 (lowestGain), 100.0f); }

    // The running limiter gain; exposed for metering and tests.
    float gain() const noexcept { return G; }

private:
    // Peaks and targets four at a time, the gain's recurrence alone, then the gains applied.
    // Constants and state are locals: stores to the channels could otherwise alias the members.
    void limit (float* const* channels, int numChannels, int numSamples) noexcept
    {
        const float gainOut = outGain;
        const float limit = ceiling;
        float g = G;
        float lowest = lowestGain;

        chunks::forEach (numSamples, [&] (int from, int length)
        {
            float gains[chunks::length];
            for (int i = 0; i < length; ++i)
            {
                float peak = 0.0f;
                for (int c = 0; c < numChannels; ++c)
                    peak = std::max (peak, std::abs (channels[c][from + i]) * gainOut);
                gains[i] = peak > limit ? limit / peak : 1.0f;
            }

            for (int i = 0; i < length; ++i)
            {
                const float target = gains[i];
                g = target < g ? target : release * g + releaseRest * target;
                lowest = std::min (lowest, g);
                gains[i] = g;
            }

            // The bounds only absorb the last rounding step of gain times sample.
            for (int c = 0; c < numChannels; ++c)
            {
                float* const x = channels[c] + from;
                for (int i = 0; i < length; ++i)
                    x[i] = std::min (std::max (x[i] * gainOut * gains[i], -limit), limit);
            }
        });

        G = g;
        lowestGain = lowest;
    }

    static float decibelsToGain (float db) noexcept { return db <= -100.0f ? 0.0f : std::pow (10.0f, db / 20.0f); }

    double sampleRate = 48000.0;
    bool on = true;
    float ceiling = 1.0f;
    float outGain = 1.0f;
    float release = 0.0f, releaseRest = 1.0f;
    float G = 1.0f;
    float lowestGain = 1.0f;
};
