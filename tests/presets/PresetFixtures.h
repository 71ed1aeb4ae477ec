#pragma once

#include "ParameterChecks.h"
#include "presets/SoundSettings.h"

#include <juce_events/juce_events.h>

#include <random>

// JUCE dispatches messages on Linux through this function, which its own dispatch loops call. The
// tests run without a modal loop (JUCE_MODAL_LOOPS_PERMITTED=0), and JUCE's dispatch loop can be
// stopped only once per process, so they call it directly.
namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace test
{
// Dispatches the message thread's messages until `done` says so, for two seconds at most.
template <typename Done>
bool dispatchMessagesUntil (Done&& done)
{
    const auto end = juce::Time::getMillisecondCounter() + 2000;
    while (! done())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    }
    return true;
}

// Dispatches every message waiting for the message thread.
inline void dispatchPendingMessages()
{
    while (juce::dispatchNextMessageOnSystemQueue (true))
    {
    }
}

// Every sound parameter at a random value, as a user might leave them.
inline void randomiseSound (BassProcessor& p, unsigned seed)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    for (const auto& id : sound::ids())
        p.parameters().getParameter (id)->setValueNotifyingHost (unit (random));
}

inline juce::MemoryBlock saved (BassProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

inline void restore (BassProcessor& p, const juce::MemoryBlock& block) { p.setStateInformation (block.getData(), (int) block.getSize()); }

// The plain value of every sound parameter.
inline Settings soundOf (BassProcessor& p) { return sound::current (p.parameters()); }
} // namespace test

inline bool operator== (const Setting& a, const Setting& b) { return a.id == b.id && a.value == b.value; }
