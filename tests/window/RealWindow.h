#pragma once

#include <juce_events/juce_events.h>

#include <functional>
#include <vector>

namespace test
{
// Runs the message loop through a list of steps, each a length of time and what to do when it
// is over, then stops the loop. The loop runs once per process: a program runs one such test.
class Steps : private juce::Timer
{
public:
    struct Step
    {
        int milliseconds;
        std::function<void()> after;
    };

    explicit Steps (std::vector<Step> list) : steps (std::move (list)) {}

    void run()
    {
        startNext();
        juce::MessageManager::getInstance()->runDispatchLoop();
    }

private:
    void startNext()
    {
        if (next == steps.size())
        {
            juce::MessageManager::getInstance()->stopDispatchLoop();
            return;
        }
        startTimer (steps[next].milliseconds);
    }

    void timerCallback() override
    {
        stopTimer();
        steps[next++].after();
        startNext();
    }

    std::vector<Step> steps;
    size_t next = 0;
};
} // namespace test
