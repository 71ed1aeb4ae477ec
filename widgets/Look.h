#pragma once

#include "widgets/Palette.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace qm
{
// How every button of the editor is coloured: an unlit face of the panel's colour with cream text
// at textAlpha, lit in `lit` with the text that reads on it. The look gives the knob panel's
// buttons the cyan switch with full cream text; a button with another accent or quieter text, or
// one outside the panel, takes its colours here.
void colourButton (juce::Button& button, juce::uint32 lit = kCyan, juce::uint8 textAlpha = 0xff);

// The knob panel's look: the framework's dark look with the palette's colours, and its own
// knobs, buttons (normal, flat and power switch) and combo boxes. Installed on the panel only.
class Look : public juce::LookAndFeel_V4
{
public:
    Look();

    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float position,
                           float startAngle, float endAngle, juce::Slider&) override;
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& colour,
                               bool highlighted, bool down) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool highlighted, bool down) override;
    void drawComboBox (juce::Graphics&, int width, int height, bool down, int arrowX, int arrowY,
                       int arrowW, int arrowH, juce::ComboBox&) override;
};
} // namespace qm
