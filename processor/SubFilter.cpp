#include "processor/SubFilter.h"

void SubFilter::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    reset();
}

void SubFilter::reset()
{
    for (auto& channel : sections)
        for (auto& s : channel)
            s.clear();
    cachedHz = -1.0f;
}

void SubFilter::setFrequency (float hz)
{
    (void) hz;
}
