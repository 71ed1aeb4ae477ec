#include "stages/Limiter.h"

#include "dsp/FiniteState.h"
#include "dsp/OnePole.h"
#include "dsp/vector/Lanes.h"
#include "dsp/vector/Chunks.h"

namespace
{
constexpr double limiterReleaseSeconds = 0.06;
} // namespace

void Limiter::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    release = (float) qm::onePole (limiterReleaseSeconds, sampleRate);
    releaseRest = 1.0f - release;
    reset();
}

void Limiter::reset()
{
    G = 1.0f;
    lowestGain = 1.0f;
}

bool Limiter::finite() const noexcept { return qm::finite::all (G, lowestGain); }

void Limiter::begin (const Controls& controls)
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

// The passes over the samples pay for 256-bit vectors.
void Limiter::process (float* left, float* right, int numSamples) noexcept
{
    vec::wide ([&]
    {
        if (on)
            limit (left, right, numSamples);
        else
            scale (left, right, numSamples);
    });
}

void Limiter::scale (float* left, float* right, int numSamples) const noexcept
{
    const float gainOut = outGain; // a local: the stores below could otherwise alias it
    for (float* x : { left, right })
        for (int i = 0; i < numSamples; ++i)
            x[i] *= gainOut;
}

// Constants and state are locals: stores to the channels could otherwise alias the members.
void Limiter::limit (float* left, float* right, int numSamples) noexcept
{
    const float gainOut = outGain;
    const float limit = ceiling;
    const float keep = release, rest = releaseRest;
    float g = G;
    float lowest = lowestGain;

    chunks::forEach (numSamples, [&] (int from, int length)
    {
        float* const l = left + from;
        float* const r = right + from;
        float gains[chunks::length];
        int over = 0; // an int: a bool here keeps the loop from vectorising
        for (int i = 0; i < length; ++i)
        {
            const float peak = std::max (std::max (0.0f, std::abs (l[i]) * gainOut), std::abs (r[i]) * gainOut);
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
        for (float* x : { l, r })
            for (int i = 0; i < length; ++i)
                x[i] = std::min (std::max (x[i] * gainOut * gains[i], -limit), limit);
    });

    G = g;
    lowestGain = lowest;
}
