#include "processor/BassProcessor.h"

void BassProcessor::timerCallback()
{
    applyModePreset();
    finishLearn();
}

void BassProcessor::applyModePreset() {}

void BassProcessor::finishLearn() {}
