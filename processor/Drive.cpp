#include "processor/Drive.h"

void Drive::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    reset();
}

void Drive::reset() {}

void Drive::begin (const DriveControls& controls)
{
    (void) controls;
}
