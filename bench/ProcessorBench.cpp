#include "BenchSupport.h"
#include "processor/BassProcessor.h"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace
{
using Settings = std::vector<std::pair<std::string, float>>;

const Settings bypassed { { "bypass", 1.0f } };
const Settings defaults {};
const Settings fullChain {
    { "lock", 100.0f }, { "compon", 0.0f }, { "ha1", 100.0f }, { "ha2", 100.0f }, { "ha3", 100.0f },
    { "ha4", 100.0f }, { "drive", 50.0f }, { "drvlo", 80.0f }, { "drvhi", 4000.0f }, { "lim", 1.0f },
};

// Eight bell bands across the bass range, the lower four dynamic.
Settings withEqualiser (Settings s)
{
    for (int b = 1; b <= 8; ++b)
    {
        const auto band = "fq" + std::to_string (b);
        s.emplace_back (band + "on", 1.0f);
        s.emplace_back (band + "g", 3.0f);
        s.emplace_back (band + "f", 60.0f * (float) b);
        s.emplace_back (band + "dyn", b <= 4 ? 1.0f : 0.0f);
    }
    return s;
}

void processorBlock (benchmark::State& state, const Settings& settings)
{
    BassProcessor processor;
    for (const auto& [id, value] : settings)
        if (auto* p = processor.parameters().getParameter (id))
            p->setValueNotifyingHost (p->convertTo0to1 (value));
    processor.prepareToPlay (bench::sampleRate, bench::blockSize);

    // A bass line of two alternating notes with uneven levels.
    juce::AudioBuffer<float> source (2, bench::blockSize * 64);
    for (int i = 0; i < source.getNumSamples(); ++i)
    {
        const int note = i / 6000;
        const double f = note % 2 == 0 ? 55.0 : 82.4;
        const auto v = (float) ((note % 3 == 0 ? 0.8 : 0.3) * std::sin (2.0 * 3.141592653589793 * f * i / bench::sampleRate));
        source.setSample (0, i, v);
        source.setSample (1, i, 0.9f * v);
    }

    juce::AudioBuffer<float> buffer (2, bench::blockSize);
    juce::MidiBuffer midi;
    int offset = 0;
    for (auto _ : state)
    {
        for (int c = 0; c < 2; ++c)
            buffer.copyFrom (c, 0, source, c, offset, bench::blockSize);
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        offset = (offset + bench::blockSize) % source.getNumSamples();
    }
    bench::reportPerSample (state, bench::blockSize);
}
} // namespace

BENCHMARK_CAPTURE (processorBlock, bypass, bypassed);
BENCHMARK_CAPTURE (processorBlock, defaults, defaults);
BENCHMARK_CAPTURE (processorBlock, full_chain, fullChain);
BENCHMARK_CAPTURE (processorBlock, full_chain_with_eq, withEqualiser (fullChain));
