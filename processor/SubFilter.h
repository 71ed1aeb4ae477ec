#pragma once

#include "processor/BiquadLanes.h"

// Fourth-order Butterworth high-pass at the `sub` frequency: two sections, both channels side by side.
class SubFilter
{
public:
    void prepare (double sampleRate);
    void reset();

    // False once a non-finite value has entered the stage's state.
    bool finite() const noexcept;

    // Per block: recomputes the coefficients only when the frequency changed.
    void setFrequency (float hz);

    // One stereo frame in place (a silent second channel costs nothing extra).
    void process (float* frame) noexcept
    {
        sections[0].process (frame);
        sections[1].process (frame);
    }

    // For stages that run the sections in a pipeline of their own.
    qm::BiquadLanes<2>& section (int index) noexcept { return sections[index]; }

private:
    double sampleRate = 48000.0;
    float cachedHz = -1.0f;
    qm::BiquadLanes<2> sections[2]; // lanes are the channels
};
