#pragma once

#include "dsp/Biquad.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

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

        // The network advances both lanes; only this channel's lane keeps its new state.
        const NetworkState before = network;
        const Band band = limitBand (channels[channel], x);
        Pair in {};
        in[channel] = (double) (band.comp * band.xb);
        const Pair y = runNetwork (in);
        network.keepOnly (channel, before);
        return x + wet * ((float) (y[channel] / (pre * (double) band.comp)) - band.xb);
    }

    // A block in place.
    void process (float* const* channels, int numChannels, int numSamples) noexcept
    {
        for (int i = 0; i < numSamples; ++i)
        {
            if (numChannels == 2)
            {
                float frame[2] { channels[0][i], channels[1][i] };
                processStereo (frame);
                channels[0][i] = frame[0];
                channels[1][i] = frame[1];
            }
            else
            {
                for (int c = 0; c < numChannels; ++c)
                    channels[c][i] = process (c, channels[c][i]);
            }
        }
    }

    // Both channels at once: the two networks run side by side in the lanes of one register.
    void processStereo (float* frame) noexcept
    {
        if (! active())
            return;

        const Band left = limitBand (channels[0], frame[0]);
        const Band right = limitBand (channels[1], frame[1]);
        const Pair y = runNetwork (Pair { (double) (left.comp * left.xb), (double) (right.comp * right.xb) });
        const Pair scaled = y / (pre * Pair { (double) left.comp, (double) right.comp });
        frame[0] += wet * ((float) scaled[0] - left.xb);
        frame[1] += wet * ((float) scaled[1] - right.xb);
    }

private:
    using Pair = double __attribute__ ((vector_size (16)));
    using PairMask = std::int64_t __attribute__ ((vector_size (16)));

    static Pair select (PairMask mask, Pair a, Pair b) noexcept
    {
        return (Pair) ((mask & (PairMask) a) | (~mask & (PairMask) b));
    }

    // One second-order section in transposed direct form II, in double precision.
    struct Section
    {
        double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;

        Pair process (Pair x, Pair& s1, Pair& s2) const noexcept
        {
            const Pair y = b0 * x + s1;
            s1 = b1 * x - a1 * y + s2;
            s2 = b2 * x - a2 * y;
            return y;
        }
    };

    // Lane 0 holds channel 0, lane 1 channel 1.
    struct NetworkState
    {
        Pair lowShelf[2] {}, highShelf[2] {};
        Pair integrator {};
        Pair lowPass[2] {};
        Pair dcInput {}, dcOutput {};

        void keepOnly (int channel, const NetworkState& before) noexcept
        {
            const int other = 1 - channel;
            for (int i = 0; i < 2; ++i)
            {
                lowShelf[i][other] = before.lowShelf[i][other];
                highShelf[i][other] = before.highShelf[i][other];
                lowPass[i][other] = before.lowPass[i][other];
            }
            integrator[other] = before.integrator[other];
            dcInput[other] = before.dcInput[other];
            dcOutput[other] = before.dcOutput[other];
        }
    };

    struct ChannelState
    {
        qm::Biquad bandHighPass, bandLowPass;
        float fullPower = 0.0f, bandPower = 0.0f;
    };

    struct Band
    {
        float xb, comp;
    };

    Band limitBand (ChannelState& ch, float x) const noexcept
    {
        float xb = x;
        if (useHighPass)
            xb = ch.bandHighPass.process (xb);
        if (useLowPass)
            xb = ch.bandLowPass.process (xb);
        return { xb, useHighPass || useLowPass ? levelCompensation (ch, x, xb) : 1.0f };
    }

    // Keeps the level that enters the network close to what the full band would bring, so a narrow
    // band is driven about as hard as the whole signal.
    float levelCompensation (ChannelState& ch, float x, float xb) const noexcept
    {
        ch.fullPower = powerCoefficient * ch.fullPower + powerRest * x * x;
        ch.bandPower = powerCoefficient * ch.bandPower + powerRest * xb * xb;
        const float comp = std::sqrt ((ch.fullPower + 1.0e-12f) / (ch.bandPower + 1.0e-12f));
        return comp < 1.0f ? 1.0f : std::min (comp, 16.0f);
    }

    // Branch-free so that both lanes go through the same instructions.
    static Pair clip (Pair v) noexcept
    {
        const Pair up = v < 1.8594 ? v : 1.8594 + Pair {};
        const Pair upper = up - (up - 1.1316) * (up - 1.1316) * (1.0 / 1.4556);
        const Pair down = -v < 1.7417 ? -v : 1.7417 + Pair {};
        const Pair lower = -(down - (down - 1.1679) * (down - 1.1679) * (1.0 / 1.1476));
        return select (v > 1.1316, upper, select (v < -1.1679, lower, v));
    }

    // e^x for |x| <= 50 on both lanes, to within a few units in the last place: x = n ln 2 + r with
    // |r| <= ln 2 / 2, e^r from its Taylor series (the first omitted term is below 2e-16), and
    // 2^n put straight into the exponent bits. The library call cannot be vectorised.
    static Pair exponential (Pair x) noexcept
    {
        constexpr double roundingShift = 6755399441055744.0; // 1.5 * 2^52: adding it rounds to an integer
        const Pair shifted = x * 1.4426950408889634 + roundingShift;
        const Pair n = shifted - roundingShift;
        const Pair r = (x - n * 0.693145751953125) - n * 1.4286068203094173e-06;

        Pair p = 1.0 / 479001600.0 + Pair {};
        constexpr double inverseFactorials[] { 1.0 / 39916800.0, 1.0 / 3628800.0, 1.0 / 362880.0, 1.0 / 40320.0,
                                               1.0 / 5040.0, 1.0 / 720.0, 1.0 / 120.0, 1.0 / 24.0, 1.0 / 6.0,
                                               0.5, 1.0, 1.0 };
        for (const double c : inverseFactorials)
            p = p * r + c;

        const PairMask exponent = ((PairMask) shifted - (PairMask) (roundingShift + Pair {}) + 1023) << 52;
        return p * (Pair) exponent;
    }

    static Pair biasGain (Pair integrator) noexcept
    {
        Pair e = (integrator + 0.00030249) * (1.0 / 0.000038964);
        e = e < -50.0 ? -50.0 + Pair {} : e;
        e = e > 50.0 ? 50.0 + Pair {} : e;
        return 1.0 - 0.2035 / (exponential (e) + 1.0);
    }

    Pair runNetwork (Pair in) noexcept
    {
        auto& s = network;
        const Pair u = highShelf.process (lowShelf.process (in, s.lowShelf[0], s.lowShelf[1]),
                                          s.highShelf[0], s.highShelf[1]);
        Pair v = clip (u * pre);

        // Bias shift: a strongly negative running integral of the clipped signal pulls the gain down.
        s.integrator = v * inverseSampleRate + integratorKeep * s.integrator;
        v *= biasGain (s.integrator);

        const Pair q = lowPass4k.process (v, s.lowPass[0], s.lowPass[1]);
        const Pair q2 = q * q;
        v += 0.0878 * q2 + 0.0183 * q2 * q - 0.0016 * q2 * q2;

        const Pair y = (v - s.dcInput) * dcInputScale - dcFeedback * s.dcOutput;
        s.dcInput = v;
        s.dcOutput = y;
        return y;
    }

    void designNetwork();

    double sampleRate = 48000.0;
    float cachedLowHz = -1.0f, cachedHighHz = -1.0f;
    ChannelState channels[2];
    NetworkState network;

    float wet = 0.0f;
    double pre = 1.0;
    bool useHighPass = false, useLowPass = false;
    float powerCoefficient = 0.0f, powerRest = 1.0f;

    Section lowShelf, highShelf, lowPass4k;
    double inverseSampleRate = 1.0 / 48000.0, integratorKeep = 1.0;
    double dcInputScale = 1.0, dcFeedback = 0.0;
};
