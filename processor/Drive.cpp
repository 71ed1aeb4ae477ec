#include "processor/Drive.h"

#include "dsp/FreeEq.h"

namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr double butterworthQ = 0.7071;
constexpr float fullBandLowHz = 31.0f;
constexpr float fullBandHighHz = 19900.0f;

struct Angle
{
    double c, s;
};

Angle angle (double sampleRate, double freq)
{
    const double w = 2.0 * pi * std::min (freq, 0.45 * sampleRate) / sampleRate;
    return { std::cos (w), std::sin (w) };
}
} // namespace

void Drive::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    inverseSampleRate = 1.0 / sampleRate;
    powerCoefficient = (float) std::exp (-1.0 / (0.3 * sampleRate));
    powerRest = 1.0f - powerCoefficient;
    designNetwork();
    reset();
}

void Drive::reset()
{
    for (auto& ch : channels)
    {
        ch.bandHighPass.clear();
        ch.bandLowPass.clear();
        ch.fullPower = ch.bandPower = 0.0f;
    }
    network = {};
    cachedLowHz = cachedHighHz = -1.0f;
}

void Drive::begin (const DriveControls& controls)
{
    const float d = controls.bypassed ? 0.0f : controls.drivePercent;
    wet = std::clamp (d * 0.1f, 0.0f, 1.0f);
    pre = std::pow (10.0, (0.11 * (double) d - 2.2315) / 20.0);

    if (controls.lowHz != cachedLowHz)
    {
        cachedLowHz = controls.lowHz;
        qm::FreeEq::highPassSection (channels[0].bandHighPass, sampleRate, controls.lowHz, butterworthQ);
        channels[1].bandHighPass.copyCoefficients (channels[0].bandHighPass);
    }
    if (controls.highHz != cachedHighHz)
    {
        cachedHighHz = controls.highHz;
        qm::FreeEq::lowPassSection (channels[0].bandLowPass, sampleRate,
                                    std::min ((double) controls.highHz, 0.45 * sampleRate), butterworthQ);
        channels[1].bandLowPass.copyCoefficients (channels[0].bandLowPass);
    }

    useHighPass = controls.lowHz > fullBandLowHz;
    useLowPass = controls.highHz < fullBandHighHz;
}

// The fixed network around the clipper: a +4.75 dB low shelf near 68 Hz, a -0.65 dB high shelf
// near 9.7 kHz, the bias integrator's leak, a 4 kHz low-pass feeding the added harmonics, and a
// DC blocker near 29 Hz.
void Drive::designNetwork()
{
    {
        constexpr double A = 1.3145890183368212;
        constexpr double twoSqrtA = 2.2931105671875667;
        const auto w = angle (sampleRate, 68.18);
        const double alpha = w.s / 0.927;
        const double a0 = (A + 1.0) + (A - 1.0) * w.c + twoSqrtA * alpha;
        lowShelf = { A * ((A + 1.0) - (A - 1.0) * w.c + twoSqrtA * alpha) / a0,
                     2.0 * A * ((A - 1.0) - (A + 1.0) * w.c) / a0,
                     A * ((A + 1.0) - (A - 1.0) * w.c - twoSqrtA * alpha) / a0,
                     -2.0 * ((A - 1.0) + (A + 1.0) * w.c) / a0,
                     ((A + 1.0) + (A - 1.0) * w.c - twoSqrtA * alpha) / a0 };
    }
    {
        constexpr double A = 0.9633575380844839;
        constexpr double twoSqrtA = 1.963015576183219;
        const auto w = angle (sampleRate, 9660.7);
        const double alpha = w.s / 1.4142;
        const double a0 = (A + 1.0) - (A - 1.0) * w.c + twoSqrtA * alpha;
        highShelf = { A * ((A + 1.0) + (A - 1.0) * w.c + twoSqrtA * alpha) / a0,
                      -2.0 * A * ((A - 1.0) + (A + 1.0) * w.c) / a0,
                      A * ((A + 1.0) + (A - 1.0) * w.c - twoSqrtA * alpha) / a0,
                      2.0 * ((A - 1.0) - (A + 1.0) * w.c) / a0,
                      ((A + 1.0) - (A - 1.0) * w.c - twoSqrtA * alpha) / a0 };
    }
    {
        const auto w = angle (sampleRate, 4000.0);
        const double alpha = w.s / 1.41421356;
        const double a0 = 1.0 + alpha;
        const double b0 = (1.0 - w.c) / 2.0 / a0;
        lowPass4k = { b0, (1.0 - w.c) / a0, b0, -2.0 * w.c / a0, (1.0 - alpha) / a0 };
    }

    integratorKeep = 1.0 - 714.146842014031 / sampleRate;
    const double k = std::tan (90.38362064377826 / sampleRate);
    dcInputScale = 1.0 / (1.0 + k);
    dcFeedback = (k - 1.0) / (k + 1.0);
}
