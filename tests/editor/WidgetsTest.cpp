/*
 * Checks which control a description entry builds and how that control and its parameter follow
 * each other. A sign in front of or inside the entry chooses the kind, such as a toggle, a combo,
 * a fader, a reset button or a knob with a linked bypass. The tests build a panel from such
 * entries, act on it with simulated clicks and drags or set the parameter from outside, and then
 * compare the value, text, colour and alpha. Building again replaces the panel, while the
 * processor and its values stay.
 */
#include "PanelFixtures.h"

#include "widgets/Palette.h"

#include <gtest/gtest.h>

namespace
{
class Widgets : public ::testing::Test
{
protected:
    test::PanelProcessor processor;
    juce::AudioProcessorValueTreeState& tree = processor.tree;
    // Declared last and so destroyed first, while the processor and the parameters its controls
    // use still exist.
    std::unique_ptr<qm::Editor> panel;

    // Replaces the panel and returns its first control. References into an earlier panel are dead
    // after this call.
    qm::Editor::Control& build (const juce::StringArray& description)
    {
        panel = test::makePanel (processor, description);
        return *panel->controls.front();
    }
    float value (const char* id) { return test::valueOf (tree, id); }
    // getBounds is relative to the parent, so this works for components that lie directly on the
    // panel.
    void clickOn (juce::Component& c) { test::click (*panel, c.getBounds().getCentre()); }
};
} // namespace

TEST_F (Widgets, ChoiceBecomesAComboOrAToggle)
{
    struct Case { const char* entry; bool combo; };
    // Two choices make a toggle and more make a combo, unless "=" forces the combo or "~" the
    // toggle. "~" works for the three choices of "abc" but not for "four", which stays a combo.
    const Case cases[] = {
        { "abc", true },  { "~abc", false }, { "offon", false }, { "=offon", true },
        { "four", true }, { "~four", true }, { "=abc", true },   { "~offon", false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.entry);
        auto& control = build ({ c.entry });
        EXPECT_EQ (control.combo != nullptr, c.combo);
        EXPECT_EQ (control.button != nullptr, ! c.combo);
        EXPECT_EQ (control.slider, nullptr);
    }
}

TEST_F (Widgets, ComboFollowsItsParameterBothWays)
{
    auto& combo = *build ({ "four" }).combo;
    EXPECT_EQ (combo.getSelectedItemIndex(), 2);
    test::setValue (tree, "four", 0.0f);
    EXPECT_EQ (combo.getText(), "W");
    // The synchronous notification writes the parameter before the call returns, so the next line
    // can read it.
    combo.setSelectedItemIndex (3, juce::sendNotificationSync);
    EXPECT_EQ (value ("four"), 3.0f);
}

TEST_F (Widgets, TwoChoiceToggleShowsItsChoiceAndFlipsOnClick)
{
    auto& plain = *build ({ "offon" }).button;
    EXPECT_EQ (plain.getButtonText(), "Off");
    EXPECT_FALSE (plain.getToggleState());
    clickOn (plain);
    EXPECT_EQ (value ("offon"), 1.0f);
    EXPECT_EQ (plain.getButtonText(), "On");
    EXPECT_TRUE (plain.getToggleState());

    // Inverted, as the compressor's switch: its first choice "On" is the lit one.
    auto& inverted = *build ({ "~onoff" }).button;
    EXPECT_EQ (inverted.getButtonText(), "On");
    EXPECT_TRUE (inverted.getToggleState());
    clickOn (inverted);
    // The parameter itself is not inverted: a click takes it from 0 to 1 as on the plain toggle,
    // and just the lit state is reversed.
    EXPECT_EQ (value ("onoff"), 1.0f);
    EXPECT_EQ (inverted.getButtonText(), "Off");
    EXPECT_FALSE (inverted.getToggleState());
}

TEST_F (Widgets, ThreeChoiceToggleCyclesAndSkipsOffOnTheWayUp)
{
    // next[from] is the index that a click leads to from index "from". Without an "Off" choice the
    // order is 0, 1, 2, 0; with one it is 0, 2, 1, 0, wherever "Off" stands in the list.
    struct Case { const char* entry; const char* id; int next[3]; };
    const Case cases[] = {
        { "~abc", "abc", { 1, 2, 0 } },
        { "~offFirst", "offFirst", { 2, 0, 1 } },
        { "~offMiddle", "offMiddle", { 2, 0, 1 } },
        { "~offLast", "offLast", { 2, 0, 1 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.entry);
        auto& button = *build ({ c.entry }).button;
        auto* choice = dynamic_cast<juce::AudioParameterChoice*> (tree.getParameter (c.id));
        const bool hasOff = choice->choices.contains ("Off");
        for (int from = 0; from < 3; ++from)
        {
            // Sets the starting index anew, so a wrong step does not carry over into the next one.
            test::setValue (tree, c.id, (float) from);
            clickOn (button);
            const int to = c.next[from];
            EXPECT_EQ (value (c.id), (float) to) << "from " << from;
            EXPECT_EQ (button.getButtonText(), choice->choices[to]);
            EXPECT_EQ (button.getToggleState(), choice->choices[to] != "Off");
            // Orange belongs to index 2 of a list that has an "Off"; other steps are cyan. The
            // colour for the lit state is checked even where the button is not lit.
            const auto lit = to == 2 && hasOff ? qm::kDynOrange : qm::kCyan;
            EXPECT_EQ (button.findColour (juce::TextButton::buttonOnColourId), qm::colour (lit));
        }
    }
}

TEST_F (Widgets, LinkToggleShowsTheValueWhileActiveAndTheBypassWhileNot)
{
    auto& control = build ({ "knob>link" });
    auto& slider = *control.slider;
    auto& toggle = *control.button;
    ASSERT_TRUE (control.hasLinkToggle);
    EXPECT_EQ (control.linkParam, tree.getParameter ("link"));
    // The slider has no text box of its own, because the toggle shows the value in its place.
    EXPECT_EQ (slider.getTextBoxPosition(), juce::Slider::NoTextBox);

    // Active means that the linked bypass is 0. The toggle is lit in the opposite case, and the
    // knob then lets the mouse through to the panel.
    const auto expectActive = [&] (bool active)
    {
        bool self = false, children = false;
        slider.getInterceptsMouseClicks (self, children);
        EXPECT_EQ (self, active);
        EXPECT_EQ (children, active);
        EXPECT_EQ (toggle.getToggleState(), ! active);
        // 0.35 x 255 = 89.25 is stored as 89, which reads back as about 0.349, hence the tolerance
        // of one byte step.
        EXPECT_NEAR (slider.getAlpha(), active ? 1.0f : 0.35f, 1.0f / 255.0f) << "alpha is kept in a byte";
        EXPECT_EQ (toggle.getButtonText(), active ? slider.getTextFromValue (slider.getValue()) : "BYPASS");
    };
    expectActive (true);
    EXPECT_EQ (toggle.getButtonText(), "2.0");

    test::setValue (tree, "link", 1.0f);
    expectActive (false);
    // Moving the knob while it is bypassed must not overwrite "BYPASS" with the new value.
    test::setValue (tree, "knob", 6.0f);
    expectActive (false);

    clickOn (toggle);
    EXPECT_EQ (value ("link"), 0.0f);
    expectActive (true);
    EXPECT_EQ (toggle.getButtonText(), "6.0") << "the knob's value since it moved";

    // Moved through the slider this time, not the parameter; the text has to follow both.
    slider.setValue (4.5, juce::sendNotificationSync);
    EXPECT_EQ (toggle.getButtonText(), "4.5");
}

TEST_F (Widgets, LinkToggleReadingOffIsGreyNotBlue)
{
    auto& toggle = *build ({ "knob>linkoff" }).button;
    test::setValue (tree, "linkoff", 1.0f);
    EXPECT_EQ (toggle.getButtonText(), "OFF");
    EXPECT_EQ (toggle.findColour (juce::TextButton::buttonOnColourId), qm::colour (0xff3a4050));
    EXPECT_EQ (toggle.findColour (juce::TextButton::textColourOnId), qm::colour (qm::kCream, 0xcc));

    // This build destroys the first toggle. The colours for the lit state are in place before the
    // toggle is lit, so "link" can stay at 0.
    auto& bypass = *build ({ "knob>link" }).button;
    EXPECT_EQ (bypass.findColour (juce::TextButton::buttonOnColourId), qm::colour (qm::kBlue));
    EXPECT_EQ (bypass.findColour (juce::TextButton::textColourOnId), juce::Colours::white);
}

TEST_F (Widgets, ClickOnABypassedKnobReactivatesItsStageWithoutMovingIt)
{
    auto& control = build ({ "knob>link" });
    test::setValue (tree, "link", 1.0f);
    const auto at = control.slider->getBounds().getCentre();
    // test::click returns the component that took the press. The bypassed slider ignores the
    // mouse, so the panel behind it gets the click and switches the stage on.
    EXPECT_EQ (test::click (*panel, at), panel.get()) << "a bypassed knob lets the click through to the panel";
    EXPECT_EQ (value ("link"), 0.0f);
    EXPECT_FLOAT_EQ (value ("knob"), 2.0f);
    EXPECT_EQ (panel->getComponentAt (at), control.slider.get()) << "the knob takes the mouse again";
}

TEST_F (Widgets, ClickOnADimmedKnobOnlyUndimsItAndTheNextDragTurnsIt)
{
    auto& control = build ({ "?knob" });
    auto& slider = *control.slider;
    EXPECT_TRUE (control.dimmed);
    // A component keeps its alpha in a byte, so the expected values are whole steps: 97 / 255 is
    // about 0.38 and 140 / 255 about 0.55.
    EXPECT_FLOAT_EQ (slider.getAlpha(), 97.0f / 255.0f);
    EXPECT_FLOAT_EQ (control.label.getAlpha(), 140.0f / 255.0f);

    const auto at = slider.getBounds().getCentre();
    // The same drag is made twice. The first lands on the panel, and even its 60 px of movement
    // must not turn the knob; the second reaches the slider.
    EXPECT_EQ (test::drag (*panel, at, -60), panel.get());
    EXPECT_FALSE (control.dimmed);
    EXPECT_FLOAT_EQ (slider.getAlpha(), 1.0f);
    EXPECT_FLOAT_EQ (control.label.getAlpha(), 1.0f);
    EXPECT_FLOAT_EQ (value ("knob"), 2.0f) << "the undimming click moves nothing";

    EXPECT_EQ (test::drag (*panel, at, -60), &slider);
    EXPECT_GT (value ("knob"), 2.0f);
}

TEST_F (Widgets, ResetButtonRestoresDefaultsAndSkipsUnknownNames)
{
    // The text before the colon is the button's caption and the rest a comma list of parameters.
    // Spaces around a name are dropped, and the unknown "nope" must not stop the names after it.
    auto& control = build ({ "*Reset: knob , nope,offon,four" });
    ASSERT_NE (control.button, nullptr);
    EXPECT_EQ (control.button->getButtonText(), "Reset");
    // Moves the three parameters off their defaults, which are 2, 0 and 2, so that the reset has
    // something to restore.
    test::setValue (tree, "knob", 9.0f);
    test::setValue (tree, "offon", 1.0f);
    test::setValue (tree, "four", 0.0f);
    clickOn (*control.button);
    EXPECT_FLOAT_EQ (value ("knob"), 2.0f);
    EXPECT_EQ (value ("offon"), 0.0f);
    EXPECT_EQ (value ("four"), 2.0f);
}

TEST_F (Widgets, MasterBypassIsAFlatPowerSwitchAndTheLastOneCounts)
{
    // Two entries ask for the master bypass. The later one, "link", gets the button, so the click
    // below changes it and leaves "offon" at 0.
    build ({ "!offon", "!link", "knob" });
    ASSERT_NE (panel->masterBypass, nullptr);
    auto& bypass = *panel->masterBypass;
    EXPECT_EQ (bypass.getButtonText(), "BYPASS");
    EXPECT_TRUE (bypass.getProperties().contains ("qmFlat"));
    EXPECT_TRUE (bypass.getProperties().contains ("qmPower"));
    EXPECT_FALSE (bypass.getToggleState());
    clickOn (bypass);
    EXPECT_EQ (value ("link"), 1.0f);
    EXPECT_EQ (value ("offon"), 0.0f);
    EXPECT_TRUE (bypass.getToggleState());
    test::setValue (tree, "link", 0.0f);
    EXPECT_FALSE (bypass.getToggleState());

    // The pointer must be null on a panel without such an entry.
    build ({ "knob" });
    EXPECT_EQ (panel->masterBypass, nullptr);
}

TEST_F (Widgets, FaderIsAVerticalSliderInTheAccentColours)
{
    // "|" in front of the name asks for a vertical fader in place of the knob.
    auto& slider = *build ({ "|knob" }).slider;
    EXPECT_EQ (slider.getSliderStyle(), juce::Slider::LinearVertical);
    EXPECT_EQ (slider.getHeight(), 206 - 18);
    EXPECT_EQ (slider.findColour (juce::Slider::trackColourId), qm::colour (qm::kCyan));
    EXPECT_EQ (slider.findColour (juce::Slider::thumbColourId), qm::colour (qm::kCream));
}
