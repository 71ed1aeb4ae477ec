#pragma once

#include "processor/BiquadLanes.h"

// Fourth-order Butterworth high-pass at the `sub` frequency: two sections, both channels side by side.
class SubFilter
{
public:
    void prepare (double sampleRate);
    void reset();

    // Per block: recomputes the coefficients only when the frequency changed.
    void setFrequency (float hz);

    // A block in place. Both channels share each step, so their recurrences overlap.
    void process (float* const* channels, int numChannels, int numSamples) noexcept
    {
        if (numChannels == 2)
        {
            // Local copies stay in registers; the members would go through memory every sample.
            qm::BiquadLanes<2> first = sections[0];
            qm::BiquadLanes<2> second = sections[1];
            for (int i = 0; i < numSamples; ++i)
            {
                float frame[2] { channels[0][i], channels[1][i] };
                first.process (frame);
                second.process (frame);
                channels[0][i] = frame[0];
                channels[1][i] = frame[1];
            }
            sections[0] = first;
            sections[1] = second;
        }
        else if (numChannels == 1)
        {
            for (int i = 0; i < numSamples; ++i)
                channels[0][i] = process (0, channels[0][i]);
        }
    }

    float process (int channel, float x) noexcept
    {
        return sections[1].process (channel, sections[0].process (channel, x));
    }

private:
    double sampleRate = 48000.0;
    float cachedHz = -1.0f;
    qm::BiquadLanes<2> sections[2]; // lanes are the channels
};
