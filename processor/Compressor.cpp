#include "processor/Compressor.h"

void Compressor::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    reset();
}

void Compressor::reset() {}

void Compressor::begin (const CompressorControls& controls, int channels)
{
    (void) controls;
    numChannels = channels;
}
