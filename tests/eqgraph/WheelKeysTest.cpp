/*
 * Sends wheel movements and key presses to the graph and reads the outcome from the band
 * parameters, the undo button and the keys' return values. Time is the fixture's nowMs, which the
 * tests move by hand, so the limits on slope steps and on pauses between undo steps are checked to
 * the millisecond without waiting. Bands are added first, since the mouse positions are taken from
 * their handles.
 */
#include "GraphFixture.h"

using namespace graphtest;
using qm::FreeEq::BandType;

namespace
{
class Wheel : public GraphFixture
{
protected:
    // Wheel events on a band's handle, each a given time after the previous one.
    void wheelOn (int band, float deltaY, juce::uint32 afterMs = 1000)
    {
        // The clock moves before the event, so afterMs is the gap since the previous one. The
        // default of 1000 exceeds both the 250 ms between slope steps and the 700 ms that ends an
        // undo step.
        nowMs += afterMs;
        wheel (graph.centre (band), deltaY);
    }
};

struct QCase
{
    float delta;
    float startQ;
    float expectedQ;
};

class WheelQ : public Wheel, public ::testing::WithParamInterface<QCase>
{
};
} // namespace

// The change is 1.5 times the movement, held between 2 % and 25 %: 0.1 gives 15 %, so 1.0 becomes
// 1.15. The result is then kept within 0.3 and 30: 28 * 1.25 = 35 ends at 30, and 0.32 * 0.75 =
// 0.24 ends at 0.3.
TEST_P (WheelQ, ChangesQInProportionWithinLimits)
{
    addBand (0, BandType::bell, 700.0f, 4.0f, GetParam().startQ);
    wheelOn (0, GetParam().delta);
    EXPECT_NEAR (get (0, field::q), GetParam().expectedQ, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P (Deltas, WheelQ, ::testing::Values (
    QCase { 0.1f, 1.0f, 1.15f },
    QCase { 0.001f, 1.0f, 1.02f },    // the smallest movement still moves Q by 2 %
    QCase { -0.1f, 1.0f, 0.85f },
    QCase { 3.0f, 1.0f, 1.25f },      // the largest step is 25 %
    QCase { 0.0f, 1.0f, 1.0f },       // no vertical movement: a sideways swipe changes nothing
    QCase { 0.2f, 28.0f, 30.0f },
    QCase { -0.2f, 0.32f, 0.3f }));

TEST_F (Wheel, SlopeStepsNoMoreOftenThanEveryQuarterSecondAndStaysWithinOneToFour)
{
    addBand (0, BandType::highPass, 60.0f, 0.0f, 1.0f);
    wheelOn (0, 0.05f);
    EXPECT_FLOAT_EQ (get (0, field::q), 2.0f);
    wheelOn (0, 0.05f, 249);
    EXPECT_FLOAT_EQ (get (0, field::q), 2.0f) << "ignored";
    // The wait counts from the last step taken, not the last event: 249 + 1 = 250 ms, so the
    // ignored movement did not restart it.
    wheelOn (0, 0.05f, 1);
    EXPECT_FLOAT_EQ (get (0, field::q), 3.0f) << "250 ms after the last step";

    // Each movement is one step whatever its size. From 3 the first reaches 4 and the rest change
    // nothing; the six downwards pass 3 and 2 and then stay at 1.
    for (int i = 0; i < 4; ++i)
        wheelOn (0, 1.0f, 300);
    EXPECT_FLOAT_EQ (get (0, field::q), 4.0f);
    for (int i = 0; i < 6; ++i)
        wheelOn (0, -1.0f, 300);
    EXPECT_FLOAT_EQ (get (0, field::q), 1.0f);
}

// 2.5 counts as 2, so one step up gives 3. The label test reads 3.5 as 4, so halves go to the even
// neighbour.
TEST_F (Wheel, SlopeStepsFromTheRoundedSlope)
{
    addBand (0, BandType::lowPass, 8000.0f, 0.0f, 2.5f); // heard as two sections
    wheelOn (0, 0.3f);
    EXPECT_FLOAT_EQ (get (0, field::q), 3.0f);
}

TEST_F (Wheel, FindsTheBandUnderTheMouseOrInItsColumnOrTheShownBand)
{
    addBand (0, BandType::bell, 1000.0f, 12.0f);
    const auto handle = graph.centre (0);

    // The mouse is at the plot's bottom, far below the handle, so only the horizontal distance can
    // match: 59 pixels is near enough, 61 is not.
    wheel ({ handle.x + 59.0f, plot.bottom() - 2.0f }, 0.1f);
    EXPECT_NEAR (get (0, field::q), 1.15f, 1e-4f) << "the band's column";
    nowMs += 1000;
    wheel ({ handle.x + 61.0f, plot.bottom() - 2.0f }, 0.1f);
    EXPECT_NEAR (get (0, field::q), 1.15f, 1e-4f) << "too far from any handle, and no band shown";

    // A press and release on the handle makes this the shown band, which the wheel then falls back
    // on away from any column. The next movement takes 1.15 to 1.15 * 1.15 = 1.3225, stored as
    // 1.32.
    press (handle);
    graph.timerCallback();
    release (handle);
    nowMs += 1000;
    wheel ({ handle.x + 200.0f, plot.bottom() - 2.0f }, 0.1f);
    EXPECT_NEAR (get (0, field::q), 1.32f, 1e-4f) << "the band shown in the drawer";
    nowMs += 1000;
    wheel ({ handle.x + 200.0f, plot.bottom() + 7.0f }, 0.1f);
    EXPECT_NEAR (get (0, field::q), 1.32f, 1e-4f) << "below the plot";
}

TEST_F (Wheel, AContinuousMovementIsOneUndoStep)
{
    addBand (0, BandType::bell, 700.0f, 4.0f, 1.0f);
    // The movements span more than two seconds, but each pause is under 700 ms, so they stay one
    // step. Four of them would reach only about 1.75, so passing 1.9 shows that all five counted.
    for (int i = 0; i < 5; ++i)
        wheelOn (0, 0.1f, 650);
    EXPECT_GT (get (0, field::q), 1.9f);
    graph.undoButton.onClick();
    EXPECT_FLOAT_EQ (get (0, field::q), 1.0f);

    wheelOn (0, 0.1f);
    wheelOn (0, 0.1f, 701);
    graph.undoButton.onClick();
    EXPECT_NEAR (get (0, field::q), 1.15f, 1e-4f) << "a pause of more than 700 ms starts a new step";
    graph.undoButton.onClick();
    EXPECT_FLOAT_EQ (get (0, field::q), 1.0f);
}

TEST_F (Wheel, AnUndoStartsAFreshWheelStep)
{
    addBand (0, BandType::bell, 700.0f, 4.0f, 1.0f);
    wheelOn (0, 0.1f);
    wheelOn (0, 0.1f, 100);
    graph.undoButton.onClick();
    // Only 100 ms after the last movement, this would still join the old step if the undo had not
    // ended it, and the second undo would then have no step of its own to take back.
    wheelOn (0, 0.1f, 100);
    EXPECT_NEAR (get (0, field::q), 1.15f, 1e-4f);
    graph.undoButton.onClick();
    EXPECT_FLOAT_EQ (get (0, field::q), 1.0f);
}

namespace
{
class Keys : public GraphFixture
{
};
} // namespace

// A false result means the graph did not use the key, so it can pass on to the host.
TEST_F (Keys, EscapeAndDeleteAreLeftToTheHostWithNothingToActOn)
{
    addBand (0, BandType::bell, 700.0f, 4.0f);
    EXPECT_FALSE (key (juce::KeyPress::escapeKey));
    EXPECT_FALSE (key (juce::KeyPress::backspaceKey));
    EXPECT_FALSE (key (juce::KeyPress::deleteKey));
    EXPECT_FALSE (key ('x'));
    EXPECT_EQ (bandsOn(), 1);
}

TEST_F (Keys, EscapeClearsTheGroup)
{
    addBand (0, BandType::bell, 700.0f, 4.0f);
    // The selection runs from 400 to 1000 Hz and so holds the band at 700.
    selectBetween (plot.xOf (400.0), plot.xOf (1000.0));
    EXPECT_FALSE (key (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier)) << "only without modifiers";
    EXPECT_TRUE (key (juce::KeyPress::escapeKey));
    EXPECT_FALSE (key (juce::KeyPress::backspaceKey)) << "no group and no tag band left";
    EXPECT_EQ (bandsOn(), 1);
}

TEST_F (Keys, DeleteRemovesTheTagBand)
{
    addBand (0, BandType::bell, 700.0f, 4.0f);
    addBand (1, BandType::bell, 3000.0f, 4.0f);
    // Hovering makes band 1 the tag band, the one Delete acts on when there is no group.
    move (graph.centre (1));
    EXPECT_FALSE (key (juce::KeyPress::deleteKey, juce::ModifierKeys::commandModifier));
    EXPECT_TRUE (key (juce::KeyPress::deleteKey));
    EXPECT_EQ (get (1, field::on), 0.0f);
    EXPECT_EQ (get (0, field::on), 1.0f);
    EXPECT_FALSE (key (juce::KeyPress::backspaceKey)) << "the tag band is off now";
    graph.undoButton.onClick();
    EXPECT_EQ (get (1, field::on), 1.0f) << "a removal is one undo step";
}
