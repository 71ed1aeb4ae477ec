#include "OfflineRender.h"
#include "ParameterSettings.h"
#include "ProgressBar.h"
#include "RenderFailure.h"

#include "processor/BassProcessor.h"

#include <ctime>

namespace
{
double threadCpuSeconds()
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return (double) now.tv_sec + (double) now.tv_nsec * 1.0e-9;
}
} // namespace

OfflineRender::OfflineRender (BassProcessor& p, int size) : processor (p), blockSize (size) {}

void OfflineRender::prepare (double sampleRate, int numChannels)
{
    const auto set = numChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    auto layout = processor.getBusesLayout();
    layout.inputBuses.getReference (0) = layout.outputBuses.getReference (0) = set;
    if (! processor.setBusesLayout (layout))
        throw RenderFailure ("the processor refuses " + std::to_string (numChannels) + " channels");

    buffer.setSize (numChannels, blockSize);
    processor.setNonRealtime (true);
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);
}

juce::AudioBuffer<float> OfflineRender::readBlock (juce::AudioFormatReader& input, juce::int64 position)
{
    const auto count = (int) std::min<juce::int64> (blockSize, input.lengthInSamples - position);
    if (count <= 0)
        return {};
    if (! input.read (&buffer, 0, count, position, true, true))
        throw RenderFailure ("reading the input failed at sample " + std::to_string (position));
    return { buffer.getArrayOfWritePointers(), buffer.getNumChannels(), count };
}

bool OfflineRender::learn (juce::AudioFormatReader& input)
{
    auto* trigger = processor.parameters().getParameter (ids::learn);
    setParameter (*trigger, 1.0f); // "Listening"

    constexpr double listeningSeconds = 5.0;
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

        stats.input.add (block);
        const auto start = threadCpuSeconds();
        processor.processBlock (block, midi);
        stats.cpuSeconds += threadCpuSeconds() - start;
        stats.output.add (block);

        const auto& published = processor.meters();
        stats.compressorMaxDb = std::max (stats.compressorMaxDb, published.compGrMax.load());
        stats.lowLockMaxDb = std::max (stats.lowLockMaxDb, published.lockCutMax.load());
        stats.limiterMaxDb = std::max (stats.limiterMaxDb, published.limGrMax.load());

        if (! output.writeFromAudioSampleBuffer (block, 0, block.getNumSamples()))
            throw RenderFailure ("writing the output failed");
        position += block.getNumSamples();
        progress.update (position);
    }

    stats.audioSeconds = (double) input.lengthInSamples / input.sampleRate;
    return stats;
}
