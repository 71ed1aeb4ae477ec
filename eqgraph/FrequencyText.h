#pragma once

#include <juce_core/juce_core.h>

namespace qm
{
// How much room a frequency's text has: in full, "1.20 kHz", or compact, "1.2 k", from 1 kHz up;
// below it both read "250 Hz".
enum class FrequencyForm
{
    full,
    compact
};

// The one way the editor writes a frequency.
juce::String frequencyText (double hz, FrequencyForm form);
} // namespace qm
