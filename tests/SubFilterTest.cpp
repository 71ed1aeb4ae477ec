#include "processor/BassProcessor.h"
#include "stages/LowLock.h"
#include "stages/SubFilter.h"
#include "TestHelpers.h"
#include "ToneMeasure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace
{
using test::pi;

// Gain in dB that a filter applies to a unit sine, from the RMS of whole periods after settling.
double filterGainDb (const std::function<float (float)>& filter, double sampleRate, double hz)
{
    const auto settle = (int) (1.0 * sampleRate);
    const auto periods = std::max (1.0, std::floor (2.0 * hz));
    const auto measured = (int) std::lround (periods * sampleRate / hz);

    double sumSquares = 0.0;
    for (int i = 0; i < settle + measured; ++i)
    {
        const double y = filter ((float) std::sin (2.0 * pi * hz * i / sampleRate));
        if (i >= settle)
            sumSquares += y * y;
    }
    return 10.0 * std::log10 (2.0 * sumSquares / measured);
}

double powerDb (double x) { return 10.0 * std::log10 (x); }
} // namespace

TEST (SubFilter, IsAFourthOrderButterworthHighPass)
{
    // One filter for every case: a new sample rate with an unchanged frequency must still
    // produce the new rate's coefficients.
    SubFilter filter;
    for (const float sub : { 20.0f, 30.0f, 80.0f })
    {
        for (const double sampleRate : { 44100.0, 48000.0, 96000.0 })
        {
            for (const double ratio : { 0.25, 0.5, 1.0, 2.0, 4.0 })
            {
                SCOPED_TRACE (testing::Message() << "sub " << sub << " Hz, rate " << sampleRate << ", f/sub " << ratio);
                filter.prepare (sampleRate);
                filter.setFrequency (sub);

                const double r8 = std::pow (ratio, 8.0);
                const double expected = powerDb (r8 / (1.0 + r8));
                const double measured = filterGainDb ([&] (float x)
                {
                    float frame[2] { x, 0.0f };
                    filter.process (&frame[0], &frame[1], 1);
                    return frame[0];
                }, sampleRate, ratio * sub);
                // Coefficients stored in single precision drift further from the ideal the closer
                // the cut-off sits to DC relative to the sample rate.
                const double precision = std::max (1.0, std::pow (sampleRate / sub / 1600.0, 2.0));
                EXPECT_NEAR (measured, expected, (expected < -40.0 ? 0.5 : 0.05) * precision);
            }
        }
    }
}

TEST (SubFilter, ChannelsAreIndependentAndFollowFrequencyChanges)
{
    SubFilter filter;
    filter.prepare (48000.0);
    filter.setFrequency (80.0f);
    filter.setFrequency (20.0f);

    // At 20 Hz the cut-off is -3 dB; the second channel sees only its own silence.
    double sumSquares = 0.0;
    double otherChannel = 0.0;
    for (int i = 0; i < 96000; ++i)
    {
        float frame[2] { (float) std::sin (2.0 * pi * 20.0 * i / 48000.0), 0.0f };
        filter.process (&frame[0], &frame[1], 1);
        const float y = frame[0];
        otherChannel += std::abs (frame[1]);
        if (i >= 48000)
            sumSquares += (double) y * y;
    }
    EXPECT_NEAR (powerDb (2.0 * sumSquares / 48000.0), -3.01, 0.05);
    EXPECT_EQ (otherChannel, 0.0);
}

TEST (LowLockCrossover, BandsAreLinkwitzRileyAndSumToUnity)
{
    constexpr double sampleRate = 48000.0;
    LowLock::Crossover crossover;

    for (const double hz : { 30.0, 75.0, 150.0, 300.0, 600.0, 2000.0 })
    {
        SCOPED_TRACE (testing::Message() << hz << " Hz");
        crossover.prepare (sampleRate);
        const double r4 = std::pow (hz / 150.0, 4.0);

        // Each measurement splits a stereo frame with the sine on both channels.
        const auto measure = [&] (auto pick)
        {
            crossover.reset();
            return filterGainDb ([&] (float x)
            {
                float picked = 0.0f;
                crossover.split (&x, &x, 1, [&] (int, const float* bands) { picked = pick (bands, bands + 2); });
                return picked;
            }, sampleRate, hz);
        };
        const double low = measure ([] (const float* l, const float*) { return l[0]; });
        const double high = measure ([] (const float*, const float* h) { return h[1]; });
        const double sum = measure ([] (const float* l, const float* h) { return l[0] + h[0]; });

        EXPECT_NEAR (low, -2.0 * powerDb (1.0 + r4), low < -40.0 ? 0.3 : 0.05);
        EXPECT_NEAR (high, -2.0 * powerDb (1.0 + 1.0 / r4), high < -40.0 ? 0.3 : 0.05);
        EXPECT_NEAR (sum, 0.0, 0.01);
    }
}

// With Low Lock bypassed and every later stage switched off, the processor's output is the
// sub-filtered input, sample for sample, whatever the lock and low-gain settings say.
TEST (SubFilter, BypassedLowLockLeavesTheSubFilteredSignal)
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;

    BassProcessor processor;
    processor.prepareToPlay (sampleRate, blockSize);
    test::setParam (processor, ids::subFilter, 45.0f);
    test::setParam (processor, ids::lowLockBypass, 1.0f);
    test::setParam (processor, ids::lowLock, 100.0f);
    test::setParam (processor, ids::lowGain, 6.0f);
    test::setParam (processor, ids::compressor, 1.0f);
    test::setParam (processor, ids::harmonicsBypass, 1.0f);
    test::setParam (processor, ids::driveBypass, 1.0f);
    test::setParam (processor, ids::limiter, 0.0f);
    test::setParam (processor, ids::output, 0.0f);
    test::setParam (processor, "fqbyp", 1.0f);

    SubFilter reference;
    reference.prepare (sampleRate);
    reference.setFrequency (45.0f);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    juce::Random random (7);
    int mismatches = 0;
    for (int block = 0; block < 40; ++block)
    {
        std::vector<float> expected[2];
        for (int i = 0; i < blockSize; ++i)
        {
            const int n = block * blockSize + i;
            // Notes that change level every 0.1 s, so an active Low Lock would act.
            const float level = (n / 4800) % 2 == 0 ? 0.05f : 0.5f;
            float frame[2];
            for (int c = 0; c < 2; ++c)
            {
                frame[c] = level * (float) std::sin (2.0 * pi * 55.0 * n / sampleRate) + 0.01f * (random.nextFloat() - 0.5f);
                buffer.setSample (c, i, frame[c]);
            }
            reference.process (&frame[0], &frame[1], 1);
            for (int c = 0; c < 2; ++c)
                expected[c].push_back (frame[c]);
        }

        processor.processBlock (buffer, midi);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
                mismatches += buffer.getSample (c, i) != expected[c][(size_t) i] ? 1 : 0;
    }
    EXPECT_EQ (mismatches, 0);
    EXPECT_EQ (processor.meters().lockCutMax.load(), 0.0f);
}
