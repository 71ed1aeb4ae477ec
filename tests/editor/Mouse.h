#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace test
{
// A mouse event at a point of a component, as the framework would deliver it there.
inline juce::MouseEvent mouseAt (juce::Component& target, juce::Point<float> position,
                                 juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier, int clicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), position, mods, juce::MouseInputSource::defaultPressure,
             0.0f, 0.0f, 0.0f, 0.0f, &target, &target, now, position, now, clicks, false };
}

// Presses and releases the left button in the middle of a component, delivered at once.
inline void click (juce::Component& target)
{
    const auto centre = target.getLocalBounds().getCentre().toFloat();
    target.mouseDown (mouseAt (target, centre));
    target.mouseUp (mouseAt (target, centre, {}));
}
} // namespace test
