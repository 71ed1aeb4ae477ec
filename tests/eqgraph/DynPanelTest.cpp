/*
 * Checks how a panel for one equaliser band lays itself out, shows its controls and writes band
 * parameters. Each test sets parameters on a real processor, binds the panel to a band, then acts
 * through the mouse, the parameter tree or the published meters and reads back parameters and
 * component state. No audio runs, so the tests store the live threshold in the meters themselves.
 * No timer is waited for either: after a change to a bound band, timerCallback is called by hand
 * before the refreshed controls are checked.
 */
#include "eqgraph/DynPanel.h"
#include "stages/DynEq.h"
#include "processor/BassProcessor.h"
#include "tests/Published.h"
#include "../editor/Mouse.h"

#include <gtest/gtest.h>

namespace
{
namespace field = ids::band;

// The member order matters: tree refers into processor and panel is built from both, so processor
// must be constructed first and destroyed last.
class BandPanel : public ::testing::Test
{
protected:
    BassProcessor processor;
    juce::AudioProcessorValueTreeState& tree = processor.parameters();
    qm::DynPanel panel { tree, processor.meters().eq };

    BandPanel() { panel.setVisible (true); }

    // getParameter returns null for an unknown ID and the result is dereferenced here, so band and
    // name must form an existing parameter.
    juce::RangedAudioParameter& param (int band, const char* name)
    {
        return *tree.getParameter (qm::FreeEq::pid (band, name, ids::eqPrefix));
    }

    // Returns the value in the parameter's own units (Hz, dB, ms, or 0 and 1 for a switch),
    // converted back from the normalised 0 to 1 that JUCE stores.
    float get (int band, const char* name)
    {
        auto& p = param (band, name);
        return p.convertFrom0to1 (p.getValue());
    }

    void set (int band, const char* name, float value)
    {
        auto& p = param (band, name);
        p.setValueNotifyingHost (p.convertTo0to1 (value));
    }

    // Binds last, so the panel meets a band that is already a dynamic bell. Gain, range and the
    // automatic switches are left as they were, so a test that needs particular values sets them
    // itself.
    void showDynamicBell (int band, float freq)
    {
        set (band, field::on, 1.0f);
        set (band, field::type, (float) qm::FreeEq::bell);
        set (band, field::frequency, freq);
        set (band, field::dynamic, 1.0f);
        panel.bind (band);
    }

    // A share of 0 is the strip's left edge and 1 its right. With the strip at x 432 and 124 wide,
    // 0.5 presses at x 494. The handlers are called directly, so no hit testing takes place.
    void pressStripAt (float share)
    {
        const auto strip = panel.thresholdStrip().toFloat();
        const juce::Point<float> at (strip.getX() + share * strip.getWidth(), strip.getCentreY());
        panel.mouseDown (test::mouseEvent (panel, at, at, false, juce::ModifierKeys::leftButtonModifier));
        panel.mouseUp (test::mouseEvent (panel, at, at, false));
    }
};
} // namespace

TEST_F (BandPanel, HighPassBandShowsADimmedDisabledDynAndNoBars)
{
    set (0, field::on, 1.0f);
    set (0, field::type, (float) qm::FreeEq::highPass);
    // Dynamic is switched on deliberately: the type alone must keep the bars hidden.
    set (0, field::dynamic, 1.0f);
    panel.bind (0);

    EXPECT_FALSE (panel.dynButton.isEnabled());
    // 0.35 of 255 rounds to 89, which reads back as about 0.349, hence the tolerance.
    EXPECT_NEAR (panel.dynButton.getAlpha(), 0.35f, 0.005f); // kept as a byte
    for (const juce::Component* c : { (juce::Component*) &panel.rangeBar, (juce::Component*) &panel.thresholdBar,
                                      (juce::Component*) &panel.attackBar, (juce::Component*) &panel.releaseBar,
                                      (juce::Component*) &panel.autoButton })
        EXPECT_FALSE (c->isVisible());
    EXPECT_EQ (panel.getWidth(), qm::DynPanel::collapsedWidth);
}

TEST_F (BandPanel, DynamicBandExpandsWithItsControlsInARow)
{
    showDynamicBell (1, 1000.0f);
    EXPECT_EQ (panel.getBounds().getWidth(), qm::DynPanel::expandedWidth);
    // Neighbours from here to the release bar are 14 pixels apart: this button ends at 162 + 54 =
    // 216 and the range bar starts at 230. The strip shares the threshold bar's x and width, 3
    // pixels below it.
    EXPECT_EQ (panel.dynButton.getBounds(), juce::Rectangle<int> (162, 19, 54, 24));
    EXPECT_EQ (panel.typeBox.getBounds(), juce::Rectangle<int> (12, 30, 106, 22));
    EXPECT_EQ (panel.rangeBar.getBounds(), juce::Rectangle<int> (230, 8, 124, 38));
    EXPECT_EQ (panel.autoButton.getBounds(), juce::Rectangle<int> (368, 19, 50, 24));
    EXPECT_EQ (panel.thresholdBar.getBounds(), juce::Rectangle<int> (432, 8, 124, 38));
    EXPECT_EQ (panel.attackBar.getBounds(), juce::Rectangle<int> (570, 8, 124, 38));
    EXPECT_EQ (panel.releaseBar.getBounds(), juce::Rectangle<int> (708, 8, 112, 38));
    EXPECT_EQ (panel.thresholdStrip(), juce::Rectangle<int> (432, 49, 124, 5));

    set (1, field::type, (float) qm::FreeEq::lowPass);
    panel.timerCallback();
    EXPECT_EQ (panel.getWidth(), qm::DynPanel::collapsedWidth) << "a band turned into a Low Pass collapses";
}

// At 100 Hz the automatic attack is 20 ms and the automatic release 80 ms.
TEST_F (BandPanel, ThresholdStripSetsTheThresholdAndTurnsAutomaticSettingsManual)
{
    // The strip is linear from -70 dB to 0 dB, so halfway is -70 + 0.5 * 70 = -35.
    const std::pair<float, float> presses[] = { { 0.0f, -70.0f }, { 0.5f, -35.0f }, { 1.0f, 0.0f } };
    for (const auto& [share, expectedDb] : presses)
    {
        // Rearmed on every pass, because the previous press left all three manual.
        for (const char* automatic : { field::autoThreshold, field::autoAttack, field::autoRelease })
            set (2, automatic, 1.0f);
        // 55 and 900 differ from the automatic 20 and 80, so the checks below pass only if the
        // press wrote the times.
        set (2, field::attack, 55.0f);
        set (2, field::release, 900.0f);
        showDynamicBell (2, 100.0f);

        pressStripAt (share);
        EXPECT_NEAR (get (2, field::threshold), expectedDb, 0.051f) << share;
        // Each switch reads 0 or 1, so a sum below 0.5 means that all three are off.
        EXPECT_LT (get (2, field::autoThreshold) + get (2, field::autoAttack) + get (2, field::autoRelease), 0.5f) << "all manual";
        EXPECT_NEAR (get (2, field::attack), 20.0f, 0.06f) << "the automatic attack, written";
        EXPECT_NEAR (get (2, field::release), 80.0f, 0.5f) << "the automatic release, written";
    }
}

TEST_F (BandPanel, AutoSwitchesAllThreeTogether)
{
    showDynamicBell (3, 4000.0f);
    test::published (processor).eq.thresholdDb[3].store (-23.4f);
    panel.timerCallback();
    ASSERT_TRUE (panel.autoButton.getToggleState());

    test::click (panel, panel.autoButton.getBounds().getCentre());
    EXPECT_LT (get (3, field::autoThreshold) + get (3, field::autoAttack) + get (3, field::autoRelease), 0.5f);
    EXPECT_NEAR (get (3, field::threshold), -23.4f, 0.051f) << "the threshold in effect, written";
    EXPECT_NEAR (get (3, field::attack), 1.0f, 0.06f);
    EXPECT_NEAR (get (3, field::release), 40.0f, 0.5f);
    panel.timerCallback();
    EXPECT_FALSE (panel.autoButton.getToggleState());
    EXPECT_FALSE (panel.thresholdBar.autoMode);
    EXPECT_TRUE (panel.thresholdBar.slider.isVisible());

    // A mixed state, one automatic and two manual, must go to all automatic and not flip each
    // switch separately.
    set (3, field::autoAttack, 1.0f); // one automatic again: AUTO makes all three automatic
    test::click (panel, panel.autoButton.getBounds().getCentre());
    EXPECT_GT (get (3, field::autoThreshold) + get (3, field::autoAttack) + get (3, field::autoRelease), 2.5f);
    panel.timerCallback();
    EXPECT_TRUE (panel.releaseBar.autoMode);
    EXPECT_FALSE (panel.releaseBar.slider.isVisible());
}

TEST_F (BandPanel, AutomaticTextsFollowTheFrequency)
{
    struct Case
    {
        float freq;
        const char* attack;
        const char* release;
    };
    // Attack reads the same at 10 Hz as at 100 Hz, while release still grows from 80 to 400 ms.
    const Case cases[] = { { 100.0f, "20.0 ms", "80 ms" }, { 4000.0f, "1.0 ms", "40 ms" }, { 10.0f, "20.0 ms", "400 ms" } };
    for (const auto& c : cases)
    {
        showDynamicBell (4, c.freq);
        EXPECT_EQ (panel.attackBar.autoText(), c.attack) << c.freq;
        EXPECT_EQ (panel.releaseBar.autoText(), c.release) << c.freq;
    }
    // The text is read without a timerCallback, so it must come straight from the meters; -41.26
    // rounds to one decimal.
    test::published (processor).eq.thresholdDb[4].store (-41.26f);
    EXPECT_EQ (panel.thresholdBar.autoText(), "-41.3 dB");

    panel.unbind();
    EXPECT_TRUE (panel.attackBar.autoText().isEmpty()) << "no band, no automatic texts";
}

TEST_F (BandPanel, UnbindingLetsGoOfTheTypeAndDynSwitch)
{
    showDynamicBell (5, 500.0f);
    panel.unbind();
    EXPECT_EQ (panel.band(), -1);

    panel.typeBox.setSelectedItemIndex (qm::FreeEq::air);
    // The synchronous notification runs listeners before the call returns, so a link still in
    // place would already have written 0 when the parameter is read.
    panel.dynButton.setToggleState (false, juce::sendNotificationSync);
    EXPECT_EQ (get (5, field::type), (float) qm::FreeEq::bell) << "the box no longer writes the band's type";
    EXPECT_EQ (get (5, field::dynamic), 1.0f);
}
