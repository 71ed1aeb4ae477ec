#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Mouse events delivered at once, as the framework would deliver them, without a display.
namespace test
{
inline juce::MouseEvent mouseEvent (juce::Component& target, juce::Point<float> position, juce::Point<float> downAt,
                                    bool dragged, juce::ModifierKeys mods = {}, int clicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), position, mods, juce::MouseInputSource::defaultPressure,
             juce::MouseInputSource::defaultOrientation, juce::MouseInputSource::defaultRotation,
             juce::MouseInputSource::defaultTiltX, juce::MouseInputSource::defaultTiltY,
             &target, &target, now, downAt, now, clicks, dragged };
}

// Presses and releases the mouse at a point of the panel on whatever component the mouse would
// reach there, which is the panel itself where no child takes clicks.
inline juce::Component* click (juce::Component& panel, juce::Point<int> at)
{
    auto* target = panel.getComponentAt (at);
    if (target == nullptr)
        return nullptr;
    const auto local = target->getLocalPoint (&panel, at).toFloat();
    const auto e = mouseEvent (*target, local, local, false);
    target->mouseDown (e);
    target->mouseUp (e);
    return target;
}

// The same, with a vertical drag of dy pixels between press and release.
inline juce::Component* drag (juce::Component& panel, juce::Point<int> at, int dy)
{
    auto* target = panel.getComponentAt (at);
    if (target == nullptr)
        return nullptr;
    const auto local = target->getLocalPoint (&panel, at).toFloat();
    const auto to = local.translated (0.0f, (float) dy);
    target->mouseDown (mouseEvent (*target, local, local, false));
    target->mouseDrag (mouseEvent (*target, to, local, true));
    target->mouseUp (mouseEvent (*target, to, local, true));
    return target;
}
} // namespace test
