#include "processor/BassProcessor.h"
#include "stages/LowLock.h"
#include "stages/SubFilter.h"
#include "TestHelpers.h"
#include "ToneMeasure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <tuple>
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

namespace
{
// Every coefficient of both sections of both channels.
std::vector<float> coefficientsOf (SubFilter& filter)
{
    const auto sections = filter.asChannelSections();
    std::vector<float> values;
    for (int s = 0; s < sections.count; ++s)
        for (int c = 0; c < 2; ++c)
        {
            const qm::Biquad& b = sections.at (s, c);
            values.insert (values.end(), { b.b0, b.b1, b.b2, b.a1, b.a2 });
        }
    return values;
}

SubFilter designedAt (double sampleRate, float hz)
{
    SubFilter filter;
    filter.prepare (sampleRate);
    filter.setFrequency (hz);
    return filter;
}

// A block of noise through the filter, as the processor runs it: the frequency set, then the block.
void runBlock (SubFilter& filter, float hz, std::vector<float>& left, std::vector<float>& right, int from, int n)
{
    filter.setFrequency (hz);
    filter.process (left.data() + from, right.data() + from, n);
}
} // namespace

// A new frequency glides there and ends on the design the frequency has when set at once; the
// coefficients on the way are those of frequencies in between.
TEST (SubFilterGlide, EndsOnTheDesignOfItsTarget)
{
    for (const double sampleRate : { 44100.0, 48000.0, 96000.0 })
    {
        SCOPED_TRACE (testing::Message() << sampleRate << " Hz");
        auto moved = designedAt (sampleRate, 20.0f);
        auto direct = designedAt (sampleRate, 80.0f);
        const auto from = coefficientsOf (moved);
        moved.setFrequency (80.0f);
        ASSERT_TRUE (moved.moving());

        std::vector<float> left (64, 0.1f), right (64, -0.1f);
        moved.process (left.data(), right.data(), 64);
        EXPECT_NE (coefficientsOf (moved), from);
        EXPECT_NE (coefficientsOf (moved), coefficientsOf (direct));
        EXPECT_LT (coefficientsOf (moved)[0], from[0]) << "b0 of a high-pass falls as its frequency rises";
        EXPECT_GT (coefficientsOf (moved)[0], coefficientsOf (direct)[0]);

        const int glide = (int) (qm::glides::frequencySeconds * sampleRate) + 64;
        for (int done = 64; done < glide; done += 64)
            runBlock (moved, 80.0f, left, right, 0, 64);
        EXPECT_FALSE (moved.moving());
        EXPECT_EQ (coefficientsOf (moved), coefficientsOf (direct));
    }
}

TEST (SubFilterGlide, StartsAtItsFrequencyAfterPrepareOrReset)
{
    for (const bool viaPrepare : { true, false })
    {
        auto filter = designedAt (48000.0, 20.0f);
        filter.setFrequency (50.0f);
        std::vector<float> left (100, 0.1f), right (100, 0.1f);
        filter.process (left.data(), right.data(), 100);
        ASSERT_TRUE (filter.moving());
        if (viaPrepare)
            filter.prepare (48000.0);
        else
            filter.reset();
        filter.setFrequency (80.0f);
        EXPECT_FALSE (filter.moving());
        auto direct = designedAt (48000.0, 80.0f);
        EXPECT_EQ (coefficientsOf (filter), coefficientsOf (direct));
    }
}

// The designs on the way follow the samples since the glide began, not the blocks: a glide through
// blocks of any size gives the same bits.
TEST (SubFilterGlide, GivesTheSameBitsWhateverTheBlocks)
{
    constexpr int length = 4000;
    const auto source = test::noise (length, 0.5f, 3);
    std::vector<float> expected;
    for (const int blockSize : { 512, 1, 7, 16, 100, 4096 })
    {
        auto filter = designedAt (44100.0, 20.0f);
        std::vector<float> left = source, right = source;
        runBlock (filter, 20.0f, left, right, 0, 300);
        // Up to 80 Hz from sample 300, and on the way down to 35 Hz from sample 1000.
        for (const auto& [hz, start, end] : { std::tuple { 80.0f, 300, 1000 }, std::tuple { 35.0f, 1000, length } })
            for (int from = start; from < end; from += blockSize)
                runBlock (filter, hz, left, right, from, std::min (blockSize, end - from));
        if (expected.empty())
            expected = left;
        EXPECT_EQ (left, expected) << "blocks of " << blockSize;
        EXPECT_EQ (right, expected) << "blocks of " << blockSize;
    }
}
