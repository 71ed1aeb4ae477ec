/*
 * Runs noise and silence through a whole BassProcessor and compares the rings of its capture with
 * the samples that went in and came out. The fixture prepares the processor before each test, so
 * ring index 0 holds the first sample processed and later blocks follow on. The expected indices
 * therefore depend on the order and length of the process calls. Checks read through the const
 * scope(); the wrap test also plants markers through test::published.
 */
#include "TestHelpers.h"

#include <gtest/gtest.h>

namespace
{
class Capture : public ::testing::Test
{
protected:
    BassProcessor processor;
    juce::Random random { 5 };

    void SetUp() override { processor.prepareToPlay (48000.0, 512); }

    const qm::Scope& scope() const { return processor.meters().capture; }
};
} // namespace

TEST_F (Capture, MonoIsUnscaledAndStereoIsAveraged)
{
    processor.setPlayConfigDetails (1, 1, 48000.0, 512);
    juce::AudioBuffer<float> mono (1, 64);
    test::fillNoise (mono, random, 0.5f);
    // Processing works in place, so the input has to be copied before the call.
    const auto monoIn = mono;
    test::process (processor, mono);
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ (scope().input[(size_t) i].load(), monoIn.getSample (0, i));

    juce::AudioBuffer<float> stereo (2, 64);
    test::fillNoise (stereo, random, 0.5f);
    const auto stereoIn = stereo;
    test::process (processor, stereo);
    // This block starts at index 64, where the mono one ended. Channels of 0.5 and 0.3 must give
    // 0.4.
    for (int i = 0; i < 64; ++i)
        ASSERT_FLOAT_EQ (scope().input[(size_t) (64 + i)].load(), 0.5f * (stereoIn.getSample (0, i) + stereoIn.getSample (1, i)));
}

TEST_F (Capture, OutputRingHoldsTheFinalOutput)
{
    test::setParam (processor, "ceil", -12.0f);
    juce::AudioBuffer<float> buffer (2, 300);
    test::fillNoise (buffer, random, 0.8f);
    test::process (processor, buffer);
    for (int i = 0; i < 300; ++i)
        ASSERT_FLOAT_EQ (scope().output[(size_t) i].load(), 0.5f * (buffer.getSample (0, i) + buffer.getSample (1, i)));
}

TEST_F (Capture, BypassedInputEqualsOutputAndHarmonicsAreZero)
{
    // Harmonics are turned up so that zeros in their ring can only come from the bypass.
    test::setParam (processor, "ha1", 100.0f);
    test::setParam (processor, "ha2", 100.0f);
    juce::AudioBuffer<float> buffer (2, 512);
    test::fillNoise (buffer, random, 0.7f);
    test::process (processor, buffer);

    // The switch fades to the input first; from then on the output is the input itself.
    test::setParam (processor, "bypass", 1.0f);
    // Exactly as long as the switch's glide, so the block after it lies wholly past the fade.
    juce::AudioBuffer<float> fading (2, qm::glides::steps (qm::glides::switchSeconds, 48000.0));
    test::fillNoise (fading, random, 0.7f);
    test::process (processor, fading);
    test::fillNoise (buffer, random, 0.7f);
    test::process (processor, buffer);
    const int start = 512 + fading.getNumSamples();
    for (int i = start; i < start + 512; ++i)
    {
        ASSERT_EQ (scope().input[(size_t) i].load(), scope().output[(size_t) i].load());
        ASSERT_EQ (scope().harmonics[(size_t) i].load(), 0.0f);
    }
}

TEST_F (Capture, PositionWrapsAfterOneRingAndEmptyBlocksDoNotMoveIt)
{
    juce::AudioBuffer<float> buffer (2, 1000);
    test::process (processor, buffer);
    const int start = scope().position.load();
    ASSERT_EQ (start, 1000);

    juce::AudioBuffer<float> empty (2, 0);
    test::process (processor, empty);
    EXPECT_EQ (scope().position.load(), start);

    // 8192 samples in uneven blocks overwrite every element once and come back to the start.
    auto& rings = test::published (processor).capture;
    // Markers that silent blocks cannot produce. From position 1000 the 3000-sample block covers
    // 5608 to 8191 and then 0 to 415, which clears input[0]; the last 584 samples end at 1000
    // again.
    rings.input[0] = 123.0f;
    std::fill (rings.output.begin(), rings.output.end(), 99.0f);
    int written = 0;
    for (int block : { 1, 511, 4096, 3000, 584 })
    {
        juce::AudioBuffer<float> b (2, block);
        b.clear();
        test::process (processor, b);
        written += block;
    }
    ASSERT_EQ (written, qm::Scope::size);
    EXPECT_EQ (scope().position.load(), start);
    EXPECT_EQ (scope().input[0].load(), 0.0f);
    EXPECT_EQ (std::count (scope().output.begin(), scope().output.end(), 99.0f), 0);
}
