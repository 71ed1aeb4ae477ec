/*
 * Checks how the processor behaves around its sound stages: the bus layouts it takes, its fixed
 * answers to a host, and what it publishes and puts out for ordinary and odd blocks. The fixture
 * prepares one processor at 48 kHz before each of its tests. Most of those first play loud sines
 * to move the meters off zero, then send a special block and read the feed. The maxima describe
 * the latest block, so they are read straight after it.
 */
#include "TestHelpers.h"

#include <gtest/gtest.h>

namespace
{
using Set = juce::AudioChannelSet;

struct LayoutCase
{
    Set in, out, key;
    bool supported;
};

class ProcessorFrame : public ::testing::Test
{
protected:
    static constexpr double rate = 48000.0;
    BassProcessor processor;
    // Taken from `processor`, which therefore has to be declared first, as members are built in
    // the order of declaration.
    const MeterFeed& feed = processor.meters();

    void SetUp() override { processor.prepareToPlay (rate, 512); }

    float published (const std::atomic<float>& v) const { return v.load(); }

    // A loud sine with a low ceiling and threshold, so that every published value has work to show.
    void runLoudBlocks (int blocks, int channels = 2)
    {
        test::setParam (processor, "ceil", -18.0f);
        test::setParam (processor, "thr", -40.0f);
        test::setParam (processor, "lock", 100.0f);
        juce::AudioBuffer<float> buffer (channels, 480);
        long long phase = 0;
        for (int b = 0; b < blocks; ++b)
        {
            // The tone steps through 60, 80 and 100 Hz, and each tenth block is at 1.0 instead of
            // 0.25. Runs of 50 and 100 blocks thus end on a loud one, whose maxima are what the
            // feed then shows.
            test::fillSine (buffer, 60.0 + 20.0 * (b % 3), rate, b % 10 == 9 ? 1.0f : 0.25f, phase);
            test::process (processor, buffer);
        }
    }
};
} // namespace

// The main buses match in mono or stereo; the sidechain is off, mono or stereo.
TEST (ProcessorBuses, AcceptsOnlyMatchingMonoOrStereo)
{
    BassProcessor processor;
    // The sidechain need not match the main buses (mono with a stereo key passes), and a valid key
    // does not make up for a mono input with a stereo output.
    const LayoutCase cases[] = {
        { Set::mono(), Set::mono(), Set::disabled(), true },
        { Set::stereo(), Set::stereo(), Set::disabled(), true },
        { Set::mono(), Set::stereo(), Set::disabled(), false },
        { Set::stereo(), Set::mono(), Set::disabled(), false },
        { Set::disabled(), Set::stereo(), Set::disabled(), false },
        { Set::create5point1(), Set::create5point1(), Set::disabled(), false },
        { Set::quadraphonic(), Set::quadraphonic(), Set::disabled(), false },
        { Set::mono(), Set::mono(), Set::mono(), true },
        { Set::mono(), Set::mono(), Set::stereo(), true },
        { Set::stereo(), Set::stereo(), Set::mono(), true },
        { Set::stereo(), Set::stereo(), Set::stereo(), true },
        { Set::stereo(), Set::stereo(), Set::createLCR(), false },
        { Set::mono(), Set::mono(), Set::quadraphonic(), false },
        { Set::mono(), Set::stereo(), Set::stereo(), false },
        { Set::disabled(), Set::stereo(), Set::stereo(), false },
    };
    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        // The order of adding decides the role: the first input bus is the main one, the second
        // the sidechain.
        layout.inputBuses.add (c.in);
        layout.inputBuses.add (c.key);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (processor.checkBusesLayoutSupported (layout), c.supported)
            << c.in.getDescription() << " -> " << c.out.getDescription() << ", key " << c.key.getDescription();
    }
}

// Existing sessions see the buses they always had: the stereo main pair, and a stereo sidechain
// that is off until a host turns it on.
TEST (ProcessorBuses, DefaultIsStereoInputAndOutputBusWithTheSidechainOff)
{
    BassProcessor processor;
    ASSERT_EQ (processor.getBusCount (true), 2);
    ASSERT_EQ (processor.getBusCount (false), 1);
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor.getMainBusNumInputChannels(), 2);
    EXPECT_EQ (processor.getMainBusNumOutputChannels(), 2);

    const auto* key = processor.getBus (true, 1);
    EXPECT_EQ (key->getName(), "Sidechain");
    EXPECT_FALSE (key->isEnabled());
    EXPECT_FALSE (key->isEnabledByDefault());
    EXPECT_EQ (key->getDefaultLayout(), Set::stereo());
    // A bus that is off adds no channels, so the total is the main pair's 2.
    EXPECT_EQ (processor.getTotalNumInputChannels(), 2);
}

TEST (ProcessorAnswers, FixedValues)
{
    BassProcessor processor;
    EXPECT_EQ (processor.getName(), "Deepline");
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_EQ (processor.getLatencySamples(), 0);
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.supportsDoublePrecisionProcessing());
    EXPECT_TRUE (processor.hasEditor());
    // A lower bound, so programs can be added without a change here, as long as the first stays
    // "Default".
    EXPECT_GE (processor.getNumPrograms(), 13);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "Default");
    // The processor has a "bypass" parameter of its own, yet hands none to the host as the
    // plug-in's bypass.
    EXPECT_EQ (processor.getBypassParameter(), nullptr);
    // Nothing has called prepareToPlay yet, so this is the rate the capture holds from the start.
    EXPECT_EQ (processor.meters().capture.sampleRate.load(), 48000.0);
    EXPECT_TRUE (processor.eqDrawerOpen().load());
}

TEST_F (ProcessorFrame, BypassIsBitExactAndPublishesZeros)
{
    runLoudBlocks (50);
    ASSERT_GT (published (feed.limGrMax), 0.0f) << "the chain must have had work to show";
    ASSERT_GT (published (feed.compGrHold), 0.0f);

    // The switch fades to the input first; from then on the output is the input itself.
    test::setParam (processor, "bypass", 1.0f);
    // As long as the fade itself, so that it ends with this block; a shorter one would leave part
    // of the fade in the block compared below.
    juce::AudioBuffer<float> fading (2, qm::glides::steps (qm::glides::switchSeconds, rate));
    fading.clear();
    test::process (processor, fading);
    juce::Random random (7);
    juce::AudioBuffer<float> buffer (2, 512);
    test::fillNoise (buffer, random, 1.5f);
    const auto input = buffer;
    test::process (processor, buffer);

    EXPECT_TRUE (test::sameSamples (buffer, input));
    // The hold must be zero as well, though its normal fall would take only 0.64 dB off over 512
    // samples.
    for (const auto* v : { &feed.compGrHold, &feed.compGrMax, &feed.lockCutMax,
                           &feed.limGrMax, &feed.lockAutoGain })
        EXPECT_EQ (v->load(), 0.0f);
}

TEST_F (ProcessorFrame, HeldGainReductionFallsAt60DbPerSecond)
{
    runLoudBlocks (100);
    const float held = published (feed.compGrHold);
    ASSERT_GT (held, 1.0f);

    // Index 1 is Off. Silence alone would not do, as a compressor in its release still reduces the
    // gain.
    test::setParam (processor, "compon", 1.0f);
    juce::AudioBuffer<float> buffer (2, 480);
    buffer.clear();
    test::process (processor, buffer);

    EXPECT_EQ (published (feed.compGrMax), 0.0f);
    // 480 samples are 0.01 s, and 60 dB per second over that is 0.6 dB. The hold was above 1 dB,
    // so the fall cannot reach zero.
    EXPECT_NEAR (published (feed.compGrHold), held - 0.6f, 1.0e-4f);
}

TEST_F (ProcessorFrame, EmptyBlockPublishesZeroMaximaAndKeepsTheHold)
{
    runLoudBlocks (50);
    const float held = published (feed.compGrHold);
    ASSERT_GT (held, 0.0f);

    juce::AudioBuffer<float> empty (2, 0);
    test::process (processor, empty);

    EXPECT_EQ (published (feed.compGrMax), 0.0f);
    EXPECT_EQ (published (feed.lockCutMax), 0.0f);
    EXPECT_EQ (published (feed.limGrMax), 0.0f);
    // No samples means no time passed, so the fall is 0 dB and the comparison can be exact.
    EXPECT_EQ (published (feed.compGrHold), held);
}

TEST_F (ProcessorFrame, ZeroChannelBufferCapturesSilence)
{
    runLoudBlocks (5);
    juce::AudioBuffer<float> none (0, 256);
    const int before = feed.capture.position.load();
    test::process (processor, none);

    // Time passes even without channels: the capture moves on by 256 places and wraps at the end
    // of its ring, and so must the indices below.
    EXPECT_EQ (feed.capture.position.load(), (before + 256) % qm::Scope::size);
    for (int i = 0; i < 256; ++i)
    {
        const int at = (before + i) % qm::Scope::size;
        ASSERT_EQ (feed.capture.input[(size_t) at].load(), 0.0f);
        ASSERT_EQ (feed.capture.output[(size_t) at].load(), 0.0f);
    }
}

TEST_F (ProcessorFrame, ChannelsBeyondTheSecondAreLeftAlone)
{
    juce::AudioBuffer<float> buffer (3, 512);
    juce::Random random (3);
    test::fillNoise (buffer, random, 0.9f);
    test::setParam (processor, "ceil", -12.0f);
    const auto input = buffer;
    test::process (processor, buffer);

    for (int i = 0; i < buffer.getNumSamples(); ++i)
        ASSERT_EQ (buffer.getSample (2, i), input.getSample (2, i));
    // Channel 2 is known to be equal by now, so a difference must lie in the first two; without
    // this check a processor that did nothing would pass.
    EXPECT_FALSE (test::sameSamples (buffer, input));
}

TEST_F (ProcessorFrame, OutputStaysFiniteAcrossSampleRatesAndBlockSizes)
{
    const std::pair<double, int> cases[] = { { 44100.0, 1 }, { 48000.0, 17 }, { 96000.0, 512 }, { 192000.0, 4096 } };
    test::setParam (processor, "drive", 60.0f);
    test::setParam (processor, "ha2", 100.0f);
    test::setParam (processor, "fq1on", 1.0f);
    test::setParam (processor, "fq1g", 6.0f);
    test::setParam (processor, "fq1dyn", 1.0f);

    for (const auto& [sampleRate, block] : cases)
    {
        processor.prepareToPlay (sampleRate, block);
        juce::AudioBuffer<float> buffer (2, block);
        juce::Random random (11);
        // A quarter of a second, rounded up to whole blocks: at 192 kHz, 48000 samples take 12
        // blocks of 4096; at 44.1 kHz it is 11025 blocks of one sample.
        for (int done = 0; done < (int) sampleRate / 4; done += block)
        {
            test::fillNoise (buffer, random, 1.0f);
            test::process (processor, buffer);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < block; ++i)
                    ASSERT_TRUE (std::isfinite (buffer.getSample (c, i))) << sampleRate << " Hz, block " << block;
        }
        // Looks at the last block alone. The ceiling is at its default of -1 dB, about 0.89, so
        // 1.0 leaves some room above it.
        EXPECT_LE (buffer.getMagnitude (0, block), 1.0f) << "limiter ceiling at " << sampleRate;
    }
}

// A mono track runs through the chain as a stereo pair of equal channels: every stage, its meters
// and the captured harmonics give for it exactly what they give for that pair's left channel.
TEST (ProcessorMono, IsTheStereoChainWithItsChannelDoubled)
{
    constexpr double rate = 44100.0;
    BassProcessor mono, stereo;
    for (auto* p : { &mono, &stereo })
    {
        // Only the first entry names its type; the list takes its element type from it, as a bare
        // { id, value } has none to deduce.
        for (const auto& [id, value] : { std::pair<const char*, float> { "lock", 100.0f }, { "lowgain", 3.0f },
                                         { "style", 3.0f }, { "thr", -30.0f }, { "ha1", 80.0f }, { "ha3", 100.0f },
                                         { "drive", 40.0f }, { "drvlo", 60.0f }, { "drvhi", 3000.0f },
                                         { "ceil", -6.0f }, { "fq1on", 1.0f }, { "fq1f", 120.0f },
                                         { "fq1g", 4.0f }, { "fq1dyn", 1.0f }, { "fq2on", 1.0f },
                                         { "fq2t", 3.0f }, { "fq2f", 40.0f } })
            test::setParam (*p, id, value);
        // Both are prepared alike, on the default stereo buses; the one-channel buffer alone makes
        // `mono` run as mono.
        p->prepareToPlay (rate, 512);
    }

    juce::Random random (3);
    long long phase = 0;
    // Two of the lengths, 700 and 1024, go beyond the 512 announced to prepareToPlay.
    for (const int length : { 512, 1, 700, 37, 256, 1024 })
    {
        juce::AudioBuffer<float> one (1, length), two (2, length);
        test::fillSine (one, 55.0, rate, length == 37 ? 0.9f : 0.3f, phase);
        for (int i = 0; i < length; ++i)
            one.setSample (0, i, one.getSample (0, i) + 0.05f * (random.nextFloat() - 0.5f));
        // Copied before either processor runs, since process overwrites its buffer.
        for (int c = 0; c < 2; ++c)
            two.copyFrom (c, 0, one, 0, 0, length);

        test::process (mono, one);
        test::process (stereo, two);
        for (int i = 0; i < length; ++i)
            ASSERT_EQ (one.getSample (0, i), two.getSample (0, i)) << "block of " << length << ", sample " << i;
        EXPECT_EQ (mono.meters().lockCutMax.load(), stereo.meters().lockCutMax.load());
        EXPECT_EQ (mono.meters().compGrMax.load(), stereo.meters().compGrMax.load());
        EXPECT_EQ (mono.meters().limGrMax.load(), stereo.meters().limGrMax.load());
        EXPECT_EQ (mono.meters().lockAutoGain.load(), stereo.meters().lockAutoGain.load());
    }
    // Guards the comparisons above: had the compressor been idle, equal zeros would have passed.
    EXPECT_GT (mono.meters().compGrMax.load(), 0.0f);
    for (int i = 0; i < qm::Scope::size; ++i)
        ASSERT_EQ (mono.meters().capture.harmonics[(size_t) i].load(), stereo.meters().capture.harmonics[(size_t) i].load()) << i;
}
