/*
 * Tests three kinds of small control: the mini toggles that sit beside a knob's caption, the
 * status texts shown on buttons, and a captioned slider bar. The toggle tests share a fixture that
 * builds a panel on a test processor; they add toggles, then read back bounds, colours and
 * parameter values. Placement and ticks are driven by hand through placeRings and timerCallback,
 * so a test must call them after a change before it looks at the result.
 */
#include "PanelFixtures.h"
#include "Snapshots.h"

#include "widgets/Fonts.h"
#include "widgets/MiniBar.h"
#include "widgets/Palette.h"

#include <gtest/gtest.h>

namespace
{
class MiniToggles : public ::testing::Test
{
protected:
    test::PanelProcessor processor;
    std::unique_ptr<qm::Editor> panel = test::makePanel (processor, { "knob", "knob2" });
    // Refers into the panel built on the line above, so a test that replaces the panel must not
    // use knob afterwards.
    qm::Editor::Control& knob = *panel->controls.front();
};
} // namespace

TEST_F (MiniToggles, WidthFollowsTheTextLength)
{
    // The texts lie at the edges of the width steps: one character gives 18, two to four give 32,
    // and five or more give 40.
    const std::pair<const char*, int> cases[] = { { "A", 18 }, { "AB", 32 }, { "AUTO", 32 }, { "FIVE5", 40 }, { "LONGER", 40 } };
    for (const auto& [text, width] : cases)
    {
        // A fresh panel for each text, so that the list holds one toggle and index 0 is the one
        // just added.
        panel = test::makePanel (processor, { "knob" });
        panel->addMiniToggle ("knob", "offon", text);
        ASSERT_EQ (panel->miniToggles.size(), 1u);
        EXPECT_EQ (panel->miniToggles[0].button->getWidth(), width) << text;
        EXPECT_EQ (panel->miniToggles[0].button->getHeight(), 14);
    }
}

TEST_F (MiniToggles, FirstSitsRightOfTheCaptionASecondLeftOfIt)
{
    panel->addMiniToggle ("knob", "offon", "AUTO");
    panel->addMiniToggle ("knob", "link", "X");
    // Third in the list but first for knob2. The side is chosen by counting per control, so this
    // one belongs on the right.
    panel->addMiniToggle ("knob2", "onoff", "B");
    ASSERT_EQ (panel->miniToggles.size(), 3u);
    knob.label.setText ("Gain", juce::dontSendNotification);
    panel->controls[1]->label.setText ("Q", juce::dontSendNotification);
    panel->placeRings();
    const auto label = knob.label.getBounds();
    const auto first = panel->miniToggles[0].button->getBounds();
    EXPECT_EQ (first.getWidth(), 32);
    const auto second = panel->miniToggles[1].button->getBounds();
    const auto other = panel->miniToggles[2].button->getBounds();

    // A short caption leaves the toggles at their places by the cell's edges.
    EXPECT_EQ (first.getRight(), label.getRight() + 4);
    EXPECT_EQ (second.getX(), label.getX() - 4);
    EXPECT_EQ (first.getY(), label.getY() + 2);
    EXPECT_EQ (second.getY(), label.getY() + 2);
    EXPECT_EQ (other.getRight(), panel->controls[1]->label.getRight() + 4) << "the first toggle of another control";

    // A long caption pushes both outward, clear of its text.
    knob.label.setText ("A caption far too long for its cell", juce::dontSendNotification);
    panel->placeRings();
    // Whole-pixel halves: a text 201 px wide gives half = 100, which puts the first toggle's left
    // edge at centre + 104.
    const int half = juce::roundToInt (qm::textWidth (knob.label.getFont(), knob.label.getText())) / 2;
    // Uses the bounds read before the text grew, so the check also relies on the label keeping its
    // centre.
    const int centre = label.getCentreX();
    EXPECT_EQ (panel->miniToggles[0].button->getX(), centre + half + 4);
    EXPECT_EQ (panel->miniToggles[1].button->getRight(), centre - half - 4);
}

TEST_F (MiniToggles, FollowTheirParameterAndTheCaptionsVisibility)
{
    panel->addMiniToggle ("knob", "offon", "AUTO");
    auto& toggle = *panel->miniToggles[0].button;
    EXPECT_FALSE (toggle.getToggleState());
    EXPECT_EQ (toggle.findColour (juce::TextButton::buttonOnColourId), qm::colour (qm::kDynOrange));
    EXPECT_EQ (toggle.findColour (juce::TextButton::textColourOnId), qm::colour (qm::kBg));
    EXPECT_EQ (toggle.findColour (juce::TextButton::textColourOffId), qm::colour (qm::kCream, 0x99));

    test::click (*panel, toggle.getBounds().getCentre());
    EXPECT_EQ (test::valueOf (processor.tree, "offon"), 1.0f);
    EXPECT_TRUE (toggle.getToggleState());
    // Changed from outside the button, to check the way back from parameter to toggle.
    test::setValue (processor.tree, "offon", 0.0f);
    EXPECT_FALSE (toggle.getToggleState());

    knob.label.setVisible (false);
    // The toggle takes over the caption's visibility on a tick of the panel.
    panel->timerCallback();
    EXPECT_FALSE (toggle.isVisible());
}

TEST_F (MiniToggles, NoToggleForAnUnknownParameterOrControl)
{
    panel->addMiniToggle ("knob", "nope", "A");
    panel->addMiniToggle ("nope", "offon", "A");
    EXPECT_TRUE (panel->miniToggles.empty());
    // Counting the children also catches a button that was added to the panel without entering the
    // list.
    EXPECT_EQ (panel->getNumChildComponents(), 4) << "two labels and two knobs, nothing more";
}

TEST (ButtonStatus, ShowsOnlyNonEmptyTextsOnTheNamedButton)
{
    test::PanelProcessor processor;
    auto panel = test::makePanel (processor, { "offon", "knob" });
    juce::String status;
    // Captures status by reference, so later assignments reach the next tick without registering
    // again.
    panel->statuses.push_back ({ "offon", [&status] { return status; } });
    panel->statuses.push_back ({ "knob", [] { return juce::String ("ignored: no button"); } });
    auto& button = *panel->controls[0]->button;

    panel->timerCallback();
    EXPECT_EQ (button.getButtonText(), "Off");
    status = "Busy";
    panel->timerCallback();
    EXPECT_EQ (button.getButtonText(), "Busy");
    // An empty text writes nothing, so the button keeps "Busy" and does not fall back to "Off".
    status = {};
    panel->timerCallback();
    EXPECT_EQ (button.getButtonText(), "Busy");
    EXPECT_EQ (panel->controls[1]->button, nullptr) << "the knob's status found no button and was skipped";
}

TEST (MiniBar, ShortBarGivesAllItsHeightToTheCaption)
{
    qm::MiniBar bar ("Range", "dB");
    bar.setSize (120, 12);
    EXPECT_EQ (bar.caption.getBounds(), juce::Rectangle<int> (0, 0, 120, 12));
    EXPECT_EQ (bar.bar.getHeight(), 0);
    EXPECT_EQ (bar.slider.getHeight(), 0);

    bar.setSize (120, 40);
    EXPECT_EQ (bar.caption.getBounds(), juce::Rectangle<int> (0, 0, 120, 16));
    // Of 40 px the caption takes 16, a gap 2 and the bar 20. The bar ends at 38 and leaves 2 px
    // below.
    EXPECT_EQ (bar.bar, juce::Rectangle<int> (0, 18, 120, 20));
    EXPECT_EQ (bar.slider.getBounds(), bar.bar);
}

TEST (MiniBar, SliderMovesRelativelyAndBindsToItsParameter)
{
    test::PanelProcessor processor;
    qm::MiniBar bar ("Knob", "dB");
    EXPECT_EQ (bar.slider.getSliderStyle(), juce::Slider::LinearHorizontal);
    EXPECT_EQ (bar.slider.getTextBoxPosition(), juce::Slider::TextBoxRight);
    EXPECT_FALSE (bar.slider.getSliderSnapsToMousePosition());
    // With snapping off, a press leaves the value alone and the drag distance counts: 400 px of
    // travel cover the full range.
    EXPECT_EQ (bar.slider.getMouseDragSensitivity(), 400);

    bar.bind (processor.tree, "knob");
    EXPECT_DOUBLE_EQ (bar.slider.getValue(), 2.0);
    EXPECT_EQ (bar.slider.getTextFromValue (2.0), "2.0 dB");
    // The second bind has to drop the first, or the change to "knob" below would still move the
    // slider.
    bar.bind (processor.tree, "knob2");
    EXPECT_DOUBLE_EQ (bar.slider.getValue(), 7.0);
    test::setValue (processor.tree, "knob", 9.0f);
    EXPECT_DOUBLE_EQ (bar.slider.getValue(), 7.0) << "the earlier binding is gone";
}

TEST (MiniBar, AutoModeWritesItsTextInTheBar)
{
    qm::MiniBar bar ("Threshold", "dB");
    bar.setSize (120, 40);
    // Hides the child slider so that the snapshots show what the bar itself paints.
    bar.slider.setVisible (false);
    const auto plain = test::snapshot (bar);
    EXPECT_EQ (plain.getPixelAt (3, 28).getAlpha(), 0) << "nothing is drawn outside auto mode";

    bar.autoMode = true;
    const auto automatic = test::snapshot (bar);
    test::writeSnapshot (automatic, "minibar-auto");
    EXPECT_EQ (automatic.getPixelAt (3, 28), qm::colour (qm::kBg));
    // Where the glyphs fall depends on font rendering, so one bright green pixel in the middle of
    // the bar is enough.
    bool cyanText = false;
    for (int x = 40; x < 80; ++x)
        for (int y = 20; y < 36; ++y)
            cyanText = cyanText || automatic.getPixelAt (x, y).getGreen() > 0xc0;
    EXPECT_TRUE (cyanText) << "\"auto\" in the accent colour";
}
