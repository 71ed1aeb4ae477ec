#pragma once

#include "dsp/Biquad.h"
#include "dsp/vector/Cascade.h"

// Fourth-order Butterworth high-pass at the `sub` frequency: two sections for each channel.
class SubFilter
{
public:
    void prepare (double sampleRate);
    void reset();

    // False once a non-finite value has entered the stage's state.
    bool finite() const noexcept;

    // Per block: recomputes the coefficients only when the frequency changed.
    void setFrequency (float hz);

    // Both channels in place.
    void process (float* left, float* right, int numSamples) noexcept;

    // For a pass that runs them along with sections of its own.
    vec::ChannelSections asChannelSections() noexcept { return { sections, 2 }; }

private:
    double sampleRate = 48000.0;
    float cachedHz = -1.0f;
    qm::Biquad sections[2][2]; // [section][channel]
};
