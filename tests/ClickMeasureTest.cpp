#include "ClickMeasure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

// The click yardstick itself: its filter keeps what lies above 1 kHz and nothing of the tone, its
// signals bring nothing of their own there, and its windows see a step of gain where it happens
// and a smooth glide as clean.
namespace
{
namespace c = test::clicks;

const double sampleRates[] = { 44100.0, 48000.0, 96000.0 };

double db (double gain) { return 20.0 * std::log10 (gain); }

// Amplitude of a unit sine through the filter once it has settled, from its power over the second
// half of a second (many whole periods).
double responseDb (double frequency, double sampleRate)
{
    c::HighPass1k filter (sampleRate);
    const int length = (int) sampleRate;
    double power = 0.0;
    for (int n = 0; n < length; ++n)
    {
        const double y = filter.process (std::sin (2.0 * test::pi * frequency * n / sampleRate));
        if (n >= length / 2)
            power += y * y;
    }
    return db (std::sqrt (2.0 * power / (length - length / 2)));
}

std::vector<float> render (int length, const std::function<float (int)>& signal)
{
    std::vector<float> out ((size_t) length);
    for (int n = 0; n < length; ++n)
        out[(size_t) n] = signal (n);
    return out;
}

// The tone, peaking at the move, with its gain going from 0 to -12 dB from the move on along `shape`
// (0 before, 1 once done).
c::MoveReading readGainChange (double sampleRate, const std::function<double (double seconds)>& shape)
{
    const int at = c::samplesOf (c::moveSeconds, sampleRate);
    const double drop = 1.0 - c::toneAmplitude; // -12 dB is the tone's own amplitude as a gain
    const auto out = render (at + c::samplesOf (c::tailSeconds, sampleRate), [&] (int n)
    {
        const double gain = 1.0 - drop * (n < at ? 0.0 : shape ((n - at) / sampleRate));
        return (float) (gain * c::tone (n, at, sampleRate));
    });
    return c::readMove (c::aboveOneKilohertz (out, sampleRate), at, at, sampleRate);
}
} // namespace

TEST (ClickYardstick, HighPassIsAnEighthOrderButterworthAtOneKilohertz)
{
    struct Point
    {
        double hz, expectedDb, toleranceDb;
    };
    // |H|^2 = 1 / (1 + (1 kHz / f)^16), within the bilinear transform's warping below 1 kHz.
    const Point points[] = { { 500.0, -48.2, 0.2 }, { 1000.0, -3.01, 0.01 }, { 2000.0, 0.0, 0.01 }, { 8000.0, 0.0, 0.01 } };
    for (const double sampleRate : sampleRates)
    {
        for (const auto& p : points)
            EXPECT_NEAR (responseDb (p.hz, sampleRate), p.expectedDb, p.toleranceDb) << p.hz << " Hz at " << sampleRate;
        EXPECT_LT (responseDb (c::toneHz, sampleRate), -200.0) << sampleRate;
    }
}

TEST (ClickYardstick, TheSignalsBringNothingAboveOneKilohertz)
{
    for (const double sampleRate : sampleRates)
    {
        const int at = c::samplesOf (c::moveSeconds, sampleRate);
        const int length = at + c::samplesOf (c::tailSeconds, sampleRate);
        const int settled = c::samplesOf (c::moveSeconds - c::steadyBeforeFrom, sampleRate);
        const auto sine = render (length, [&] (int n) { return c::tone (n, at, sampleRate); });
        const auto plucked = render (length, [&] (int n) { return c::pluckedLine (n, at, sampleRate); });
        EXPECT_LT (c::peakDb (c::aboveOneKilohertz (sine, sampleRate), settled, length), -150.0) << sampleRate;
        EXPECT_LT (c::peakDb (c::aboveOneKilohertz (plucked, sampleRate), settled, length), -100.0) << sampleRate;
    }
}

TEST (ClickYardstick, AStepOfGainShowsWhereItHappensAndASmoothGlideReadsClean)
{
    for (const double sampleRate : sampleRates)
    {
        // A step at the tone's peak: 0.19 (-14.5 dBFS), of which the filter passes most at once.
        const auto step = readGainChange (sampleRate, [] (double) { return 1.0; });
        EXPECT_GT (step.aroundDb, db (0.5 * (1.0 - c::toneAmplitude) * c::toneAmplitude)) << sampleRate;
        EXPECT_FALSE (step.passes()) << sampleRate;
        EXPECT_LT (std::max (step.beforeDb, step.afterDb), -120.0) << sampleRate;

        // The same change along half a cosine over 30 ms.
        const auto glide = readGainChange (sampleRate, [] (double t)
        {
            return t >= 0.03 ? 1.0 : 0.5 - 0.5 * std::cos (test::pi * t / 0.03);
        });
        EXPECT_TRUE (glide.passes()) << sampleRate << ": " << glide.aroundDb << " dBFS";
    }
}
