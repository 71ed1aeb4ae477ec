#pragma once

#include "dsp/Biquad.h"

#include <algorithm>
#include <cmath>

struct DriveControls
{
    bool bypassed = false;
    float drivePercent = 0.0f;
    float lowHz = 30.0f;
    float highHz = 20000.0f;
};

// Saturates a band of the signal through an analogue-style network and blends it in.
class Drive
{
public:
    void prepare (double sampleRate);
    void reset();
    void begin (const DriveControls& controls);

    // False when nothing is blended in: the stage is then a pass-through and its states hold still.
    bool active() const noexcept { return wet > 0.0f; }

    float process (int channel, float x) noexcept
    {
        if (! active())
            return x;

        auto& ch = channels[channel];
        float xb = x;
        if (useHighPass)
            xb = ch.bandHighPass.process (xb);
        if (useLowPass)
            xb = ch.bandLowPass.process (xb);

        const float comp = useHighPass || useLowPass ? levelCompensation (ch, x, xb) : 1.0f;
        const double y = network (ch.network, (double) (comp * xb));
        return x + wet * ((float) (y / (pre * (double) comp)) - xb);
    }

private:
    // One second-order section in transposed direct form II, in double precision.
    struct Section
    {
        double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;

        double process (double x, double& s1, double& s2) const noexcept
        {
            const double y = b0 * x + s1;
            s1 = b1 * x - a1 * y + s2;
            s2 = b2 * x - a2 * y;
            return y;
        }
    };

    struct NetworkState
    {
        double lowShelf[2] {}, highShelf[2] {};
        double integrator = 0.0;
        double lowPass[2] {};
        double dcInput = 0.0, dcOutput = 0.0;
    };

    struct ChannelState
    {
        qm::Biquad bandHighPass, bandLowPass;
        float fullPower = 0.0f, bandPower = 0.0f;
        NetworkState network;
    };

    // Keeps the level that enters the network close to what the full band would bring, so a narrow
    // band is driven about as hard as the whole signal.
    float levelCompensation (ChannelState& ch, float x, float xb) const noexcept
    {
        ch.fullPower = powerCoefficient * ch.fullPower + powerRest * x * x;
        ch.bandPower = powerCoefficient * ch.bandPower + powerRest * xb * xb;
        const float comp = std::sqrt ((ch.fullPower + 1.0e-12f) / (ch.bandPower + 1.0e-12f));
        return comp < 1.0f ? 1.0f : std::min (comp, 16.0f);
    }

    static double clip (double v) noexcept
    {
        if (v > 1.1316)
        {
            const double held = std::min (v, 1.8594);
            return held - (held - 1.1316) * (held - 1.1316) * (1.0 / 1.4556);
        }
        if (v < -1.1679)
        {
            const double held = std::min (-v, 1.7417);
            return -(held - (held - 1.1679) * (held - 1.1679) * (1.0 / 1.1476));
        }
        return v;
    }

    double network (NetworkState& s, double in) const noexcept
    {
        const double u = highShelf.process (lowShelf.process (in, s.lowShelf[0], s.lowShelf[1]),
                                            s.highShelf[0], s.highShelf[1]);
        double v = clip (u * pre);

        // Bias shift: a strongly negative running integral of the clipped signal pulls the gain down.
        s.integrator = v * inverseSampleRate + integratorKeep * s.integrator;
        const double e = std::clamp ((s.integrator + 0.00030249) * (1.0 / 0.000038964), -50.0, 50.0);
        v *= 1.0 - 0.2035 / (std::exp (e) + 1.0);

        const double q = lowPass4k.process (v, s.lowPass[0], s.lowPass[1]);
        const double q2 = q * q;
        v += 0.0878 * q2 + 0.0183 * q2 * q - 0.0016 * q2 * q2;

        const double y = (v - s.dcInput) * dcInputScale - dcFeedback * s.dcOutput;
        s.dcInput = v;
        s.dcOutput = y;
        return y;
    }

    void designNetwork();

    double sampleRate = 48000.0;
    float cachedLowHz = -1.0f, cachedHighHz = -1.0f;
    ChannelState channels[2];

    float wet = 0.0f;
    double pre = 1.0;
    bool useHighPass = false, useLowPass = false;
    float powerCoefficient = 0.0f, powerRest = 1.0f;

    Section lowShelf, highShelf, lowPass4k;
    double inverseSampleRate = 1.0 / 48000.0, integratorKeep = 1.0;
    double dcInputScale = 1.0, dcFeedback = 0.0;
};
