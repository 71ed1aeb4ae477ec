/*
 * Looks parameters up by identifier for reading, and resets them through the shared gesture
 * helper.
 */
#include "eqgraph/ParamAccess.h"

namespace qm
{
float ParamAccess::value (juce::StringRef id) const noexcept
{
    const auto* raw = tree.getRawParameterValue (id);
    return raw != nullptr ? raw->load() : 0.0f;
}

juce::Range<float> ParamAccess::range (juce::StringRef id) const noexcept
{
    if (const auto* p = find (id))
        return { p->getNormalisableRange().start, p->getNormalisableRange().end };
    return {};
}

void ParamAccess::reset (juce::StringRef id) const
{
    // The default is already normalised, so it takes the normalised writer, unlike write(), which
    // passes the parameter's own units.
    if (auto* p = find (id))
        writeNormalisedAsGesture (p, p->getDefaultValue());
}
} // namespace qm
