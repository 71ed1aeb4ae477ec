#pragma once

#include "TestHelpers.h"

#include <cmath>
#include <utility>
#include <vector>

namespace test
{
// Every parameter's plain value plus the drawer flag: the whole of what a state restores.
struct Snapshot
{
    std::vector<std::pair<juce::String, float>> values;
    bool eqOpen = true;

    bool operator== (const Snapshot& other) const { return values == other.values && eqOpen == other.eqOpen; }
};

inline Snapshot snapshot (BassProcessor& p)
{
    Snapshot s;
    for (auto* param : p.getParameters())
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (param))
            s.values.emplace_back (withId->paramID, getParam (p, withId->paramID));
    s.eqOpen = p.eqDrawerOpen().load();
    return s;
}

// The identifier of the first parameter whose value is not finite or lies outside its range, or
// an empty string when every value is one the parameter could have been set to.
inline juce::String firstIllegalParameter (BassProcessor& p)
{
    for (auto* param : p.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (param);
        const float v = getParam (p, ranged->paramID);
        const auto& range = ranged->getNormalisableRange();
        if (! std::isfinite (v) || v < range.start || v > range.end)
            return ranged->paramID;
    }
    return {};
}

inline bool allValuesLegal (BassProcessor& p) { return firstIllegalParameter (p).isEmpty(); }
} // namespace test
