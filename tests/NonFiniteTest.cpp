/*
 * Feeds a sine tone through a whole BassProcessor, damages one block with NaN or infinity, and
 * checks every later block. Each table row gives the settings, an optional change for the block
 * after the damage, the kind of damage and the channel count. The fixture supplies the damage and
 * the measurements, and the parameterised test runs a row on a fresh processor, comparing the
 * level just before the damage with the level at the end. A separate test covers bypass, where the
 * bad samples have to come through unaltered.
 */
#include "CaseNames.h"
#include "TestHelpers.h"

#include <gtest/gtest.h>

#include <limits>

// A non-finite sample from upstream, or a stage state that runs away, must not leave the chain
// silent or non-finite for good: the output is finite again from the first block whose input is.
namespace
{
struct StageSetting
{
    const char* id;
    float value;
};

enum class Bad { oneNaN, oneInfinity, runOfNaNs };

struct NonFiniteCase
{
    const char* name;
    std::vector<StageSetting> settings;
    // Applied before block 41 is processed, which is also the first block required to be finite,
    // so the change gets no grace period.
    std::vector<StageSetting> afterBadBlock; // changed in the block after the bad one
    Bad bad;
    int channels;
};

const std::vector<StageSetting> everyStage = {
    { "lock", 100.0f }, { "lowgain", 3.0f }, { "thr", -30.0f }, { "ha1", 100.0f }, { "ha2", 80.0f },
    { "ha3", 60.0f }, { "ha4", 40.0f }, { "drive", 50.0f }, { "drvlo", 80.0f }, { "drvhi", 3000.0f },
    { "ceil", -6.0f }, { "fq1on", 1.0f }, { "fq1t", 3.0f }, { "fq1f", 40.0f }, { "fq1q", 2.0f },
    { "fq2on", 1.0f }, { "fq2g", 4.0f }, { "fq2f", 90.0f }, { "fq2dyn", 1.0f },
    { "fq3on", 1.0f }, { "fq3t", 1.0f }, { "fq3f", 200.0f }, { "fq3g", -3.0f },
    { "fq4on", 1.0f }, { "fq4t", 5.0f }, { "fq4f", 8000.0f }, { "fq4g", 3.0f },
};

// Only the sub filter: its channel used to stay non-finite with nothing after it to notice.
const std::vector<StageSetting> subFilterOnly = { { "lock", 0.0f }, { "compon", 1.0f }, { "lim", 0.0f } };

// The compressor's detectors keep running while it is off; switching it on must not bring back
// what they took in while it was off.
const std::vector<StageSetting> compressorOff = { { "compon", 1.0f } };
// Sets the same id as compressorOff to the opposite value, so the pair works as a before and after
// within one run.
const std::vector<StageSetting> compressorOn = { { "compon", 0.0f } };

// An empty settings list leaves the processor at its defaults, and an empty second list means
// nothing changes after the damage.
const NonFiniteCase nonFiniteCases[] = {
    { "DefaultsOneNaN", {}, {}, Bad::oneNaN, 2 },
    { "DefaultsOneInfinity", {}, {}, Bad::oneInfinity, 2 },
    { "DefaultsRunOfNaNs", {}, {}, Bad::runOfNaNs, 2 },
    { "DefaultsMonoRunOfNaNs", {}, {}, Bad::runOfNaNs, 1 },
    { "SubFilterOnlyRunOfNaNs", subFilterOnly, {}, Bad::runOfNaNs, 2 },
    { "EveryStageOneNaN", everyStage, {}, Bad::oneNaN, 2 },
    { "EveryStageOneInfinity", everyStage, {}, Bad::oneInfinity, 2 },
    { "EveryStageMonoRunOfNaNs", everyStage, {}, Bad::runOfNaNs, 1 },
    { "CompressorSwitchedOnAfterwards", compressorOff, compressorOn, Bad::runOfNaNs, 2 },
    { "LevelMatchOneNaN", { { "match", 1.0f } }, {}, Bad::oneNaN, 2 },
    { "LevelMatchMonoRunOfNaNs", { { "match", 1.0f } }, {}, Bad::runOfNaNs, 1 },
};

class NonFiniteInput : public ::testing::TestWithParam<NonFiniteCase>
{
protected:
    static constexpr double rate = 48000.0;
    static constexpr int blockSize = 512;
    static constexpr int badBlock = 40;
    // Leaves 119 blocks after the bad one, 119 x 512 / 48000 = about 1.27 s, for the level to
    // recover before it is measured.
    static constexpr int numBlocks = 160;

    // Writes the same positions in each channel, from sample 100: just that one, or 100 to 163 for
    // a run. The block must therefore hold at least 164 samples.
    static void spoil (juce::AudioBuffer<float>& block, Bad bad)
    {
        const float value = bad == Bad::oneInfinity ? std::numeric_limits<float>::infinity()
                                                    : std::numeric_limits<float>::quiet_NaN();
        const int count = bad == Bad::runOfNaNs ? 64 : 1;
        for (int c = 0; c < block.getNumChannels(); ++c)
            for (int i = 100; i < 100 + count; ++i)
                block.setSample (c, i, value);
    }

    // Averages over channels as well as samples, so mono and stereo blocks read on the same scale.
    // An empty block would give 0 / 0, and one NaN sample makes the result NaN.
    static double rms (const juce::AudioBuffer<float>& block)
    {
        double sum = 0.0;
        for (int c = 0; c < block.getNumChannels(); ++c)
            for (int i = 0; i < block.getNumSamples(); ++i)
                sum += (double) block.getSample (c, i) * block.getSample (c, i);
        return std::sqrt (sum / (double) (block.getNumChannels() * block.getNumSamples()));
    }

    static bool allFinite (const juce::AudioBuffer<float>& block)
    {
        for (int c = 0; c < block.getNumChannels(); ++c)
            for (int i = 0; i < block.getNumSamples(); ++i)
                if (! std::isfinite (block.getSample (c, i)))
                    return false;
        return true;
    }
};
} // namespace

TEST_P (NonFiniteInput, OutputIsFiniteAndSoundsAgainFromTheNextBlock)
{
    const auto& c = GetParam();
    BassProcessor processor;
    for (const auto& s : c.settings)
        test::setParam (processor, s.id, s.value);
    processor.prepareToPlay (rate, blockSize);

    juce::AudioBuffer<float> block (c.channels, blockSize);
    long long phase = 0;
    double levelBefore = 0.0, levelAtEnd = 0.0;

    for (int b = 0; b < numBlocks; ++b)
    {
        test::fillSine (block, 55.0, rate, 0.5f, phase);
        if (b == badBlock)
            spoil (block, c.bad);
        if (b == badBlock + 1)
            for (const auto& s : c.afterBadBlock)
                test::setParam (processor, s.id, s.value);

        test::process (processor, block);

        // The bad block itself is exempt; the requirement starts with the next one, whose input is
        // clean again.
        if (b > badBlock)
        {
            ASSERT_TRUE (allFinite (block)) << "block " << b;
        }
        if (b == badBlock - 1)
            levelBefore = rms (block);
        if (b == numBlocks - 1)
            levelAtEnd = rms (block);
    }

    // Guards the comparison below: if both levels were silent, they would convert to the same
    // decibel floor and agree.
    EXPECT_GT (levelBefore, 0.05);
    // 6 dB either way allows roughly half to double the earlier level. A chain stuck at silence
    // lands on the decibel floor, far outside that.
    EXPECT_NEAR (juce::Decibels::gainToDecibels (levelAtEnd), juce::Decibels::gainToDecibels (levelBefore), 6.0)
        << "the bass is heard again at about its level";
    // Read once after the last block, so this catches a meter value that has stayed non-finite
    // although the audio recovered.
    const auto& feed = processor.meters();
    for (const auto* value : { &feed.compGrHold, &feed.compGrMax, &feed.lockCutMax, &feed.limGrMax, &feed.lockAutoGain })
        EXPECT_TRUE (std::isfinite (value->load()));
}

INSTANTIATE_TEST_SUITE_P (Chain, NonFiniteInput, ::testing::ValuesIn (nonFiniteCases), test::NameOfCase());

TEST (NonFiniteInput, BypassStillPassesEverySampleUntouched)
{
    BassProcessor processor;
    test::setParam (processor, "bypass", 1.0f);
    processor.prepareToPlay (48000.0, 256);

    juce::AudioBuffer<float> block (2, 256);
    long long phase = 0;
    test::fillSine (block, 55.0, 48000.0, 0.5f, phase);
    block.setSample (0, 10, std::numeric_limits<float>::quiet_NaN());
    block.setSample (1, 20, std::numeric_limits<float>::infinity());
    // Copied after the bad samples are written and before processing, so it holds exactly what
    // went in.
    juce::AudioBuffer<float> original (block);

    test::process (processor, block);

    EXPECT_TRUE (std::isnan (block.getSample (0, 10)));
    EXPECT_EQ (block.getSample (1, 20), std::numeric_limits<float>::infinity());
    block.setSample (0, 10, 0.0f);
    // Both buffers get the same zero here, since the NaN has been checked on its own above. The
    // infinity can stay, because it compares equal to itself.
    original.setSample (0, 10, 0.0f); // NaN never equals itself: compare the rest
    EXPECT_TRUE (test::sameSamples (block, original));
}
