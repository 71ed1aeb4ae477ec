#include "AllocationCounter.h"
#include "TestHelpers.h"

#include <gtest/gtest.h>

namespace
{
using Set = juce::AudioChannelSet;

// The value is plain, not normalised: a choice takes its index.
struct Setting
{
    const char* id;
    float value;
};

// Every stage working: Low Lock, all compressor styles in turn, four zones, band-limited drive,
// dynamic and static equaliser bands, a learn pass, Level Match, the limiter and a soloed band.
const Setting everythingOn[] = {
    { "lock", 100.0f }, { "lowgain", 3.0f }, { "thr", -30.0f }, { "learn", 1.0f },
    { "ha1", 100.0f }, { "ha2", 80.0f }, { "ha3", 60.0f }, { "ha4", 40.0f },
    { "drive", 50.0f }, { "drvlo", 80.0f }, { "drvhi", 3000.0f }, { "ceil", -6.0f },
    { "fq1on", 1.0f }, { "fq1t", 3.0f }, { "fq1f", 40.0f }, { "fq1q", 3.5f },
    { "fq2on", 1.0f }, { "fq2g", 4.0f }, { "fq2f", 90.0f }, { "fq2dyn", 1.0f },
    { "fq3on", 1.0f }, { "fq3t", 1.0f }, { "fq3f", 200.0f }, { "fq3g", -3.0f }, { "fq3dyn", 1.0f },
    { "fq4on", 1.0f }, { "fq4t", 5.0f }, { "fq4f", 8000.0f }, { "fq4g", 3.0f }, { "match", 1.0f },
};

// Parameter changes between blocks force every cached design to be redone on the audio thread; a
// switch of the bypass runs a crossfade.
const Setting changes[] = {
    { "sub", 45.0f }, { "hz1", 3000.0f }, { "drvlo", 120.0f }, { "drvhi", 9000.0f },
    { "fq1q", 1.0f }, { "fq2f", 300.0f }, { "style", 0.0f }, { "style", 2.0f }, { "style", 3.0f },
    { "fq5on", 1.0f }, { "fq5g", 2.0f }, { "bypass", 1.0f }, { "bypass", 0.0f },
    { "sckey", 0.0f }, { "sckey", 1.0f }, { "match", 0.0f }, { "match", 1.0f },
};

// The bass's channels, and with the sidechain enabled (keyed from it) the key's after them.
long allocationsWhileProcessing (int bassChannels, const juce::AudioChannelSet& key = juce::AudioChannelSet::disabled())
{
    BassProcessor processor;
    if (! key.isDisabled())
    {
        const auto bass = juce::AudioChannelSet::canonicalChannelSet (bassChannels);
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (bass);
        layout.inputBuses.add (key);
        layout.outputBuses.add (bass);
        EXPECT_TRUE (processor.setBusesLayout (layout));
        test::setParam (processor, ids::sideChainKey, 1.0f);
    }
    for (const auto& s : everythingOn)
        test::setParam (processor, s.id, s.value);
    processor.prepareToPlay (48000.0, 512);
    processor.auditionedBand().store (1);

    juce::AudioBuffer<float> buffer (bassChannels + key.size(), 512);
    juce::Random random (1);
    juce::MidiBuffer midi;
    long total = 0;

    for (int block = 0; block < 400; ++block)
    {
        if (block % 30 == 29)
        {
            const auto& change = changes[(std::size_t) (block / 30) % std::size (changes)];
            test::setParam (processor, change.id, change.value);
        }
        test::fillNoise (buffer, random, block % 7 == 0 ? 1.0f : 0.2f);

        // The host's own bypass, on and off again, beside the plug-in's.
        const bool hostBypassed = block % 100 >= 80;
        const ScopedAllocationCount count;
        if (hostBypassed)
            processor.processBlockBypassed (buffer, midi);
        else
            processor.processBlock (buffer, midi);
        total += count.count();
    }
    return total;
}
} // namespace

TEST (RealtimeSafety, CounterSeesAllocations)
{
    // Tells the compiler that the pointer is used elsewhere; otherwise it may drop a new and
    // delete, or malloc and free, whose memory is never read.
    const auto escape = [] (void* p) { asm volatile ("" : : "g"(p) : "memory"); };
    const ScopedAllocationCount count;
    auto* fromNew = new float[100];
    escape (fromNew);
    delete[] fromNew;
    void* fromMalloc = std::malloc (64);
    escape (fromMalloc);
    std::free (fromMalloc);
    // One for new[] and one for malloc; releasing memory adds nothing.
    EXPECT_EQ (count.count(), 2);
}

TEST (RealtimeSafety, ProcessBlockNeverAllocates)
{
    for (int channels : { 1, 2 })
        EXPECT_EQ (allocationsWhileProcessing (channels), 0) << channels << " channel(s)";
}

TEST (RealtimeSafety, ProcessBlockKeyedFromTheSidechainNeverAllocates)
{
    // Stereo bass with a mono key and mono bass with a stereo key both make three-channel buffers,
    // so the bus layout has to tell them apart.
    const std::pair<int, Set> routings[] = { { 2, Set::stereo() }, { 2, Set::mono() }, { 1, Set::stereo() }, { 1, Set::mono() } };
    for (const auto& [bassChannels, key] : routings)
        EXPECT_EQ (allocationsWhileProcessing (bassChannels, key), 0) << bassChannels << " bass channel(s), " << key.getDescription() << " key";
}
