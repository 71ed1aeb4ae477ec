#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>

namespace qm
{
// A decorative backdrop of soft glows and ribbons of light. It is drawn once, at twice the size,
// into `cache` (which the caller owns and may drop to force a redraw) and that image is reused on
// every paint until the area's size changes. Bright adds a ground gradient and larger ribbons.
std::function<void (juce::Graphics&, juce::Rectangle<int>)> neonBackdrop (juce::Image& cache, bool bright);
} // namespace qm
