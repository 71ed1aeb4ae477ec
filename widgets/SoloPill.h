#pragma once

#include <juce_graphics/juce_graphics.h>

namespace qm
{
// The small rounded pills of the equaliser graph's band tags ("S", "ON", "OFF").
struct SoloPill
{
    static void paint (juce::Graphics& g, juce::Rectangle<float> area, bool lit, juce::uint32 colour, const char* text);
};
} // namespace qm
