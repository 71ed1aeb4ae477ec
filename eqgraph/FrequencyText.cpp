/*
 * Writes whole hertz below 1000, and from there kilohertz with one decimal (compact) or two
 * (full).
 */
#include "eqgraph/FrequencyText.h"

namespace qm
{
juce::String frequencyText (double hz, FrequencyForm form)
{
    if (hz < 1000.0)
        return juce::String (juce::roundToInt (hz)) + " Hz";
    if (form == FrequencyForm::compact)
        return juce::String (hz / 1000.0, 1) + " k";
    return juce::String (hz / 1000.0, 2) + " kHz";
}
} // namespace qm
