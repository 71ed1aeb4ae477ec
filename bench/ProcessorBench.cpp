/*
 * Times the processor's whole block call on a looped bass line rendered in advance, once for each
 * set of settings. A case is a list of parameter ids and values; the helpers take a list by value
 * and return it extended, so they nest and leave the shared base lists unchanged. The run chooses
 * the bus layout, applies the settings, prepares the processor and only then starts the timed
 * loop.
 */
#include "BenchSupport.h"
#include "processor/BassProcessor.h"
#include "tests/KickBursts.h"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace
{
using Settings = std::vector<std::pair<std::string, float>>;

const Settings bypassed { { "bypass", 1.0f } };
const Settings defaultSettings {};
// Values are in each parameter's own units; processorBlock converts them to the 0 to 1 range that
// a host sends.
const Settings fullChain {
    { "lock", 100.0f }, { "compon", 0.0f }, { "ha1", 100.0f }, { "ha2", 100.0f }, { "ha3", 100.0f },
    { "ha4", 100.0f }, { "drive", 50.0f }, { "drvlo", 80.0f }, { "drvhi", 4000.0f }, { "lim", 1.0f },
};

// Eight bell bands across the bass range, the lower four dynamic.
Settings withEqualiser (Settings s)
{
    // Bands count from 1 in these ids. Their frequencies are multiples of 60 Hz, from 60 for band
    // 1 to 480 for band 8.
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

// The compressor keyed from a stereo sidechain.
Settings withExternalKey (Settings s)
{
    s.emplace_back ("sckey", 1.0f);
    return s;
}

// Level Match on, measuring and trimming.
Settings withLevelMatch (Settings s)
{
    s.emplace_back ("match", 1.0f);
    return s;
}

// With a key, the sidechain is enabled in stereo and carries a kick every half second. Switching,
// the bypass turns every block, so that its crossfade never comes to rest.
void processorBlock (benchmark::State& state, const Settings& settings, bool keyed, bool switching = false)
{
    BassProcessor processor;
    if (keyed)
    {
        auto layout = processor.getBusesLayout();
        layout.inputBuses.getReference (1) = juce::AudioChannelSet::stereo();
        if (! processor.setBusesLayout (layout))
        {
            state.SkipWithError ("the processor refuses a stereo sidechain");
            return;
        }
    }
    // An id the tree does not know is skipped silently, so a misspelt one would time different
    // settings without an error.
    for (const auto& [id, value] : settings)
        if (auto* p = processor.parameters().getParameter (id))
            p->setValueNotifyingHost (p->convertTo0to1 (value));
    processor.prepareToPlay (bench::sampleRate, bench::blockSize);

    // A bass line of two alternating notes with uneven levels, and the kicks.
    const int channels = keyed ? 4 : 2;
    juce::AudioBuffer<float> source (channels, bench::blockSize * 64);
    constexpr test::KickBursts kicks { 0, 24000 };
    // Pitch alternates every note and the loud level returns every third, so loud notes fall on
    // both pitches: note 0 is loud at 55 Hz, note 3 loud at 82.4 Hz.
    for (int i = 0; i < source.getNumSamples(); ++i)
    {
        const int note = i / 6000;
        const double f = note % 2 == 0 ? 55.0 : 82.4;
        const auto v = (float) ((note % 3 == 0 ? 0.8 : 0.3) * std::sin (2.0 * 3.141592653589793 * f * i / bench::sampleRate));
        source.setSample (0, i, v);
        source.setSample (1, i, 0.9f * v);
        for (int c = 2; c < channels; ++c)
            source.setSample (c, i, kicks.at (i));
    }

    juce::AudioBuffer<float> buffer (channels, bench::blockSize);
    juce::MidiBuffer midi;
    int offset = 0;
    // Looked up once here, which keeps the search by id out of the timed loop.
    auto* bypass = processor.parameters().getParameter ("bypass");
    bool switchedOn = false;
    for (auto _ : state)
    {
        if (switching)
            bypass->setValueNotifyingHost ((switchedOn = ! switchedOn) ? 1.0f : 0.0f);
        // The block is processed in place, so each round needs fresh input; this copy is part of
        // the measured time.
        for (int c = 0; c < channels; ++c)
            buffer.copyFrom (c, 0, source, c, offset, bench::blockSize);
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        // The source is exactly 64 blocks long, so the offset goes from 32256 back to 0 and no
        // copy reads past the end.
        offset = (offset + bench::blockSize) % source.getNumSamples();
    }
    bench::reportPerSample (state, bench::blockSize);
}
} // namespace

BENCHMARK_CAPTURE (processorBlock, bypass, bypassed, false);
BENCHMARK_CAPTURE (processorBlock, defaults, defaultSettings, false);
BENCHMARK_CAPTURE (processorBlock, full_chain, fullChain, false);
BENCHMARK_CAPTURE (processorBlock, full_chain_with_eq, withEqualiser (fullChain), false);
BENCHMARK_CAPTURE (processorBlock, level_match, withLevelMatch (defaultSettings), false);
BENCHMARK_CAPTURE (processorBlock, full_chain_with_eq_level_match, withLevelMatch (withEqualiser (fullChain)), false);
// The keyed flag must go with this setting, because the setting alone does not enable the
// sidechain bus or fill channels 2 and 3.
BENCHMARK_CAPTURE (processorBlock, external_key, withExternalKey (defaultSettings), true);
BENCHMARK_CAPTURE (processorBlock, full_chain_with_eq_external_key, withExternalKey (withEqualiser (fullChain)), true);
BENCHMARK_CAPTURE (processorBlock, defaults_bypass_fading, defaultSettings, false, true);
BENCHMARK_CAPTURE (processorBlock, full_chain_bypass_fading, fullChain, false, true);
