/*
 * Plays three stretches of one unbroken sine through the hosted plug-in, with the host's bypass
 * off, on and off again, then judges the recording. Each stretch appends its input and the left
 * output to one shared record, whose length also carries the tone's phase into the next stretch.
 * The lengths noted between stretches mark the two switches: click peaks are measured around them,
 * and exact comparisons with the input start a fade's length after them.
 */
#include "HostBypassCheck.h"
#include "HostChecks.h"
#include "PluginLoader.h"
#include "tests/ClickMeasure.h"

#include <cmath>
#include <iostream>
#include <vector>

namespace
{
constexpr double toneHz = 41.0;
constexpr float toneAmplitude = 0.25f; // -12 dBFS
constexpr int stretchBlocks = 48;      // half a second at the host's rate and block size
constexpr float loudestClickDb = -80.0f;
// By then any fade of the switch has ended.
constexpr int fadedBlocks = 8;

// Left channel only. Both vectors grow by one block at a time, so an index means the same moment
// in each.
struct Played
{
    std::vector<float> input, output;
};

// One stretch of the tone, continuing where the last one ended, with the host's bypass as given.
void playStretch (juce::AudioPluginInstance& instance, juce::AudioProcessorParameter& hostBypass, bool bypassed, Played& played)
{
    hostBypass.setValueNotifyingHost (bypassed ? 1.0f : 0.0f);
    // At least two channels because the tone is written to 0 and 1; more if the plug-in has
    // further buses, since processBlock works in place.
    juce::AudioBuffer<float> buffer (std::max ({ 2, instance.getTotalNumInputChannels(), instance.getTotalNumOutputChannels() }), hostBlockSize);
    juce::MidiBuffer midi;
    for (int b = 0; b < stretchBlocks; ++b)
    {
        // Wipes the previous block's output, so channels beyond the first two go in silent.
        buffer.clear();
        const auto start = (int) played.input.size();
        for (int i = 0; i < hostBlockSize; ++i)
        {
            const auto v = toneAmplitude * (float) std::sin (juce::MathConstants<double>::twoPi * toneHz * (start + i) / hostSampleRate);
            buffer.setSample (0, i, v);
            buffer.setSample (1, i, v);
        }
        // Must be copied before processBlock, which overwrites the buffer with the output.
        played.input.insert (played.input.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + hostBlockSize);
        instance.processBlock (buffer, midi);
        played.output.insert (played.output.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + hostBlockSize);
    }
}

int differingSamples (const Played& played, int from, int to)
{
    int differing = 0;
    // Exact comparison at the same index: a rounding difference or a delay counts too.
    for (int i = from; i < to; ++i)
        differing += played.output[(size_t) i] != played.input[(size_t) i] ? 1 : 0;
    return differing;
}
} // namespace

bool checkHostBypass (juce::AudioPluginInstance& instance)
{
    auto* hostBypass = instance.getBypassParameter();
    auto* compressor = findParameter (instance, "Compressor");
    if (hostBypass == nullptr || compressor == nullptr)
    {
        std::cout << "FAIL host bypass: no host bypass parameter or no parameter named Compressor" << std::endl;
        return false;
    }
    prepareForChecks (instance);
    compressor->setValueNotifyingHost (1.0f); // "Off": the tone goes through the chain unchanged in level

    Played played;
    playStretch (instance, *hostBypass, false, played);
    const int on = (int) played.output.size();
    playStretch (instance, *hostBypass, true, played);
    const int off = (int) played.output.size();
    playStretch (instance, *hostBypass, false, played);
    instance.releaseResources();

    const auto onDb = test::clicks::peakAboveOneKilohertzDb (played.output, hostSampleRate, on);
    const auto offDb = test::clicks::peakAboveOneKilohertzDb (played.output, hostSampleRate, off);
    // With on = 24576 and off = 49152, this compares samples 28672 to 49151, leaving 4096 samples
    // (about 85 ms) for the fade.
    const int bypassedDiffering = differingSamples (played, on + fadedBlocks * hostBlockSize, off);
    const int activeDiffering = differingSamples (played, off + fadedBlocks * hostBlockSize, (int) played.output.size());
    // Some samples must differ at the end, or a bypass that stayed on would pass.
    const bool passed = onDb <= loudestClickDb && offDb <= loudestClickDb && bypassedDiffering == 0 && activeDiffering > 0;
    std::cout << (passed ? "PASS " : "FAIL ") << "host bypass: peak above 1 kHz around the switch on " << juce::String (onDb, 1)
              << " dBFS, off " << juce::String (offDb, 1) << " dBFS (at most " << juce::String (loudestClickDb, 0) << "); bypassed, "
              << bypassedDiffering << " samples differ from the input; back on, " << activeDiffering << " do" << std::endl;
    return passed;
}
