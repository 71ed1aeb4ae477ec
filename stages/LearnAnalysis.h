#pragma once

#include "stages/Compressor.h"
#include "stages/LearnCapture.h"

// The compressor settings learnt from one listening pass.
struct LearnResult
{
    float thresholdDb;
    float ratio;
    float attackMs;
    float releaseMs;
};

struct LearnOutcome
{
    bool write = false; // false when the material was too quiet or too short to learn from
    LearnResult result {};
};

// Turns one full listening pass (one peak level in dB per millisecond) into compressor settings
// for the given style: threshold and ratio from the level
// distribution, attack from how fast notes rise, release from how fast they decay and how often
// they start.
LearnOutcome analyseLearn (const float (&db)[LearnCapture::capacity], Compressor::Style style);
