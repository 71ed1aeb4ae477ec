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
    stack.reserve (depth + 1);
}

ParamUndo::Snapshot ParamUndo::now (const juce::AudioProcessorValueTreeState& params) const
{
    Snapshot snapshot;
    snapshot.reserve ((size_t) ids.size());
    for (const auto& id : ids)
        snapshot.push_back (valueOf (params.getParameter (id)));
    return snapshot;
}

bool ParamUndo::equalsNow (const Snapshot& snapshot, const juce::AudioProcessorValueTreeState& params) const noexcept
{
    if (snapshot.size() != (size_t) ids.size())
        return false;
    for (int i = 0; i < ids.size(); ++i)
        if (snapshot[(size_t) i] != valueOf (params.getParameter (ids[i])))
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
    for (int i = 0; i < ids.size(); ++i)
    {
        auto* p = params.getParameter (ids[i]);
        const float target = snapshot[(size_t) i];
        if (p != nullptr && std::abs (p->getValue() - target) > restoreTolerance)
            writeNormalisedAsGesture (p, target);
    }
    return true;
}
} // namespace qm
