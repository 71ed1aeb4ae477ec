#include "ClickMeasure.h"
#include "TestHelpers.h"
#include "ToneMeasure.h"

#include "dsp/KWeighting.h"
#include "stages/LevelMatch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <vector>

namespace
{
// Magnitude of a section at a frequency, dB.
double responseDb (const qm::FreeEq::Coefficients& k, double hz, double sampleRate)
{
    const auto z = std::polar (1.0, -2.0 * test::pi * hz / sampleRate);
    return 20.0 * std::log10 (std::abs ((k.b0 + k.b1 * z + k.b2 * z * z) / (1.0 + k.a1 * z + k.a2 * z * z)));
}

double weightingDb (double hz, double sampleRate)
{
    return responseDb (qm::kWeighting::shelfDesign (sampleRate), hz, sampleRate)
           + responseDb (qm::kWeighting::highPassDesign (sampleRate), hz, sampleRate);
}

// The stage around a chain that is a plain gain: what comes in, the trim, the chain's gain (after
// the trim, where the limiter would be), what goes out, one block at a time.
struct MatchedGain
{
    LevelMatch stage;
    double sampleRate = 48000.0;

    explicit MatchedGain (double stageRate) : sampleRate (stageRate) { stage.prepare (stageRate); }

    // Plays `seconds` of `signal` (repeated) through the stage, on or off, in blocks of blockLength.
    std::vector<float> play (const std::vector<float>& signal, double seconds, float chainDb, bool on, int blockLength = 512)
    {
        const float gain = std::pow (10.0f, chainDb / 20.0f);
        const int total = (int) (seconds * sampleRate);
        std::vector<float> out;
        for (int from = 0; from < total; from += blockLength)
        {
            stage.begin ({ on });
            chunks::forEach (std::min (blockLength, total - from), [&] (int offset, int n)
            {
                float left[chunks::length], right[chunks::length];
                for (int i = 0; i < n; ++i)
                    left[i] = right[i] = signal[(size_t) (from + offset + i) % signal.size()];
                stage.listenToInput (left, right, n);
                stage.process (left, right, n);
                for (int i = 0; i < n; ++i)
                    left[i] *= gain, right[i] *= gain;
                stage.listenToOutput (left, right, n);
                out.insert (out.end(), left, left + n);
            });
        }
        return out;
    }
};
} // namespace

// At 48 kHz the two sections are the ones the standard tabulates.
TEST (KWeighting, IsTheStandardsFilterAt48kHz)
{
    const auto shelf = qm::kWeighting::shelfDesign (48000.0);
    const auto highPass = qm::kWeighting::highPassDesign (48000.0);
    const double expected[2][5] = { { 1.53512485958697, -2.69169618940638, 1.19839281085285, -1.69065929318241, 0.73248077421585 },
                                    { 1.0, -2.0, 1.0, -1.99004745483398, 0.99007225036621 } };
    for (int s = 0; s < 2; ++s)
    {
        const auto& k = s == 0 ? shelf : highPass;
        const double got[] = { k.b0, k.b1, k.b2, k.a1, k.a2 };
        for (int c = 0; c < 5; ++c)
            EXPECT_NEAR (got[c], expected[s][c], 2.0e-7) << "section " << s << ", coefficient " << c;
    }
}

// Designed for the rate at hand, the weighting is the same curve at every rate as at 48 kHz, up
// to the shelf's 4 dB over the top.
TEST (KWeighting, WeighsTheSameAtEveryRate)
{
    for (const double sampleRate : { 44100.0, 88200.0, 96000.0, 192000.0 })
        for (const double hz : { 20.0, 30.0, 41.2, 100.0, 500.0, 1000.0, 1682.0, 3000.0, 10000.0 })
            EXPECT_NEAR (weightingDb (hz, sampleRate), weightingDb (hz, 48000.0), 0.05) << hz << " Hz at " << sampleRate;
    EXPECT_NEAR (weightingDb (10000.0, 48000.0), 4.0, 0.1);
}

// Whatever the chain does to the level, the trim undoes it, at every rate and block size, to a
// few hundredths of a dB; beyond 18 dB it stops there.
TEST (LevelMatchStage, TrimUndoesTheChainsGainWithinItsRange)
{
    struct Case
    {
        float chainDb;
        double rate;
        int blockSize;
    };
    const Case cases[] = { { 6.0f, 48000.0, 512 }, { -3.5f, 48000.0, 512 }, { 0.0f, 48000.0, 512 }, { 12.0f, 44100.0, 32 },
                           { -9.0f, 96000.0, 4096 }, { 25.0f, 48000.0, 512 }, { -25.0f, 44100.0, 4096 } };
    const auto signal = test::noise (48000, 0.1f, 5);
    for (const auto& c : cases)
    {
        MatchedGain m (c.rate);
        m.play (signal, 8.0, c.chainDb, true, c.blockSize);
        const float expected = std::clamp (-c.chainDb, -LevelMatch::rangeDb, LevelMatch::rangeDb);
        EXPECT_NEAR (m.stage.trimDb(), expected, 0.03f) << c.chainDb << " dB at " << c.rate << ", blocks of " << c.blockSize;
    }
}

// Off, the stage leaves every sample as it came, and after a switch off it does so again once the
// crossfade is over, with its gain exactly 1.
TEST (LevelMatchStage, OffLeavesTheSignalUntouched)
{
    const auto signal = test::sine (55.0, 48000.0, 0.3f, 4800);
    MatchedGain off (48000.0);
    const auto untouched = off.play (signal, 1.0, 0.0f, false);
    for (int i = 0; i < (int) untouched.size(); ++i)
        ASSERT_EQ (untouched[(size_t) i], signal[(size_t) i % signal.size()]) << i;

    MatchedGain switched (48000.0);
    switched.play (signal, 4.0, 6.0f, true);
    ASSERT_NEAR (switched.stage.trimDb(), -6.0f, 0.1f);
    switched.play (signal, 0.1, 0.0f, false);
    EXPECT_FALSE (switched.stage.active());
    EXPECT_EQ (switched.stage.gain(), 1.0f);
    const auto after = switched.play (signal, 0.1, 0.0f, false);
    for (int i = 0; i < (int) after.size(); ++i)
        ASSERT_EQ (after[(size_t) i], signal[(size_t) i % signal.size()]) << i;
}

// After prepare or reset the first block starts where its setting is: off at once without a fade
// from what was on before, on with no trim and nothing measured yet.
TEST (LevelMatchStage, FirstBlockAfterPrepareOrResetStartsAtTheSetting)
{
    const auto signal = test::sine (55.0, 48000.0, 0.3f, 4800);
    for (const bool viaReset : { false, true })
    {
        MatchedGain m (48000.0);
        m.play (signal, 4.0, 6.0f, true);
        ASSERT_NEAR (m.stage.trimDb(), -6.0f, 0.1f);
        viaReset ? m.stage.reset() : m.stage.prepare (48000.0);
        const auto first = m.play (signal, 512 / 48000.0, 0.0f, false);
        for (int i = 0; i < (int) first.size(); ++i)
            ASSERT_EQ (first[(size_t) i], signal[(size_t) i]) << i;

        viaReset ? m.stage.reset() : m.stage.prepare (48000.0);
        m.play (signal, 512 / 48000.0, 0.0f, true);
        EXPECT_TRUE (m.stage.active());
        EXPECT_EQ (m.stage.gain(), 1.0f);
        EXPECT_EQ (m.stage.targetDb(), 0.0f);
    }
}

// What the stage measures is the input's loudness: a sine's, K-weighted, as the standard gives it
// (a 997 Hz sine at -20 dBFS reads -20 LUFS in one channel, near enough).
TEST (LevelMatchStage, MeasuresTheInputsLoudness)
{
    for (const double sampleRate : { 44100.0, 48000.0, 96000.0 })
        for (const double hz : { 41.2, 100.0, 997.0, 5000.0 })
        {
            MatchedGain m (sampleRate);
            const auto signal = test::sine (hz, sampleRate, 0.1f, (int) sampleRate);
            m.play (signal, 4.0, 0.0f, true);
            const double meanSquare = 0.005; // of a sine of amplitude 0.1
            const double expected = -0.691 + 10.0 * std::log10 (meanSquare) + weightingDb (hz, sampleRate);
            EXPECT_NEAR (m.stage.inputLoudness(), expected, 0.05) << hz << " Hz at " << sampleRate;
        }
}

// The trim moves only as a slow ride, however far it has to go: never faster than 8 dB a second.
TEST (LevelMatchStage, TrimRidesSlowly)
{
    MatchedGain m (48000.0);
    const auto signal = test::noise (48000, 0.1f, 9);
    std::vector<float> gains;
    for (int block = 0; block < 600; ++block)
    {
        // The chain gets 9 dB louder 2 s in: the trim rides down to meet it.
        m.play (signal, 512 / 48000.0, block < 190 ? 0.0f : 9.0f, true);
        gains.push_back (m.stage.gain());
    }
    ASSERT_NEAR (m.stage.trimDb(), -9.0f, 0.1f);
    float steepest = 0.0f;
    for (size_t b = 1; b < gains.size(); ++b)
        steepest = std::max (steepest, std::abs (20.0f * std::log10 (gains[b] / gains[b - 1])) / 512.0f);
    EXPECT_LT (steepest * 48000.0f, 8.0f);
}

namespace
{
// A 41 Hz sine at -12 dBFS through the processor with the compressor off and the output 6 dB up,
// so that Level Match has 6 dB to take off, played in blocks of blockLength; at `switchAt` (a
// block's start) Level Match goes from `from` to `to`.
std::vector<float> playSine (double sampleRate, int blockLength, bool from, bool to, int switchAt, int length)
{
    BassProcessor processor;
    test::setParam (processor, ids::compressor, 1.0f);
    test::setParam (processor, ids::output, 6.0f);
    test::setParam (processor, ids::levelMatch, from ? 1.0f : 0.0f);
    processor.prepareToPlay (sampleRate, blockLength);
    const auto sine = test::sine (41.0, sampleRate, test::dbToAmplitude (-12.0), length);
    std::vector<float> out ((size_t) length);
    juce::AudioBuffer<float> block (2, blockLength);
    for (int start = 0; start < length; start += blockLength)
    {
        if (start == switchAt)
            test::setParam (processor, ids::levelMatch, to ? 1.0f : 0.0f);
        const int n = std::min (blockLength, length - start);
        block.setSize (2, n, false, false, true);
        for (int c = 0; c < 2; ++c)
            block.copyFrom (c, 0, sine.data() + start, n);
        test::process (processor, block);
        std::copy_n (block.getReadPointer (0), n, out.data() + start);
    }
    return out;
}
} // namespace

// Switching Level Match on (its trim then rides 6 dB down over a few seconds) or off (a crossfade
// back to no trim) puts nothing above 1 kHz: -80 dBFS at most, at every rate and block size. Once
// the crossfade off is over, the output is to the bit that of a processor that never had it on.
TEST (LevelMatchInTheChain, SwitchesAndRidesWithoutAClick)
{
    struct Move
    {
        const char* name;
        bool from, to;
    };
    const Move moves[] = { { "on", false, true }, { "off", true, false } };
    for (const auto& move : moves)
        for (const double sampleRate : { 44100.0, 48000.0, 96000.0 })
            for (const int blockLength : { 32, 512, 4096 })
            {
                const int switchAt = (int) (4.0 * sampleRate) / blockLength * blockLength;
                const int length = switchAt + (int) (5.0 * sampleRate);
                const auto out = playSine (sampleRate, blockLength, move.from, move.to, switchAt, length);
                const auto high = test::clicks::aboveOneKilohertz (std::vector<float> (out.data(), out.data() + length), sampleRate);
                const double peak = test::clicks::peakDb (high, switchAt - (int) (0.01 * sampleRate), length);
                EXPECT_LE (peak, -80.0) << "switched " << move.name << " at " << sampleRate << " in blocks of " << blockLength;

                if (move.to)
                    continue;
                const auto never = playSine (sampleRate, blockLength, false, false, switchAt, length);
                const int fadeOver = switchAt + (int) (qm::glides::switchSeconds * sampleRate) + 1;
                EXPECT_TRUE (std::equal (out.begin() + fadeOver, out.end(), never.begin() + fadeOver))
                    << "off at " << sampleRate << " in blocks of " << blockLength;
            }
}

// A non-finite sample that reaches the measurement in the stretch where a fade to off comes to
// rest still shows in finite(), which is not looked at again while the stage stays off and at rest,
// and goes on showing until the stage is reset; a stage that stays finite says so throughout.
TEST (LevelMatch, ANonFiniteStateShowsUntilResetEvenOnceOff)
{
    for (const bool poisoned : { false, true })
    {
        MatchedGain m (48000.0);
        const std::vector<float> tone = test::sine (55.0, 48000.0, 0.3f, 4800);
        m.play (tone, 1.0, 0.0f, true);
        ASSERT_TRUE (m.stage.finite());

        // The fade to off takes 960 samples: it comes to rest in the fourth stretch of 256.
        m.stage.begin ({ false });
        for (int stretch = 0; stretch < 4; ++stretch)
        {
            float left[chunks::length], right[chunks::length];
            std::fill_n (left, chunks::length, 0.1f);
            std::fill_n (right, chunks::length, 0.1f);
            m.stage.listenToInput (left, right, chunks::length);
            m.stage.process (left, right, chunks::length);
            if (poisoned && stretch == 3)
                left[7] = std::numeric_limits<float>::quiet_NaN();
            m.stage.listenToOutput (left, right, chunks::length);
        }
        ASSERT_FALSE (m.stage.active());
        EXPECT_EQ (m.stage.finite(), ! poisoned);
        m.play (tone, 0.5, 0.0f, false);
        EXPECT_EQ (m.stage.finite(), ! poisoned);
        m.stage.reset();
        EXPECT_TRUE (m.stage.finite());
    }
}
