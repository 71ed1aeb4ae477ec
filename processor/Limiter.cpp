#include "processor/Limiter.h"

#include "dsp/FiniteState.h"
#include "processor/Chunks.h"

void Limiter::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    release = (float) std::exp (-1.0 / (0.06 * sampleRate));
    releaseRest = 1.0f - release;
    reset();
}

void Limiter::reset()
{
    G = 1.0f;
    lowestGain = 1.0f;
}

bool Limiter::finite() const noexcept { return qm::finite::all (G, lowestGain); }

void Limiter::begin (const LimiterControls& controls)
{
    on = controls.on;
    if (controls.ceilingDb != ceilingDb)
    {
        ceilingDb = controls.ceilingDb;
        ceiling = decibelsToGain (ceilingDb);
    }
    if (controls.outputDb != outputDb)
    {
        outputDb = controls.outputDb;
        outGain = decibelsToGain (outputDb);
    }
    lowestGain = 1.0f;
}

void Limiter::process (float* const* channels, int numChannels, int numSamples) noexcept
{
    numChannels = std::min (numChannels, 2);
    if (numChannels <= 0)
        return;
    if (on)
        limit (channels, numChannels, numSamples);
    else
        scale (channels, numChannels, numSamples);
}

void Limiter::scale (float* const* channels, int numChannels, int numSamples) const noexcept
{
    const float gainOut = outGain; // a local: the stores below could otherwise alias it
    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < numSamples; ++i)
            channels[c][i] *= gainOut;
}

// Constants and state are locals: stores to the channels could otherwise alias the members.
void Limiter::limit (float* const* channels, int numChannels, int numSamples) noexcept
{
    const float gainOut = outGain;
    const float limit = ceiling;
    const float keep = release, rest = releaseRest;
    float g = G;
    float lowest = lowestGain;

    chunks::forEach (numSamples, [&] (int from, int length)
    {
        // In mono both name channel 0, which changes no peak.
        const float* const left = channels[0] + from;
        const float* const right = channels[numChannels - 1] + from;
        float gains[chunks::length];
        int over = 0; // an int: a bool here keeps the loop from vectorising
        for (int i = 0; i < length; ++i)
        {
            const float peak = std::max (std::max (0.0f, std::abs (left[i]) * gainOut), std::abs (right[i]) * gainOut);
            over |= peak > limit;
            gains[i] = peak > limit ? limit / peak : 1.0f;
        }

        // At rest (a gain of exactly 1 and no peak over the ceiling) every step gives
        // keep + rest, which is exactly 1: rest is 1 - keep, exact for keep above 1/2.
        if (over || g < 1.0f)
        {
            for (int i = 0; i < length; ++i)
            {
                const float target = gains[i];
                g = target < g ? target : keep * g + rest * target;
                lowest = std::min (lowest, g);
                gains[i] = g;
            }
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
