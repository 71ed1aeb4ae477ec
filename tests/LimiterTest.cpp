#include "stages/Limiter.h"
#include "ToneMeasure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{
struct LimiterSignal
{
    std::vector<float> left, right;

    explicit LimiterSignal (int length, float value = 0.0f) : left ((size_t) length, value), right ((size_t) length, value) {}

    void processWith (Limiter& limiter)
    {
        limiter.process (left.data(), right.data(), (int) left.size());
    }
};

Limiter prepared (bool on, float ceilingDb, float outputDb)
{
    Limiter limiter;
    limiter.prepare (test::rate);
    limiter.begin ({ on, ceilingDb, outputDb });
    return limiter;
}

float dbToGain (float db) { return std::pow (10.0f, db / 20.0f); }
} // namespace

// Random bursts at random levels, over the whole range of output gains and ceilings.
TEST (Limiter, OutputNeverExceedsTheCeiling)
{
    std::mt19937 random (42);
    std::uniform_real_distribution<float> unit (-1.0f, 1.0f);
    std::uniform_real_distribution<float> levelDb (-30.0f, 12.0f);

    for (float outputDb : { -12.0f, -3.0f, 0.0f, 6.0f, 12.0f })
        for (float ceilingDb : { -18.0f, -6.0f, -1.0f, -0.1f, 0.0f })
        {
            auto limiter = prepared (true, ceilingDb, outputDb);
            const float ceiling = dbToGain (ceilingDb);
            for (int block = 0; block < 20; ++block)
            {
                LimiterSignal s (512);
                const float level = dbToGain (levelDb (random));
                for (size_t i = 0; i < s.left.size(); ++i)
                {
                    s.left[i] = level * unit (random);
                    s.right[i] = level * unit (random);
                }
                s.processWith (limiter);
                for (size_t i = 0; i < s.left.size(); ++i)
                {
                    ASSERT_LE (std::abs (s.left[i]), ceiling) << outputDb << " dB out, " << ceilingDb << " dB ceiling";
                    ASSERT_LE (std::abs (s.right[i]), ceiling) << outputDb << " dB out, " << ceilingDb << " dB ceiling";
                }
            }
        }
}

TEST (Limiter, SinglePeakIsCutToTheCeiling)
{
    struct Case
    {
        float input, outputDb, ceilingDb, expectedOut, expectedGrDb;
    };
    const Case cases[] = {
        { 1.0f, 0.0f, -1.0f, 0.891251f, 1.0f },
        { 0.5f, 6.0f, -1.0f, 0.891251f, 0.979399f },
        { 0.5f, 0.0f, -1.0f, 0.5f, 0.0f },
        { 2.0f, 0.0f, 0.0f, 1.0f, 6.0206f },
    };
    for (const auto& c : cases)
    {
        auto limiter = prepared (true, c.ceilingDb, c.outputDb);
        LimiterSignal s (1, c.input);
        s.right[0] = -0.5f * c.input;
        s.processWith (limiter);
        EXPECT_NEAR (s.left[0], c.expectedOut, 1.0e-4f);
        EXPECT_NEAR (s.right[0], -0.5f * c.expectedOut, 1.0e-4f);
        EXPECT_NEAR (limiter.grMaxDb(), c.expectedGrDb, 1.0e-3f);
    }
}

// After an over the gain climbs back with a 60 ms time constant.
TEST (Limiter, RecoversSixtyThreePercentInSixtyMilliseconds)
{
    auto limiter = prepared (true, -6.0f, 0.0f);
    LimiterSignal over (1, 1.0f);
    over.processWith (limiter);
    const float reduced = over.left[0]; // the gain that took the over to the ceiling
    ASSERT_NEAR (reduced, dbToGain (-6.0f), 1.0e-5f);

    LimiterSignal quiet ((int) (0.06 * test::rate), 0.01f);
    quiet.processWith (limiter);
    const float recovered = quiet.left.back() / 0.01f;
    EXPECT_NEAR ((recovered - reduced) / (1.0f - reduced), 1.0f - std::exp (-1.0f), 2.0e-3f);
    EXPECT_GT (limiter.grMaxDb(), 0.0f);
}

// Off: only the output gain; the limiter gain waits untouched for the limiter to come back.
TEST (Limiter, OffAppliesOutputGainOnlyAndKeepsItsGain)
{
    auto limiter = prepared (true, -6.0f, 0.0f);
    LimiterSignal over (1, 1.0f);
    over.processWith (limiter);
    const float reduced = over.left[0]; // the gain that took the over to the ceiling

    limiter.begin ({ false, -6.0f, 6.0f });
    LimiterSignal loud (256);
    for (size_t i = 0; i < loud.left.size(); ++i)
    {
        loud.left[i] = 0.01f * (float) i - 1.0f;
        loud.right[i] = -loud.left[i];
    }
    const auto original = loud;
    loud.processWith (limiter);
    for (size_t i = 0; i < loud.left.size(); ++i)
    {
        ASSERT_EQ (loud.left[i], original.left[i] * limiter.outputGain());
        ASSERT_EQ (loud.right[i], original.right[i] * limiter.outputGain());
    }
    EXPECT_NEAR (limiter.outputGain(), 1.99526f, 1.0e-4f);
    EXPECT_EQ (limiter.grMaxDb(), 0.0f);

    // Back on, the gain takes one release step from where it was before the limiter went off.
    limiter.begin ({ true, -6.0f, 0.0f });
    LimiterSignal probe (1, 0.01f);
    probe.processWith (limiter);
    const auto keep = (float) std::exp (-1.0 / (0.06 * test::rate));
    EXPECT_EQ (probe.left[0], 0.01f * (keep * reduced + (1.0f - keep)));
}

// A new ceiling holds from the block after it is set: a lower one at once, a higher one once the
// gain has recovered towards it.
TEST (Limiter, CeilingChangesTakeEffectAtTheNextBlock)
{
    auto limiter = prepared (true, -6.0f, 0.0f);
    for (const float ceilingDb : { -6.0f, -1.0f, -6.0f, -12.0f })
    {
        limiter.begin ({ true, ceilingDb, 0.0f });
        LimiterSignal full ((int) test::rate, 1.0f);
        full.processWith (limiter);
        EXPECT_LE (full.left.front(), dbToGain (ceilingDb)) << ceilingDb << " dB";
        EXPECT_NEAR (full.left.back(), dbToGain (ceilingDb), 1.0e-4f) << ceilingDb << " dB";
    }
}

// Below the ceiling at rest the signal only meets the output gain; once an over has pulled the gain
// down, it keeps recovering through the quiet samples of later stretches.
TEST (Limiter, RestsExactlyBelowTheCeilingAndRecoversAfterAnOver)
{
    auto limiter = prepared (true, -1.0f, 3.0f);
    LimiterSignal quiet (700);
    for (size_t i = 0; i < quiet.left.size(); ++i)
    {
        quiet.left[i] = 0.6f * std::sin (0.01f * (float) i);
        quiet.right[i] = -0.5f * quiet.left[i];
    }
    const auto original = quiet;
    quiet.processWith (limiter);
    for (size_t i = 0; i < quiet.left.size(); ++i)
    {
        ASSERT_EQ (quiet.left[i], original.left[i] * limiter.outputGain()) << i;
        ASSERT_EQ (quiet.right[i], original.right[i] * limiter.outputGain()) << i;
    }
    EXPECT_EQ (limiter.grMaxDb(), 0.0f);

    LimiterSignal overThenQuiet (700, 0.01f);
    overThenQuiet.left[10] = 4.0f;
    overThenQuiet.processWith (limiter);
    for (const size_t i : { (size_t) 300, (size_t) 699 })
        EXPECT_LT (overThenQuiet.left[i], 0.01f * limiter.outputGain()) << "sample " << i << " is no longer limited";
    EXPECT_GT (overThenQuiet.left[699], overThenQuiet.left[300]);
}

TEST (Limiter, EmptyBlockReportsNoReduction)
{
    auto limiter = prepared (true, -1.0f, 0.0f);
    LimiterSignal over (3, 1.5f);
    over.processWith (limiter);
    EXPECT_NEAR (over.left[1], 0.891251f, 1.0e-4f);
    ASSERT_GT (limiter.grMaxDb(), 0.0f);

    limiter.begin ({ true, -1.0f, 0.0f });
    LimiterSignal empty (0);
    empty.processWith (limiter);
    EXPECT_EQ (limiter.grMaxDb(), 0.0f);
}
