/*
 * Keeps a bounded stack of normalised parameter values and writes the latest differing one back.
 * push stores what the tree holds at that moment, so it must come before the edit; undo discards
 * entries equal to the present, so a push without an edit costs no step. Snapshots and the pointer
 * list from tracked match by index.
 */
#include "eqgraph/ParamUndo.h"

#include "params/Gesture.h"

#include <cmath>

namespace qm
{
namespace
{
// Closer than this a parameter is already at its snapshot value and is left untouched.
constexpr float restoreTolerance = 1e-7f;
} // namespace

ParamUndo::ParamUndo (juce::StringArray trackedIds) : ids (std::move (trackedIds))
{
    // One more than depth, because push appends before it drops the oldest.
    stack.reserve (depth + 1);
    found.reserve ((size_t) ids.size());
}

// The tree is recognised by its address alone; a missing parameter keeps a null entry so that the
// indexes still match ids.
const std::vector<juce::RangedAudioParameter*>& ParamUndo::tracked (const juce::AudioProcessorValueTreeState& params) const
{
    if (foundIn != &params)
    {
        found.clear();
        for (const auto& id : ids)
            found.push_back (params.getParameter (id));
        foundIn = &params;
    }
    return found;
}

ParamUndo::Snapshot ParamUndo::now (const juce::AudioProcessorValueTreeState& params) const
{
    Snapshot snapshot;
    snapshot.reserve ((size_t) ids.size());
    for (const auto* p : tracked (params))
        snapshot.push_back (valueOf (p));
    return snapshot;
}

bool ParamUndo::equalsNow (const Snapshot& snapshot, const juce::AudioProcessorValueTreeState& params) const
{
    const auto& parameters = tracked (params);
    if (snapshot.size() != parameters.size())
        return false;
    for (size_t i = 0; i < parameters.size(); ++i)
        if (snapshot[i] != valueOf (parameters[i]))
            return false;
    return true;
}

void ParamUndo::push (const juce::AudioProcessorValueTreeState& params)
{
    if (! stack.empty() && equalsNow (stack.back(), params))
        return;
    stack.push_back (now (params));
    if (stack.size() > depth)
        stack.erase (stack.begin());
}

bool ParamUndo::canUndo (const juce::AudioProcessorValueTreeState& params) const
{
    // With two or more snapshots no comparison is needed: push skips repeats, so neighbours differ
    // and at least one differs from the present.
    return ! stack.empty() && (stack.size() > 1 || ! equalsNow (stack.back(), params));
}

bool ParamUndo::undo (juce::AudioProcessorValueTreeState& params)
{
    while (! stack.empty() && equalsNow (stack.back(), params))
        stack.pop_back();
    if (stack.empty())
        return false;

    const auto snapshot = std::move (stack.back());
    stack.pop_back();
    const auto& parameters = tracked (params);
    for (size_t i = 0; i < parameters.size(); ++i)
    {
        auto* p = parameters[i];
        const float target = snapshot[i];
        if (p != nullptr && std::abs (p->getValue() - target) > restoreTolerance)
            writeNormalisedAsGesture (p, target);
    }
    return true;
}
} // namespace qm
