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
    change.setLength (qm::glides::steps (qm::glides::switchSeconds, sampleRate));
    reset();
}

void Limiter::reset()
{
    G = nextG = 1.0f;
    lowestGain = 1.0f;
    startAtSettings = true;
}

bool Limiter::finite() const noexcept { return qm::finite::all (G, nextG, lowestGain); }

void Limiter::begin (const Controls& controls)
{
    wanted.on = controls.on;
    if (controls.ceilingDb != requested.ceilingDb)
        wanted.ceiling = decibelsToGain (controls.ceilingDb);
    if (controls.outputDb != requested.outputDb)
        wanted.outGain = decibelsToGain (controls.outputDb);
    requested = controls;

    if (startAtSettings)
    {
        now = wanted;
        change.jumpTo (false);
        outGainNow = now.outGain;
        startAtSettings = false;
    }
    lowestGain = 1.0f;
}

// The passes over the samples pay for 256-bit vectors.
void Limiter::process (float* left, float* right, int numSamples) noexcept
{
    vec::wide ([&]
    {
        chunks::forEach (numSamples, [&] (int from, int length)
        {
            moveOn();
            if (changing())
                fade (left + from, right + from, length);
            else
                run (now, G, left + from, right + from, length);
        });
    });
}

void Limiter::moveOn() noexcept
{
    if (changing() && ! change.active())
    {
        now = next;
        G = nextG;
        change.jumpTo (false);
        outGainNow = now.outGain;
    }
    if (! changing() && ! wanted.sameAs (now))
    {
        next = wanted;
        nextG = G;
        change.fadeTo (true);
    }
}

// Both ways over the stretch, mixed.
void Limiter::fade (float* left, float* right, int numSamples) noexcept
{
    float shares[chunks::length];
    change.shares (shares, numSamples);
    float faded[2][chunks::length];
    std::copy_n (left, numSamples, faded[0]);
    std::copy_n (right, numSamples, faded[1]);
    run (now, G, left, right, numSamples);
    run (next, nextG, faded[0], faded[1], numSamples);
    qm::Crossfade::mix (left, faded[0], shares, numSamples);
    qm::Crossfade::mix (right, faded[1], shares, numSamples);
    outGainNow = now.outGain + shares[numSamples - 1] * (next.outGain - now.outGain);
}

void Limiter::run (const Setting& setting, float& gain, float* left, float* right, int numSamples) noexcept
{
    if (setting.on)
        limit (left, right, numSamples, setting.outGain, setting.ceiling, gain);
    else
        scale (left, right, numSamples, setting.outGain);
}

void Limiter::scale (float* left, float* right, int numSamples, float gainOut) noexcept
{
    for (float* x : { left, right })
        for (int i = 0; i < numSamples; ++i)
            x[i] *= gainOut;
}

// Constants and state are locals: stores to the channels could otherwise alias the members.
void Limiter::limit (float* left, float* right, int numSamples, float gainOut, float ceilingGain, float& gain) noexcept
{
    const float limit = ceilingGain;
    const float keep = release, rest = releaseRest;
    float g = gain;
    float lowest = lowestGain;

    float gains[chunks::length];
    int over = 0; // an int: a bool here keeps the loop from vectorising
    for (int i = 0; i < numSamples; ++i)
    {
        const float peak = std::max (std::max (0.0f, std::abs (left[i]) * gainOut), std::abs (right[i]) * gainOut);
        over |= peak > limit;
        gains[i] = peak > limit ? limit / peak : 1.0f;
    }

    // At rest (a gain of exactly 1 and no peak over the ceiling) every step gives
    // keep + rest, which is exactly 1: rest is 1 - keep, exact for keep above 1/2. Every gain is 1
    // then, and every sample times the output gain lies within the bounds already. Released from
    // a grab, the gain comes to rest a hair under 1 instead, where the step rounds back to the
    // gain it started from: with no peak over the ceiling it holds there for the whole stretch,
    // and every sample times the two gains lies within the bounds as well.
    if (! over && ! (g < 1.0f))
    {
        scale (left, right, numSamples, gainOut);
    }
    else if (! over && g == keep * g + rest)
    {
        lowest = std::min (lowest, g);
        for (float* x : { left, right })
            for (int i = 0; i < numSamples; ++i)
                x[i] = x[i] * gainOut * g;
    }
    else
    {
        for (int i = 0; i < numSamples; ++i)
        {
            const float target = gains[i];
            g = target < g ? target : keep * g + rest * target;
            lowest = std::min (lowest, g);
            gains[i] = g;
        }

        // The bounds only absorb the last rounding step of gain times sample.
        for (float* x : { left, right })
            for (int i = 0; i < numSamples; ++i)
                x[i] = std::min (std::max (x[i] * gainOut * gains[i], -limit), limit);
    }

    gain = g;
    lowestGain = lowest;
}
