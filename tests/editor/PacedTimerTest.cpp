#include "widgets/PacedTimer.h"

#include <gtest/gtest.h>

#include <memory>

// The editor's one timer on a clock the test moves: which parts tick at which wake-up.
namespace
{
struct Part : qm::Paced
{
    explicit Part (int periodMs) { startPaced (periodMs); }
    void timerCallback() override
    {
        ++ticks;
        paced (changing);
    }
    void wake() { wakeUp(); }

    int ticks = 0;
    bool changing = true;
};

class Pacing : public ::testing::Test
{
protected:
    juce::uint32 clock = 1000;
    qm::PacedTimer timer;

    void SetUp() override
    {
        timer.now = [this] { return clock; };
    }

    // Moves the clock to each wake-up the timer asks for, until the time is up; returns how many.
    int runFor (int milliseconds)
    {
        const auto end = clock + (juce::uint32) milliseconds;
        int wakeUps = 0;
        while (timer.waitMs() > 0 && clock + (juce::uint32) timer.waitMs() <= end)
        {
            clock += (juce::uint32) timer.waitMs();
            timer.timerCallback();
            ++wakeUps;
        }
        clock = end;
        return wakeUps;
    }
};
} // namespace

TEST_F (Pacing, EachPartTicksAtItsPeriodAndPartsShareWakeUps)
{
    Part meter (25), graph (33), layer (50), panel (33);
    for (auto* part : std::initializer_list<qm::Paced*> { &meter, &graph, &layer, &panel })
        timer.add (*part);

    const int wakeUps = runFor (990);
    EXPECT_EQ (meter.ticks, 39);
    EXPECT_EQ (graph.ticks, 30);
    EXPECT_EQ (panel.ticks, 30) << "the same period, the same wake-ups";
    EXPECT_EQ (layer.ticks, 19);
    EXPECT_EQ (wakeUps, 39 + 30 - 6) << "one per point of the 25 ms and the 33 ms grids, but where they lie within 2 ms of each "
                                        "other (six times); the 50 ms grid lies on the 25 ms one";
}

TEST_F (Pacing, PartsAtRestTickTogetherFiveTimesASecondAndWakeUpAtOnce)
{
    Part meter (25), graph (33);
    meter.changing = graph.changing = false;
    timer.add (meter);
    timer.add (graph);
    runFor (2000); // a second to come to rest, then rest
    meter.ticks = graph.ticks = 0;

    EXPECT_EQ (runFor (1000), 5) << "one wake-up every 200 ms for both";
    EXPECT_EQ (meter.ticks, 5);
    EXPECT_EQ (graph.ticks, 5);

    meter.wake();
    EXPECT_LE (timer.waitMs(), 25) << "a part that wakes up waits no longer than its period";
    meter.ticks = 0;
    meter.changing = true;
    runFor (200);
    EXPECT_EQ (meter.ticks, 8);
}

TEST_F (Pacing, APartThatGoesTicksNoMoreAndATimerThatGoesLetsItsPartsGo)
{
    auto gone = std::make_unique<Part> (25);
    Part stays (33);
    timer.add (*gone);
    timer.add (stays);
    runFor (100);
    gone.reset();
    runFor (100);
    EXPECT_GT (stays.ticks, 4);

    auto shortLived = std::make_unique<qm::PacedTimer>();
    Part outlives (25);
    shortLived->add (outlives);
    shortLived.reset();
    timer.add (outlives); // would leave the timer that went, were it not let go
    runFor (100);
    EXPECT_EQ (outlives.ticks, 4);
}
