/*
 * Runs a bass file, with an optional key file for the sidechain, through the processor as fast as
 * it will go. The bus layout and the shared buffer are set up by prepare(), which has to come
 * before learn() or render(), since both read through that buffer. Each of them starts at sample 0
 * and pulls blocks until an empty one marks the end of the input. Blocks are views of the one
 * buffer, processed in place, so a block is valid only until the next is read. Failures to set the
 * layout, read or write leave as RenderFailure.
 */
#include "OfflineRender.h"
#include "ParameterSettings.h"
#include "ProgressBar.h"
#include "RenderFailure.h"

#include "processor/BassProcessor.h"

#include <ctime>

namespace
{
// Counts the calling thread's CPU time, so waiting for the disk adds nothing; only the difference
// of two calls means anything.
double threadCpuSeconds()
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return (double) now.tv_sec + (double) now.tv_nsec * 1.0e-9;
}
} // namespace

OfflineRender::OfflineRender (BassProcessor& p, int size, juce::AudioFormatReader* keyReader)
    : processor (p), blockSize (size), key (keyReader)
{
}

void OfflineRender::prepare (double sampleRate, int numChannels)
{
    // Every count but 1 becomes stereo, so callers must pass 1 or 2.
    const auto setOf = [] (int channels) { return channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo(); };
    const int keyChannels = key != nullptr ? (int) key->numChannels : 0;
    auto layout = processor.getBusesLayout();
    layout.inputBuses.getReference (0) = layout.outputBuses.getReference (0) = setOf (numChannels);
    layout.inputBuses.getReference (1) = key != nullptr ? setOf (keyChannels) : juce::AudioChannelSet::disabled();
    if (! processor.setBusesLayout (layout))
        throw RenderFailure ("the processor refuses " + std::to_string (numChannels) + " channels with a key of "
                             + std::to_string (keyChannels));

    bassChannels = numChannels;
    // Key channels follow the bass channels: stereo bass with a mono key gives three, the key at
    // index 2.
    buffer.setSize (numChannels + keyChannels, blockSize);
    processor.setNonRealtime (true);
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);
}

juce::AudioBuffer<float> OfflineRender::readBlock (juce::AudioFormatReader& input, juce::int64 position)
{
    // With blocks of 512, an input of 1000 samples gives 512, then 488, then an empty block.
    const auto count = (int) std::min<juce::int64> (blockSize, input.lengthInSamples - position);
    if (count <= 0)
        return {};
    juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), count);
    auto bass = bassOf (block);
    if (! input.read (&bass, 0, count, position, true, true))
        throw RenderFailure ("reading the input failed at sample " + std::to_string (position));
    if (key != nullptr)
        readKey (position, count);
    return block;
}

void OfflineRender::readKey (juce::int64 position, int numSamples)
{
    juce::AudioBuffer<float> keyChannels (buffer.getArrayOfWritePointers() + bassChannels, (int) key->numChannels, numSamples);
    // The buffer still holds the previous block, so whatever the key does not fill must be
    // silenced first.
    keyChannels.clear();
    // A key shorter than the input goes on as silence: at position 1024 a key of 1000 samples
    // gives -24, limited to 0, and nothing is read.
    const auto available = (int) juce::jlimit<juce::int64> (0, numSamples, key->lengthInSamples - position);
    if (available > 0 && ! key->read (&keyChannels, 0, available, position, true, true))
        throw RenderFailure ("reading the key failed at sample " + std::to_string (position));
}

juce::AudioBuffer<float> OfflineRender::bassOf (juce::AudioBuffer<float>& block) const
{
    return { block.getArrayOfWritePointers(), bassChannels, block.getNumSamples() };
}

bool OfflineRender::learn (juce::AudioFormatReader& input)
{
    auto* trigger = processor.parameters().getParameter (ids::learn);
    setParameter (*trigger, 1.0f); // "Listening"

    constexpr double listeningSeconds = 5.0;
    // This length only scales the bar; the loop ends when the capture is ready or the input runs
    // out.
    ProgressBar progress ("learn", std::min (input.lengthInSamples, (juce::int64) (input.sampleRate * listeningSeconds)));
    juce::int64 position = 0;
    while (processor.meters().learnState.load() != LearnCapture::ready)
    {
        auto block = readBlock (input, position);
        if (block.getNumSamples() == 0)
            break;
        processor.processBlock (block, midi);
        position += block.getNumSamples();
        progress.update (position);
    }

    const bool complete = processor.meters().learnState.load() == LearnCapture::ready;
    if (complete)
        processor.finishLearn();

    // An incomplete pass must not carry on into the render and finish there unanalysed.
    setParameter (*trigger, 0.0f);
    processor.abandonLearn();
    return complete;
}

RenderStats OfflineRender::render (juce::AudioFormatReader& input, juce::AudioFormatWriter& output)
{
    RenderStats stats;
    ProgressBar progress ("render", input.lengthInSamples);

    for (juce::int64 position = 0;;)
    {
        auto block = readBlock (input, position);
        if (block.getNumSamples() == 0)
            break;

        // A view of the same samples, so it holds the input before processBlock and the output
        // after it.
        const auto bass = bassOf (block);
        stats.input.add (bass);
        const auto start = threadCpuSeconds();
        processor.processBlock (block, midi);
        stats.cpuSeconds += threadCpuSeconds() - start;
        stats.output.add (bass);

        const auto& published = processor.meters();
        // Meters are read after each block because the extremes are gathered over the whole file,
        // while levelMatchEndDb keeps the last block's value.
        stats.compressorMaxDb = std::max (stats.compressorMaxDb, published.compGrMax.load());
        stats.lowLockMaxDb = std::max (stats.lowLockMaxDb, published.lockCutMax.load());
        stats.limiterMaxDb = std::max (stats.limiterMaxDb, published.limGrMax.load());
        const float trimDb = published.levelMatchDb.load();
        stats.levelMatchLowestDb = std::min (stats.levelMatchLowestDb, trimDb);
        stats.levelMatchHighestDb = std::max (stats.levelMatchHighestDb, trimDb);
        stats.levelMatchEndDb = trimDb;

        if (! output.writeFromAudioSampleBuffer (bass, 0, bass.getNumSamples()))
            throw RenderFailure ("writing the output failed");
        position += block.getNumSamples();
        progress.update (position);
    }

    stats.audioSeconds = (double) input.lengthInSamples / input.sampleRate;
    stats.levelMatchOn = processor.parameters().getRawParameterValue (ids::levelMatch)->load() > 0.5f;
    return stats;
}
