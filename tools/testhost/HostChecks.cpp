/*
 * Drives one loaded plug-in instance as a host would and judges what comes back: parameters are
 * set through the host interface, blocks of silence carry the change across, then values or audio
 * are compared. The checks share the instance, so each starts from what the one before left
 * behind; the bypass check switches Bypass off again for that reason, and the program check leaves
 * its chosen program selected. prepareForChecks has to run before anything that processes audio.
 * Every verdict passes through report, which prints it and hands it back to be returned.
 */
#include "HostChecks.h"
#include "ExpectedParameters.h"
#include "PluginLoader.h"

#include <algorithm>
#include <cmath>
#include <iostream>

namespace
{
// Applied to normalised values, so it is one ten-thousandth of a parameter's full range.
constexpr float defaultTolerance = 1.0e-4f;
// 16 blocks of 512 samples at 48 kHz last about 171 ms, a little over nine periods of the 55 Hz
// test sine.
constexpr int checkedBlocks = 16;

bool report (bool passed, const char* check, const juce::String& detail)
{
    // std::endl flushes, so the results so far stay visible if the plug-in crashes in a later
    // check.
    std::cout << (passed ? "PASS " : "FAIL ") << check << ": " << detail << std::endl;
    return passed;
}

// A buffer for every channel the instance has, as a host gives it: the main bus's two, and a bus
// the plug-in requires (LV2 describes its sidechain as required) after them.
juce::AudioBuffer<float> hostBuffer (juce::AudioPluginInstance& instance)
{
    // processBlock works in place, so the buffer needs the larger of the two channel counts: 4 in
    // and 2 out gives 4. The minimum of 2 is there because the test signal and the comparisons use
    // channels 0 and 1 whatever the instance reports.
    juce::AudioBuffer<float> buffer (std::max ({ 2, instance.getTotalNumInputChannels(), instance.getTotalNumOutputChannels() }), hostBlockSize);
    buffer.clear();
    return buffer;
}

// A low sine on the left, noise on the right: different content per channel catches swapped or
// summed channels as well as any change of level. Any further channel is silent.
void fillTestSignal (juce::AudioBuffer<float>& buffer, int blockNumber)
{
    buffer.clear();
    // Seeding with the block number makes each block's noise repeatable from run to run, yet
    // different from its neighbour's.
    juce::Random noise (blockNumber + 1);
    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        // Time counts from the start of block 0, so the sine runs on without a jump at block
        // edges: sample 0 of block 2 is sample 1024, at about 21.3 ms.
        const auto t = (double) (blockNumber * buffer.getNumSamples() + i) / hostSampleRate;
        buffer.setSample (0, i, 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * 55.0 * t));
        buffer.setSample (1, i, 0.1f * (noise.nextFloat() * 2.0f - 1.0f));
    }
}

void processSilence (juce::AudioPluginInstance& instance, int blocks)
{
    auto buffer = hostBuffer (instance);
    juce::MidiBuffer midi;
    for (int b = 0; b < blocks; ++b)
    {
        // The previous pass left the plug-in's output here; without clearing, it would be fed back
        // as input.
        buffer.clear();
        instance.processBlock (buffer, midi);
    }
}

// Returns false only when the parameter is missing. It does not confirm that the plug-in took the
// value; a caller that needs to know reads it back.
bool setAndSettle (juce::AudioPluginInstance& instance, const char* name, float normalised)
{
    auto* parameter = findParameter (instance, name);
    if (parameter == nullptr)
        return false;
    parameter->setValueNotifyingHost (normalised);
    processSilence (instance, settleBlocks);
    return true;
}
} // namespace

// The wrapper's own bypass is also named "Bypass" (and comes first in LV2's sorted list): it is
// never the one meant here. Nor is the VST3 wrapper's program parameter.
bool isWrapperParameter (juce::AudioPluginInstance& instance, juce::AudioProcessorParameter* parameter)
{
    // The bypass is compared by address because its name can equal that of the plug-in's own
    // parameter.
    return parameter == instance.getBypassParameter() || parameter->getName (256) == wrapperProgramParameterName;
}

juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& instance, const juce::String& name)
{
    for (auto* parameter : instance.getParameters())
        if (parameter->getName (256) == name && ! isWrapperParameter (instance, parameter))
            return parameter;
    return nullptr;
}

void prepareForChecks (juce::AudioPluginInstance& instance)
{
    // Buses, rate and block size are settled first, because prepareToPlay readies the plug-in for
    // the layout it finds.
    instance.enableAllBuses();
    instance.setPlayConfigDetails (2, 2, hostSampleRate, hostBlockSize);
    instance.prepareToPlay (hostSampleRate, hostBlockSize);
}

bool checkParameters (juce::AudioPluginInstance& instance, bool isVst3)
{
    const auto& parameters = instance.getParameters();
    const auto expectedCount = expectedParameterCount + wrapperParameterCount (isVst3);
    // A missing wrapper bypass fails here too, even when the count is right.
    if (parameters.size() != expectedCount || instance.getBypassParameter() == nullptr)
        return report (false, "parameters", "found " + juce::String (parameters.size()) + ", expected "
                                               + juce::String (expectedCount) + " with the wrapper's own");

    for (const auto& expected : expectedParameters())
    {
        // By position, a reordered VST3 parameter shows up as a wrong name below. Looked up by
        // name, an LV2 parameter can only be missing or have a wrong default.
        auto* parameter = isVst3 ? parameters[expected.index] : findParameter (instance, expected.name);
        if (parameter == nullptr)
            return report (false, "parameters", juce::String ("no parameter named \"") + expected.name + "\"");

        const auto name = parameter->getName (256);
        const auto defaultValue = parameter->getDefaultValue();
        const auto expectedDefault = expected.normalisedDefault (isVst3);
        if (name != expected.name || std::abs (defaultValue - expectedDefault) > defaultTolerance)
            return report (false, "parameters", "#" + juce::String (expected.index) + " is \"" + name + "\" default "
                                                   + juce::String (defaultValue, 5) + ", expected \"" + expected.name
                                                   + "\" default " + juce::String (expectedDefault, 5));
    }
    return report (true, "parameters", juce::String (parameters.size()) + " parameters; "
                                           + juce::String ((int) expectedParameters().size()) + " sampled names and defaults match"
                                           + (isVst3 ? " in their positions" : ""));
}

// Compares output with input at the same sample index and with no tolerance, so a bypass that
// delays the signal counts as different just as one that changes its level does.
bool checkBypassIsBitExact (juce::AudioPluginInstance& instance)
{
    // Deepline's own bypass, not the wrapper's, which would pass audio through in any plug-in.
    if (! setAndSettle (instance, "Bypass", 1.0f))
        return report (false, "bypass", "no parameter named Bypass");

    // The input is kept apart because processBlock overwrites the buffer it is given.
    auto input = hostBuffer (instance), buffer = hostBuffer (instance);
    juce::MidiBuffer midi;
    int differing = 0;
    for (int b = 0; b < checkedBlocks; ++b)
    {
        fillTestSignal (input, b);
        buffer.makeCopyOf (input);
        instance.processBlock (buffer, midi);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < hostBlockSize; ++i)
                differing += buffer.getSample (c, i) != input.getSample (c, i) ? 1 : 0;
    }
    // Restored whatever the outcome, so that the later checks meet a plug-in that is processing.
    setAndSettle (instance, "Bypass", 0.0f);
    return report (differing == 0, "bypass", juce::String (differing) + " of " + juce::String (2 * hostBlockSize * checkedBlocks)
                                                 + " samples differ from the input");
}

bool checkAudioProcesses (juce::AudioPluginInstance& instance)
{
    auto buffer = hostBuffer (instance);
    juce::MidiBuffer midi;
    double sumOfSquares = 0.0;
    bool finite = true;
    for (int b = 0; b < checkedBlocks; ++b)
    {
        fillTestSignal (buffer, b);
        instance.processBlock (buffer, midi);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < hostBlockSize; ++i)
            {
                const auto x = buffer.getSample (c, i);
                // Once false it stays false: a single NaN or infinity anywhere fails the check.
                finite = finite && std::isfinite (x);
                sumOfSquares += (double) x * x;
            }
    }
    // The mean covers both channels together, and -200 dB stands in for pure silence, which has no
    // logarithm. The test signal itself lies near -12 dB, so the -60 dB limit leaves ample room
    // for compression and catches output that is almost silent.
    const auto rmsDb = juce::Decibels::gainToDecibels ((float) std::sqrt (sumOfSquares / (2.0 * hostBlockSize * checkedBlocks)), -200.0f);
    return report (finite && rmsDb > -60.0f, "audio", "processed output " + juce::String (rmsDb, 1) + " dBFS RMS"
                                                           + (finite ? "" : ", with non-finite samples"));
}

bool checkStateRoundTrip (juce::AudioPluginInstance& instance)
{
    auto* threshold = findParameter (instance, "Threshold");
    if (threshold == nullptr)
        return report (false, "state", "no parameter named Threshold");

    const auto saved = threshold->getValue();
    juce::MemoryBlock state;
    instance.getStateInformation (state);

    // Picks a value at least 0.4 away from the saved one, so a restore cannot seem to work by
    // coincidence: 0.3 becomes 0.9, and 0.7 becomes 0.1.
    const auto changed = saved < 0.5f ? 0.9f : 0.1f;
    setAndSettle (instance, "Threshold", changed);
    const auto afterChange = threshold->getValue();

    instance.setStateInformation (state.getData(), (int) state.getSize());
    // Gives the restored state blocks in which to arrive before the value is read.
    processSilence (instance, settleBlocks);
    const auto restored = threshold->getValue();

    // Both halves are needed: if the change had never taken hold, Threshold would still be at its
    // saved value and the restore would prove nothing.
    const bool passed = std::abs (afterChange - changed) < defaultTolerance && std::abs (restored - saved) < defaultTolerance;
    return report (passed, "state", juce::String ((int) state.getSize()) + " bytes; Threshold saved at " + juce::String (saved, 4)
                                        + ", changed to " + juce::String (afterChange, 4) + ", restored to " + juce::String (restored, 4));
}

void printParameters (juce::AudioPluginInstance& instance)
{
    const auto& parameters = instance.getParameters();
    for (int i = 0; i < parameters.size(); ++i)
    {
        // Skipped entries still use up their index, so the printed numbers are positions in the
        // host's full list and may have gaps.
        if (isWrapperParameter (instance, parameters[i]))
            continue;
        // Only hosted parameters carry an identifier; for others the last column is left empty.
        auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameters[i]);
        std::cout << i << "\t" << parameters[i]->getName (256) << "\t" << juce::String (parameters[i]->getDefaultValue(), 6)
                  << "\t" << (hosted != nullptr ? hosted->getParameterID() : juce::String()) << "\n";
    }
}

bool checkPrograms (juce::AudioPluginInstance& instance)
{
    const int count = instance.getNumPrograms();
    juce::StringArray names;
    for (int i = 0; i < count; ++i)
        names.addIfNotAlreadyThere (instance.getProgramName (i));
    // Duplicates were dropped while collecting and empty names go here, so the sizes agree only if
    // every program has a name of its own. Four programs named A, B, A and nothing leave 2 names
    // and fail.
    names.removeEmptyStrings();
    if (count < minimumProgramCount || names.size() != count)
        return report (false, "programs", juce::String (count) + " programs, " + juce::String (names.size())
                                             + " distinct names; expected at least " + juce::String (minimumProgramCount));

    const auto valuesNow = [&instance]
    {
        juce::Array<float> values;
        for (auto* parameter : instance.getParameters())
            values.add (parameter->getValue());
        return values;
    };
    const auto before = valuesNow();
    const int chosen = count - 1;
    instance.setCurrentProgram (chosen);
    bool changed = false;
    // Tries for up to 3 seconds and stops at the first difference. Each round processes one block,
    // since a change may arrive with the audio, and sleeps 5 ms to give the plug-in's other
    // threads time to apply the program.
    for (const auto until = juce::Time::getMillisecondCounter() + 3000; ! changed && juce::Time::getMillisecondCounter() < until;)
    {
        processSilence (instance, 1);
        changed = valuesNow() != before;
        juce::Thread::sleep (5);
    }
    return report (changed, "programs", juce::String (count) + " programs with distinct names; choosing \""
                                           + instance.getProgramName (chosen) + "\" " + (changed ? "changed" : "did not change")
                                           + " the parameters");
}

void printPrograms (juce::AudioPluginInstance& instance)
{
    for (int i = 0; i < instance.getNumPrograms(); ++i)
        std::cout << i << "\t" << instance.getProgramName (i) << "\n";
}
