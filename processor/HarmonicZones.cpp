#include "processor/HarmonicZones.h"

void HarmonicZones::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    reset();
}

void HarmonicZones::reset() {}

void HarmonicZones::begin (const HarmonicControls& controls)
{
    (void) controls;
}
