#include "widgets/PacedTimer.h"

#include <algorithm>
#include <limits>

namespace qm
{
namespace
{
// A part due this little after a wake-up ticks in it: the framework's timer may wake a millisecond
// early, and two wake-ups so close together would cost twice for nothing anyone sees.
constexpr juce::int64 earlyMs = 2;
} // namespace

Paced::~Paced()
{
    if (timer != nullptr)
        timer->remove (*this);
}

int Paced::interval() const noexcept
{
    return quietMs >= restAfterMs ? std::max (period, restMs) : period;
}

void Paced::startPaced (int periodMs)
{
    period = periodMs;
    quietMs = 0;
    if (timer != nullptr)
        timer->wake (*this);
}

void Paced::paced (bool changed)
{
    if (changed)
        wakeUp();
    else if (quietMs < restAfterMs)
        quietMs += interval();
}

void Paced::wakeUp()
{
    quietMs = 0;
    if (timer != nullptr)
        timer->wake (*this);
}

PacedTimer::PacedTimer() = default;

PacedTimer::~PacedTimer()
{
    stopTimer();
    for (auto* part : parts)
        part->timer = nullptr;
}

void PacedTimer::add (Paced& part)
{
    if (part.timer == this)
        return;
    if (part.timer != nullptr)
        part.timer->remove (part);
    if (parts.empty())
        start = now();
    parts.push_back (&part);
    part.timer = this;
    part.due = std::numeric_limits<juce::int64>::max();
    wake (part);
}

void PacedTimer::remove (Paced& part) noexcept
{
    parts.erase (std::remove (parts.begin(), parts.end(), &part), parts.end());
    part.timer = nullptr;
    if (parts.empty())
        stopTimer();
}

juce::int64 PacedTimer::elapsed() const
{
    return (juce::int64) (juce::uint32) (now() - start);
}

juce::int64 PacedTimer::nextOnGrid (juce::int64 after, int intervalMs) noexcept
{
    const auto step = (juce::int64) std::max (intervalMs, 1);
    return (after / step + 1) * step;
}

void PacedTimer::timerCallback()
{
    const auto at = elapsed();
    const juce::ScopedValueSetter<bool> inTicks (ticking, true);
    // By index: a tick may add a part, which then waits for its own grid point.
    for (size_t i = 0; i < parts.size(); ++i)
    {
        auto& part = *parts[i];
        if (part.period <= 0 || part.due > at + earlyMs)
            continue;
        part.timerCallback();
        if (i < parts.size() && parts[i] == &part)
            part.due = nextOnGrid (at + earlyMs, part.interval());
    }
    schedule (at);
}

// A part that wakes waits no longer than its period. Within the ticks, the wait that follows them
// takes it into account.
void PacedTimer::wake (Paced& part)
{
    if (part.period <= 0)
        return;
    const auto at = elapsed();
    part.due = std::min (part.due, nextOnGrid (at, part.period));
    if (! ticking)
        schedule (at);
}

void PacedTimer::schedule (juce::int64 at)
{
    auto first = std::numeric_limits<juce::int64>::max();
    for (const auto* part : parts)
        if (part->period > 0)
            first = std::min (first, part->due);
    if (first == std::numeric_limits<juce::int64>::max())
    {
        stopTimer();
        return;
    }
    startTimer ((int) std::max<juce::int64> (1, first - at));
}
} // namespace qm
