#include "processor/Limiter.h"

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

void Limiter::begin (const LimiterControls& controls)
{
    on = controls.on;
    ceiling = decibelsToGain (controls.ceilingDb);
    outGain = decibelsToGain (controls.outputDb);
    lowestGain = 1.0f;
}
