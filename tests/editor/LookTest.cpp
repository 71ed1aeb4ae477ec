/*
 * Renders single widgets with the panel's look and checks the drawing by its pixels. Small helpers
 * build a knob, a button or a combo in a given state and pass it to renderWithLook, which returns
 * an image. The tests then compare two renders that differ in one setting, such as fill colour,
 * toggle state or enabled state. Probe points are worked out from the look's geometry, so a
 * changed radius, stroke or widget size means new coordinates here.
 */
#include "PanelFixtures.h"
#include "Snapshots.h"

#include "widgets/Look.h"
#include "widgets/Palette.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Renders one widget alone with the panel's look.
template <typename Widget>
juce::Image renderWithLook (Widget& widget, int width, int height)
{
    qm::Look look;
    widget.setLookAndFeel (&look);
    widget.setSize (width, height);
    widget.setVisible (true);
    auto image = test::snapshot (widget);
    // The look is a local and the widget belongs to the caller, so the widget must let go of it
    // before this function returns, or it would point at a destroyed look.
    widget.setLookAndFeel (nullptr);
    return image;
}

juce::Image knob (juce::Colour* fill)
{
    juce::Slider slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    slider.setRange (0.0, 1.0);
    slider.setValue (0.75);
    // A null fill leaves the slider without a colour of its own, so the look's default shows.
    if (fill != nullptr)
        slider.setColour (juce::Slider::rotarySliderFillColourId, *fill);
    return renderWithLook (slider, 104, 104);
}

juce::Image button (bool on, juce::Colour onColour)
{
    juce::TextButton b;
    b.setColour (juce::TextButton::buttonOnColourId, onColour);
    b.setToggleState (on, juce::dontSendNotification);
    return renderWithLook (b, 92, 28);
}

juce::Image combo (bool enabled)
{
    juce::ComboBox box;
    box.setEnabled (enabled);
    return renderWithLook (box, 92, 26);
}
} // namespace

TEST (Look, KnobsOwnFillColourShowsInTheValueArcOnly)
{
    auto orange = qm::colour (qm::kDynOrange);
    const auto plain = knob (nullptr);
    const auto accented = knob (&orange);
    test::writeSnapshot (accented, "look-knob-accent");

    // The knob's area is 92 px across: arc radius 43 about (52, 52), stroked 5 wide.
    int differing = 0;
    // Distances are taken from pixel centres, hence the + 0.5. The stroke reaches 2.5 px either
    // side of radius 43, and the tolerance of 3.6 leaves about one more for blended edge pixels.
    for (int y = 0; y < 104; ++y)
        for (int x = 0; x < 104; ++x)
            if (plain.getPixelAt (x, y) != accented.getPixelAt (x, y))
            {
                ++differing;
                const auto r = std::hypot (x + 0.5 - 52.0, y + 0.5 - 52.0);
                EXPECT_NEAR (r, 43.0, 3.6) << "changed pixel off the arc at " << x << ", " << y;
            }
    // Without this the loop would pass when the two knobs looked the same, since its check runs
    // only on pixels that differ.
    EXPECT_GT (differing, 100);

    // At 12 o'clock the arc has passed (the value is 0.75): cyan, or the knob's own orange.
    EXPECT_EQ (plain.getPixelAt (52, 9), qm::colour (qm::kCyan));
    // The pixel's centre (52.5, 9.5) lies about 42.5 from the knob's centre, well inside the
    // stroke, so an exact colour can be expected.
    EXPECT_EQ (accented.getPixelAt (52, 9), orange);
}

TEST (Look, LitNormalButtonHasNoOutlineUnlitHasTheCyanOne)
{
    const auto red = juce::Colour (0xffff0000);
    // The outline runs along x = 0.5; the fill covers only half of column 0.
    const auto unlit = button (false, red).getPixelAt (0, 14);
    // Pure red has no green or blue, so any clear green in this edge pixel would betray an
    // outline.
    const auto lit = button (true, red).getPixelAt (0, 14);
    EXPECT_GT (unlit.getGreen(), 0x50) << "cyan outline";
    EXPECT_GT (unlit.getBlue(), 0x50);
    EXPECT_LT (lit.getGreen(), 0x10) << "only the red fill, no outline";
    EXPECT_GT (lit.getRed(), 0x40);
}

TEST (Look, DisabledComboDrawsItsArrowFaint)
{
    const auto enabled = combo (true);
    const auto disabled = combo (false);
    test::writeSnapshot (enabled, "look-combo");
    const auto ground = qm::colour (qm::kPanel);

    // Along the arrow's strokes the same coverage meets alpha 0xe6 or 0x33 of the arrow colour.
    int checked = 0;
    for (int x = 71; x <= 83; ++x)
        for (int y = 9; y <= 17; ++y)
        {
            const int lit = enabled.getPixelAt (x, y).getGreen() - ground.getGreen();
            const int faint = disabled.getPixelAt (x, y).getGreen() - ground.getGreen();
            // Pixels that the arrow barely covers are left out: with so small a difference,
            // rounding to whole colour steps would swamp the ratio.
            if (lit < 60)
                continue;
            ++checked;
            // The expected ratio is 51 / 230, about 0.22: where the enabled arrow stands 100 above
            // the ground, the disabled one should stand near 22.
            EXPECT_NEAR ((double) faint / lit, 0x33 / (double) 0xe6, 0.04) << x << ", " << y;
        }
    // Makes sure that the scanned area really holds the arrow; if it moved away, no pixel would be
    // compared.
    EXPECT_GT (checked, 4);
}

TEST (Look, PowerSwitchIsWhiteWhenOnAndCyanWhenOff)
{
    const auto render = [] (bool on)
    {
        juce::TextButton b ("BYPASS");
        // The look is told through these component properties to draw a power switch, so the test
        // sets them on a bare button.
        b.getProperties().set ("qmFlat", true);
        b.getProperties().set ("qmPower", true);
        b.setToggleState (on, juce::dontSendNotification);
        return renderWithLook (b, 98, 24);
    };
    const auto on = render (true);
    const auto off = render (false);
    test::writeSnapshot (off, "look-power-off");
    // The ring's left side: s = 13, centre (15.5, 12.5), radius 6.5.
    const auto ringOn = on.getPixelAt (9, 12);
    const auto ringOff = off.getPixelAt (9, 12);
    EXPECT_GT (ringOn.getRed(), 0xc0);
    EXPECT_GT (ringOff.getGreen(), 0xc0);
    EXPECT_LT (ringOff.getRed(), 0x60);
}
