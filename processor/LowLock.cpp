#include "processor/LowLock.h"

void LowLock::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    reset();
}

void LowLock::reset() {}

void LowLock::begin (const LowLockControls& controls, int channels)
{
    (void) controls;
    numChannels = channels;
}
