#include "processor/Limiter.h"

void Limiter::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    reset();
}

void Limiter::reset() {}

void Limiter::begin (const LimiterControls& controls)
{
    (void) controls;
}

void Limiter::process (float* const* channels, int numChannels, int numSamples) noexcept
{
    (void) channels; (void) numChannels; (void) numSamples;
}
