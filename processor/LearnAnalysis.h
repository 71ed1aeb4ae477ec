#pragma once

// The compressor settings learnt from one listening pass.
struct LearnResult
{
    float thresholdDb;
    float ratio;
    float attackMs;
    float releaseMs;
};
