#pragma once

#include "dsp/Biquad.h"

#include <atomic>

// Where Low Lock writes its 20 ms meter history (arrays owned by the processor).
struct LowLockHistory
{
    static constexpr int size = 300;
    float* in;
    float* out;
    float* gain;
    float* ref;
    std::atomic<int>* pos;
};

struct LowLockControls
{
    float lockPercent = 40.0f;
    float lowGainDb = 0.0f;
    bool autoGain = true;
    bool bypassed = false;
};

// Evens out the low band (below 150 Hz) note by note against a learnt reference level.
class LowLock
{
public:
    explicit LowLock (LowLockHistory history) : history (history) {}

    void prepare (double sampleRate);
    void reset();

    // Per block: turns the controls into constants and starts the block's metering.
    void begin (const LowLockControls& controls, int numChannels);

    // One frame of sub-filtered samples (numChannels of begin), processed in place.
    void process (float* frame) noexcept { (void) frame; }

    float cutMaxDb() const noexcept { return 0.0f; }
    float autoGainDb() const noexcept { return 0.0f; }

private:
    LowLockHistory history;
    double sampleRate = 48000.0;
    int numChannels = 2;
};
