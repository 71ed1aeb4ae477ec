#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <ostream>

class BassProcessor;

// Peak and RMS over every finite sample of every channel that passed; NaN and infinite samples
// are counted instead, as they have no level.
class LevelMeter
{
public:
    void add (const juce::AudioBuffer<float>& block);
    float peakDb() const;
    float rmsDb() const;
    juce::int64 nonFiniteSamples() const { return nonFinite; }

private:
    float peak = 0.0f;
    double sumOfSquares = 0.0;
    juce::int64 samples = 0;
    juce::int64 nonFinite = 0;
};

struct RenderStats
{
    LevelMeter input, output;
    float compressorMaxDb = 0.0f; // largest per-block compGrMax
    float lowLockMaxDb = 0.0f;    // largest per-block lockCutMax
    float limiterMaxDb = 0.0f;    // largest per-block limGrMax
    bool levelMatchOn = false;    // at the end
    float levelMatchEndDb = 0.0f, levelMatchLowestDb = 0.0f, levelMatchHighestDb = 0.0f; // the trim, per block
    double cpuSeconds = 0.0;      // processing time only, not file access
    double audioSeconds = 0.0;
};

void printSummary (std::ostream& out, const RenderStats& stats);
void printLearnedSettings (std::ostream& out, BassProcessor& processor);
