#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace test
{
// The X server starts the pointer in the middle of the screen, which may be over a control of the
// window: this moves it to the screen's far corner. False if the window covers that corner.
inline bool parkPointerOff (const juce::Component& window)
{
    const auto corner = juce::Desktop::getInstance().getDisplays().getTotalBounds (true).getBottomRight() - juce::Point<int> (1, 1);
    if (window.getScreenBounds().contains (corner))
        return false;
    juce::Desktop::getInstance().getMainMouseSource().setScreenPosition (corner.toFloat());
    return true;
}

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
