/*
 * Drives a BassProcessor from tests: sets and reads parameters, makes test signals, runs a block
 * through and compares buffers. The caller holds the running sine phase and the random generator,
 * so successive blocks continue one signal. The multi-block signal is built from the single-block
 * fills.
 */
#pragma once

#include "Published.h"
#include "processor/BassProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace test
{
// Sets a parameter in its own units (choices by index), the way a host would.
inline void setParam (BassProcessor& p, const juce::String& id, float plainValue)
{
    auto* param = p.parameters().getParameter (id);
    // The assertion returns from this function only: an unknown id marks the test failed, but the
    // caller runs on with the parameter unset.
    ASSERT_NE (param, nullptr) << id;
    param->setValueNotifyingHost (param->convertTo0to1 (plainValue));
}

inline float getParam (BassProcessor& p, const juce::String& id)
{
    // The id must name an existing parameter, since the pointer is dereferenced at once.
    return p.parameters().getRawParameterValue (id)->load();
}

inline void fillSine (juce::AudioBuffer<float>& buffer, double frequency, double sampleRate,
                      float amplitude, long long& phaseSamples)
{
    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        const auto v = (float) (amplitude * std::sin (2.0 * juce::MathConstants<double>::pi * frequency
                                                      * (double) (phaseSamples + i) / sampleRate));
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            buffer.setSample (c, i, v);
    }
    // Moves the phase on by one block, so the next call starts where this one ended.
    phaseSamples += buffer.getNumSamples();
}

inline void fillNoise (juce::AudioBuffer<float>& buffer, juce::Random& random, float amplitude)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (c, i, amplitude * (2.0f * random.nextFloat() - 1.0f));
}

// Blocks of a bass tone under a little noise, the same for every processor that plays them.
inline std::vector<juce::AudioBuffer<float>> toneUnderNoise (int count, int blockSize, double sampleRate)
{
    std::vector<juce::AudioBuffer<float>> blocks;
    // The fixed seed and zero phase make every call with equal arguments return equal blocks.
    juce::Random random (3);
    long long phase = 0;
    for (int b = 0; b < count; ++b)
    {
        juce::AudioBuffer<float> tone (2, blockSize), noise (2, blockSize);
        fillSine (tone, 55.0, sampleRate, 0.4f, phase);
        fillNoise (noise, random, 0.05f);
        for (int c = 0; c < 2; ++c)
            tone.addFrom (c, 0, noise, c, 0, blockSize);
        blocks.push_back (std::move (tone));
    }
    return blocks;
}

// Exact comparison with no tolerance; a NaN makes even identical buffers differ.
inline bool sameSamples (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;
    for (int c = 0; c < a.getNumChannels(); ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
            if (a.getSample (c, i) != b.getSample (c, i))
                return false;
    return true;
}

inline void process (BassProcessor& p, juce::AudioBuffer<float>& buffer)
{
    juce::MidiBuffer midi;
    p.processBlock (buffer, midi);
}
} // namespace test
