#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>
#include <vector>

namespace test
{
// Change gestures as the host sees them: how many began and ended, per parameter index.
struct GestureLog : juce::AudioProcessorListener
{
    std::map<int, int> begun, ended;

    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { ++begun[index]; }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { ++ended[index]; }
};

// Every parameter change a host hears, held against the gestures it was told of: a change outside
// a gesture of its own parameter, a gesture begun while one is open on the same parameter, or one
// ended that was never begun is a fault, named with the parameter.
struct GestureAudit : juce::AudioProcessorListener
{
    std::map<int, bool> open;
    std::vector<juce::String> faults;
    int changes = 0;

    void audioProcessorParameterChanged (juce::AudioProcessor* p, int index, float) override
    {
        ++changes;
        if (! open[index])
            faults.push_back ("changed outside a gesture: " + name (p, index));
    }

    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor* p, int index) override
    {
        if (open[index])
            faults.push_back ("begun while open: " + name (p, index));
        open[index] = true;
    }

    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor* p, int index) override
    {
        if (! open[index])
            faults.push_back ("ended while closed: " + name (p, index));
        open[index] = false;
    }

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    int openGestures() const
    {
        int count = 0;
        for (const auto& [index, isOpen] : open)
            count += isOpen ? 1 : 0;
        return count;
    }

    static juce::String name (juce::AudioProcessor* p, int index)
    {
        return p->getParameters()[index]->getName (64);
    }
};
} // namespace test
