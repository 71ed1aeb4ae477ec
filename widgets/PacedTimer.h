#pragma once

#include <juce_events/juce_events.h>

#include <functional>
#include <vector>

namespace qm
{
class PacedTimer;

// A part of the editor that shows something that moves, ticking on the editor's one PacedTimer.
// It ticks at its own period while what it shows changes; once nothing has changed for a second it
// looks only every restMs, so an editor at rest costs almost nothing, and the first change (or
// wakeUp, from the mouse) brings the period back. A part on no timer ticks only when its owner (a
// test, say) calls its tick.
class Paced
{
public:
    static constexpr int restMs = 200;
    static constexpr int restAfterMs = 1000;

    Paced() = default;
    virtual ~Paced();

    // One tick: reads what the part shows, repaints what changed, and ends with paced().
    virtual void timerCallback() = 0;

    // How long the part waits between ticks now: its period, or restMs at rest.
    int interval() const noexcept;

protected:
    void startPaced (int periodMs);
    // From the end of a tick: whether what the part shows changed in it.
    void paced (bool changed);
    void wakeUp();

private:
    friend class PacedTimer;

    PacedTimer* timer = nullptr;
    int period = 0;
    int quietMs = 0;
    juce::int64 due = 0; // on the timer's clock

    JUCE_DECLARE_NON_COPYABLE (Paced)
};

// The one timer of an editor. It wakes only when one of its parts is due, and every part ticks on
// a grid of its own interval laid from one start, so that parts with the same period tick in one
// wake-up, a part of twice the period in every second one of them, and all parts at rest together.
class PacedTimer : private juce::Timer
{
public:
    PacedTimer();
    // Its parts tick no more.
    ~PacedTimer() override;

    // A part ticks from its next grid point on, until it goes or is removed.
    void add (Paced& part);
    void remove (Paced& part) noexcept;

    // Ticks every part that is due and waits for the next one.
    void timerCallback() override;

    // Milliseconds until the next tick, -1 when no part is due ever.
    int waitMs() const noexcept { return isTimerRunning() ? getTimerInterval() : -1; }

    // The millisecond counter that the grid runs on; the framework's unless a test sets its own.
    std::function<juce::uint32()> now = [] { return juce::Time::getMillisecondCounter(); };

private:
    friend class Paced;

    juce::int64 elapsed() const;
    // The first point of a grid of that interval after a moment.
    static juce::int64 nextOnGrid (juce::int64 after, int intervalMs) noexcept;
    void wake (Paced& part);
    void schedule (juce::int64 at);

    std::vector<Paced*> parts;
    juce::uint32 start = 0;
    bool ticking = false;
};
} // namespace qm
