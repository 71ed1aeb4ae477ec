#pragma once

#include "dsp/Biquad.h"

// Fourth-order Butterworth high-pass at the `sub` frequency, two sections per channel.
class SubFilter
{
public:
    void prepare (double sampleRate);
    void reset();

    // Per block: recomputes the coefficients only when the frequency changed.
    void setFrequency (float hz);

    float process (int channel, float x) noexcept
    {
        auto& s = sections[channel];
        return s[1].process (s[0].process (x));
    }

private:
    double sampleRate = 48000.0;
    float cachedHz = -1.0f;
    qm::Biquad sections[2][2];
};
