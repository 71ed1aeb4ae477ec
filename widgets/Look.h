#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace qm
{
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
