#include "stages/Limiter.h"
#include "ToneMeasure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <utility>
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

// How long a change of settings takes to fade in.
int switchSamples() { return qm::glides::steps (qm::glides::switchSeconds, test::rate); }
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

// Off: only the output gain, once the switch has faded in; the limiter gain waits untouched for
// the limiter to come back.
TEST (Limiter, OffAppliesOutputGainOnlyAndKeepsItsGain)
{
    auto limiter = prepared (true, -6.0f, 0.0f);
    LimiterSignal over (1, 1.0f);
    over.processWith (limiter);
    const float reduced = over.left[0]; // the gain that took the over to the ceiling

    limiter.begin ({ false, -6.0f, 6.0f });
    LimiterSignal fading (switchSamples() + 1, 0.01f);
    fading.processWith (limiter);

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

    // Back on, the gain releases from where it was before the limiter went off: over silence while
    // the switch fades in, then one step more.
    limiter.begin ({ true, -6.0f, 0.0f });
    const int silent = switchSamples() + 1;
    LimiterSignal silence (silent);
    silence.processWith (limiter);
    LimiterSignal probe (1, 0.01f);
    probe.processWith (limiter);
    const auto keep = (float) std::exp (-1.0 / (0.06 * test::rate));
    float gain = reduced;
    for (int step = 0; step <= silent; ++step)
        gain = keep * gain + (1.0f - keep);
    EXPECT_EQ (probe.left[0], 0.01f * gain);
}

// A new ceiling fades in from the block after it is set: the output stays under the higher of the
// two on the way, and under the new one once the fade is through, a lower one at once, a higher one
// once the gain has recovered towards it.
TEST (Limiter, CeilingChangesTakeEffectAtTheNextBlock)
{
    auto limiter = prepared (true, -6.0f, 0.0f);
    float previous = dbToGain (-6.0f);
    for (const float ceilingDb : { -6.0f, -1.0f, -6.0f, -12.0f })
    {
        limiter.begin ({ true, ceilingDb, 0.0f });
        LimiterSignal full ((int) test::rate, 1.0f);
        full.processWith (limiter);
        const float ceiling = dbToGain (ceilingDb);
        for (size_t i = 0; i < full.left.size(); ++i)
            ASSERT_LE (full.left[i], std::max (previous, ceiling) * 1.000001f) << ceilingDb << " dB, sample " << i;
        EXPECT_LE (full.left[(size_t) (2 * switchSamples())], ceiling) << ceilingDb << " dB";
        EXPECT_NEAR (full.left.back(), ceiling, 1.0e-4f) << ceilingDb << " dB";
        previous = ceiling;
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

namespace
{
constexpr int changeBlock = 64;

// A 55 Hz tone at 0.3, the right channel at -0.7 times the left, in blocks of changeBlock: the
// first set of controls from prepare on, each later one a block after the one before, the last
// one to the end.
LimiterSignal playChanges (Limiter& limiter, const std::vector<Limiter::Controls>& steps, int length)
{
    LimiterSignal all (length);
    for (int i = 0; i < length; ++i)
    {
        all.left[(size_t) i] = 0.3f * (float) std::sin (2.0 * test::pi * 55.0 * i / test::rate);
        all.right[(size_t) i] = -0.7f * all.left[(size_t) i];
    }
    limiter.prepare (test::rate);
    for (int start = 0; start < length; start += changeBlock)
    {
        limiter.begin (steps[std::min ((size_t) (start / changeBlock), steps.size() - 1)]);
        limiter.process (all.left.data() + start, all.right.data() + start, std::min (changeBlock, length - start));
    }
    return all;
}

struct ChangeCase
{
    const char* name;
    std::vector<Limiter::Controls> steps;
};
} // namespace

// Once a change has faded in, the output is that of a limiter set there from the start, to the bit,
// and so are its gain reduction and output gain; with nothing changed there is no fade at all.
TEST (LimiterChange, EndsOnTheOutputOfALimiterSetThereFromTheStart)
{
    std::vector<Limiter::Controls> outputRamp;
    for (int db = 0; db >= -12; --db)
        outputRamp.push_back ({ true, -1.0f, (float) db });
    const ChangeCase cases[] = {
        { "output down", { { true, -1.0f, 0.0f }, { true, -1.0f, -12.0f } } },
        { "output up into the ceiling", { { true, -1.0f, -12.0f }, { true, -1.0f, 12.0f } } },
        { "ceiling onto the tone", { { true, -1.0f, 0.0f }, { true, -18.0f, 0.0f } } },
        { "off", { { true, -6.0f, 0.0f }, { false, -6.0f, 0.0f } } },
        { "on", { { false, -6.0f, 0.0f }, { true, -6.0f, 0.0f } } },
        { "changes on the way", { { true, -1.0f, 0.0f }, { false, -3.0f, 6.0f }, { true, -12.0f, -3.0f }, { true, -18.0f, 3.0f } } },
        { "output ramp of a step per block", outputRamp },
        { "nothing", { { true, -1.0f, 3.0f }, { true, -1.0f, 3.0f }, { true, -1.0f, 3.0f } } },
    };
    for (const auto& c : cases)
    {
        Limiter changed, settled;
        const int length = (int) c.steps.size() * changeBlock + (int) (0.25 * test::rate);
        const auto out = playChanges (changed, c.steps, length);
        const auto expected = playChanges (settled, { c.steps.back() }, length);
        const bool nothingChanges = std::all_of (c.steps.begin(), c.steps.end(), [&] (const Limiter::Controls& s)
        {
            return s.on == c.steps[0].on && s.ceilingDb == c.steps[0].ceilingDb && s.outputDb == c.steps[0].outputDb;
        });
        const size_t from = nothingChanges ? 0 : out.left.size() - (size_t) (0.1 * test::rate);
        EXPECT_TRUE (std::equal (out.left.begin() + (long) from, out.left.end(), expected.left.begin() + (long) from)) << c.name;
        EXPECT_TRUE (std::equal (out.right.begin() + (long) from, out.right.end(), expected.right.begin() + (long) from)) << c.name;
        EXPECT_EQ (changed.grMaxDb(), settled.grMaxDb()) << c.name;
        EXPECT_EQ (changed.outputGain(), settled.outputGain()) << c.name;
    }
}

// The output gain that the processor scales the harmonics' capture by reads where the fade stands.
TEST (LimiterChange, OutputGainReadsWhereTheFadeStands)
{
    auto limiter = prepared (true, -1.0f, 0.0f);
    limiter.begin ({ true, -1.0f, -12.0f });
    LimiterSignal half (switchSamples() / 2, 0.1f);
    half.processWith (limiter);
    EXPECT_GT (limiter.outputGain(), dbToGain (-12.0f));
    EXPECT_LT (limiter.outputGain(), 1.0f);
    EXPECT_NEAR (half.left.back(), 0.1f * limiter.outputGain(), 1.0e-6f);
}

// Whatever was set and played before, the first block after prepare or reset starts at the
// settings given then.
TEST (LimiterChange, StartsAtItsSettingsAfterPrepareOrReset)
{
    for (const bool viaPrepare : { true, false })
    {
        auto limiter = prepared (true, -1.0f, 0.0f);
        LimiterSignal over (100, 2.0f);
        over.processWith (limiter);
        if (viaPrepare)
            limiter.prepare (test::rate);
        else
            limiter.reset();
        limiter.begin ({ true, -6.0f, -6.0f });
        auto fresh = prepared (true, -6.0f, -6.0f);

        LimiterSignal a (300), b (300);
        for (size_t i = 0; i < a.left.size(); ++i)
            a.left[i] = b.left[i] = a.right[i] = b.right[i] = 1.5f * (float) std::sin (0.03 * (double) i);
        a.processWith (limiter);
        b.processWith (fresh);
        EXPECT_EQ (a.left, b.left) << (viaPrepare ? "prepare" : "reset");
        EXPECT_EQ (limiter.outputGain(), fresh.outputGain());
    }
}

// Released from a grab, the gain settles a hair under 1, where a release step rounds back to the
// gain it came from. Held there, through quiet stretches and the next grab, the output is that of
// the sample-by-sample limiter to the bit, and so is the reduction reported.
TEST (Limiter, HeldJustUnderUnityAfterAReleaseFollowsEverySampleToTheBit)
{
    const float ceiling = dbToGain (-1.0f), outputGain = dbToGain (3.0f);
    const auto keep = (float) std::exp (-1.0 / (0.06 * test::rate));
    const float rest = 1.0f - keep;
    float g = 1.0f;
    const auto reference = [&] (float left, float right, float& lowest)
    {
        const float peak = std::max (std::abs (left) * outputGain, std::abs (right) * outputGain);
        const float target = peak > ceiling ? ceiling / peak : 1.0f;
        g = target < g ? target : keep * g + rest * target;
        lowest = std::min (lowest, g);
        return std::pair { std::clamp (left * outputGain * g, -ceiling, ceiling), std::clamp (right * outputGain * g, -ceiling, ceiling) };
    };

    auto limiter = prepared (true, -1.0f, 3.0f);
    const int blocks = (int) (4.0 * test::rate) / 512;
    for (int block = 0; block < blocks; ++block)
    {
        limiter.begin ({ true, -1.0f, 3.0f });
        LimiterSignal s (512);
        for (size_t i = 0; i < s.left.size(); ++i)
        {
            s.left[i] = 0.5f * (float) std::sin (0.02 * (double) (block * 512 + (int) i));
            s.right[i] = -0.8f * s.left[i];
        }
        if (block == 0 || block == blocks / 2)
            s.left[100] = 2.0f; // a grab, then seconds of release and rest
        const auto original = s;
        s.processWith (limiter);
        float lowest = 1.0f;
        for (size_t i = 0; i < s.left.size(); ++i)
        {
            const auto [left, right] = reference (original.left[i], original.right[i], lowest);
            ASSERT_EQ (s.left[i], left) << "block " << block << ", sample " << i;
            ASSERT_EQ (s.right[i], right) << "block " << block << ", sample " << i;
        }
        ASSERT_EQ (limiter.grMaxDb(), std::min (-20.0f * std::log10 (lowest), 100.0f)) << "block " << block;
    }
    EXPECT_LT (g, 1.0f) << "the release did not settle under 1, and the held gain went untested";
    EXPECT_EQ (g, keep * g + rest) << "the release had not settled by the end";
}
