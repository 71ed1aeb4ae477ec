#include "RenderRunner.h"
#include "../KickBursts.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr double rate = 48000.0;
constexpr int window = 480; // one period of the 100 Hz bass

// Kicks every 0.5 s from 0.5 s on, 150 ms bursts of a decaying 60 Hz sine or a drum track's 80 ms
// kicks; the key file holds three of them and ends at 1.75 s, a while before the bass does.
constexpr int firstKick = 24000;
constexpr int kickPeriod = 24000;
const test::KickBursts longKicks { firstKick, kickPeriod };
const test::KickBursts shortKicks = test::shortKicks (firstKick, kickPeriod);
constexpr int numKicks = 3;
constexpr int keyLength = 84000;
constexpr int bassLength = 3 * 48000;

juce::AudioBuffer<float> bass()
{
    juce::AudioBuffer<float> samples (2, bassLength);
    for (int i = 0; i < bassLength; ++i)
        for (int c = 0; c < 2; ++c)
            samples.setSample (c, i, 0.06f * (float) std::sin (juce::MathConstants<double>::twoPi * 100.0 * i / rate));
    return samples;
}

juce::AudioBuffer<float> keySamples (const test::KickBursts& kicks, int numChannels)
{
    juce::AudioBuffer<float> samples (numChannels, keyLength);
    for (int i = 0; i < keyLength; ++i)
        for (int c = 0; c < numChannels; ++c)
            samples.setSample (c, i, kicks.at (i));
    return samples;
}

// RMS level in dB of the window of the left channel that ends at sample `end`.
float levelBefore (const juce::AudioBuffer<float>& samples, int end)
{
    return juce::Decibels::gainToDecibels (samples.getRMSLevel (0, end - window, window), -200.0f);
}

class RenderKey : public testing::Test
{
protected:
    ScratchFolder scratch;
    juce::File input = scratch.file ("bass.wav");

    void SetUp() override { writeAudio (input, rate, bass(), 32); }

    juce::File keyFile (int numChannels, const test::KickBursts& kicks = longKicks)
    {
        const auto file = scratch.file ("kick" + juce::String (numChannels) + "-" + juce::String (kicks.length) + ".wav");
        writeAudio (file, rate, keySamples (kicks, numChannels), 32);
        return file;
    }

    // Renders the bass at threshold -40 dB and ratio 10 with the extra arguments; the output's samples.
    juce::AudioBuffer<float> render (const juce::String& name, juce::StringArray extra)
    {
        const auto output = scratch.file (name + ".wav");
        juce::StringArray args { input.getFullPathName(), "--out", output.getFullPathName(), "--set", "thr=-40", "--set", "ratio=10" };
        args.addArray (extra);
        const auto run = runRender (args);
        EXPECT_EQ (run.exitCode, 0) << run.text;
        return readAudio (output).samples;
    }
};
} // namespace

// Each kick of a mono or a stereo key, long or short, ducks the bass by 6 dB or more at the default
// style and attack; after the key's end the sidechain is silent and the bass is left as it was
// before the first kick.
TEST_F (RenderKey, KeyDucksTheBassUntilItEnds)
{
    for (const auto* kicks : { &longKicks, &shortKicks })
        for (const int keyChannels : { 1, 2 })
        {
            SCOPED_TRACE (testing::Message() << keyChannels << "-channel key, " << kicks->length << "-sample kicks");
            const auto out = render ("keyed", { "--key", keyFile (keyChannels, *kicks).getFullPathName() });
            ASSERT_EQ (out.getNumSamples(), bassLength);
            const float unducked = levelBefore (out, firstKick);
            for (int k = 0; k < numKicks; ++k)
            {
                const int start = kicks->start (k);
                EXPECT_GE (levelBefore (out, start) - levelBefore (out, start + kicks->length), 6.0f) << "kick " << k;
            }
            EXPECT_NEAR (levelBefore (out, bassLength), unducked, 0.5f);
        }
}

// "--set sckey=Internal" keeps the key out of the compressor: the file is the one rendered without
// a key, sample for sample.
TEST_F (RenderKey, SetKeyInternalOverridesTheKey)
{
    const auto withoutKey = render ("plain", {});
    const auto overridden = render ("overridden", { "--key", keyFile (2).getFullPathName(), "--set", "sckey=Internal" });
    ASSERT_EQ (overridden.getNumSamples(), withoutKey.getNumSamples());
    int differing = 0;
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < withoutKey.getNumSamples(); ++i)
            differing += overridden.getSample (c, i) != withoutKey.getSample (c, i) ? 1 : 0;
    EXPECT_EQ (differing, 0);

    const auto keyed = render ("keyed", { "--key", keyFile (2).getFullPathName() });
    const int kickEnd = firstKick + longKicks.length;
    EXPECT_GE (levelBefore (withoutKey, kickEnd) - levelBefore (keyed, kickEnd), 6.0f)
        << "the same key does duck the bass without the --set";
}
