#pragma once

#include <juce_events/juce_events.h>

#include <algorithm>

namespace qm
{
// The timer of a widget that shows something that moves. It runs at the widget's period while
// what it shows changes; once nothing has changed for a second it looks only every restMs, so an
// editor at rest costs almost nothing, and the first change (or wakeUp, from the mouse) brings the
// period back.
class PacedTimer : public juce::Timer
{
public:
    static constexpr int restMs = 200;
    static constexpr int restAfterMs = 1000;

    void startPaced (int periodMs)
    {
        period = periodMs;
        quietMs = 0;
        startTimer (period);
    }

    // From the end of a tick: whether what the widget shows changed in it.
    void paced (bool changed)
    {
        if (changed)
            wakeUp();
        else if ((quietMs += getTimerInterval()) >= restAfterMs && getTimerInterval() != std::max (period, restMs))
            startTimer (std::max (period, restMs));
    }

    void wakeUp()
    {
        quietMs = 0;
        if (isTimerRunning() && getTimerInterval() != period)
            startTimer (period);
    }

private:
    int period = 0;
    int quietMs = 0;
};
} // namespace qm
