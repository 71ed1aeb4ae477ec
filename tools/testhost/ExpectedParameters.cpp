/*
 * Lists parameters a host should find in the plug-in, with their positions, ranges and defaults,
 * and converts plain values to the host's 0 to 1 scale. The table is built with two helpers, one
 * for continuous ranges and one for choices, and normalisedDefault passes an entry's values
 * through hostNormalised.
 */
#include "ExpectedParameters.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace
{
ExpectedParameter ranged (int index, const char* name, float start, float end, float skew, float defaultValue)
{
    return { index, name, start, end, skew, defaultValue };
}

// A choice is a linear range over its indices: four items with default 1 span 0 to 3, so the
// normalised default is 1/3.
ExpectedParameter choice (int index, const char* name, int numItems, int defaultIndex)
{
    return { index, name, 0.0f, (float) (numItems - 1), 1.0f, (float) defaultIndex };
}
} // namespace

float hostNormalised (float plain, float start, float end, float skew, bool skewed)
{
    // The skew is an exponent on the linear position. Ratio 4 in 1 to 20 lies at 3/19, about
    // 0.158, and with skew 0.45 becomes about 0.436. The zero interval means no snapping.
    return juce::NormalisableRange<float> (start, end, 0.0f, skewed ? skew : 1.0f).convertTo0to1 (plain);
}

float ExpectedParameter::normalisedDefault (bool skewed) const
{
    return hostNormalised (plainDefault, start, end, skew, skewed);
}

// The list has gaps, so each entry carries its own host index. Band fields follow a fixed stride:
// EQ 8 Threshold is 83 + 7 * 8 = 139. A parameter inserted in the plug-in's order shifts every
// later index here.
std::vector<ExpectedParameter> expectedParameters()
{
    // Host order: 32 main parameters, the equaliser bypass, six fields per band for bands 1-8,
    // then eight more fields per band for bands 1-8, then the sidechain key and Level Match.
    return {
        choice (0, "Bypass", 2, 0),
        ranged (1, "Sub Filter", 20.0f, 80.0f, 1.0f, 30.0f),
        ranged (3, "Low Gain", -6.0f, 12.0f, 1.0f, 0.0f),
        choice (4, "Low Auto Gain", 2, 1),
        choice (5, "Compressor", 2, 0),
        choice (7, "Style", 4, 1),
        ranged (8, "Threshold", -60.0f, 0.0f, 1.0f, -18.0f),
        ranged (9, "Ratio", 1.0f, 20.0f, 0.45f, 4.0f),
        ranged (10, "Attack", 0.02f, 200.0f, 0.3f, 25.0f),
        ranged (11, "Release", 10.0f, 2000.0f, 0.4f, 150.0f),
        choice (14, "Learn", 2, 0),
        ranged (19, "Harm Split 3", 120.0f, 6000.0f, 0.4f, 2000.0f),
        ranged (25, "Drive High Limit", 200.0f, 20000.0f, 0.4f, 20000.0f),
        ranged (27, "Ceiling", -18.0f, 0.0f, 1.0f, -1.0f),
        choice (31, "Drive (bypass)", 2, 0),
        choice (32, "EQ Bypass", 2, 0),
        choice (33, "EQ 1 On", 2, 0),
        ranged (34, "EQ 1 Freq", 20.0f, 20000.0f, 0.25f, 1000.0f),
        ranged (36, "EQ 1 Q", 0.3f, 30.0f, 0.4f, 1.0f),
        choice (80, "EQ 8 Type", 6, 0),
        choice (81, "EQ 1 Dynamic", 2, 0),
        ranged (82, "EQ 1 Range", -18.0f, 18.0f, 1.0f, -6.0f),
        ranged (83, "EQ 1 Threshold", -70.0f, 0.0f, 1.0f, -30.0f),
        ranged (139, "EQ 8 Threshold", -70.0f, 0.0f, 1.0f, -30.0f),
        choice (144, "EQ 8 Auto Attack", 2, 1),
        choice (145, "SC Key", 2, 0),
        choice (146, "Level Match", 2, 0),
    };
}
