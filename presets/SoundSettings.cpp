/*
 * Moves sets of sound parameter values between the parameter tree, saved state and presets. A
 * fixed list of identifiers decides what is captured, completed or read, and its order is the
 * order of the resulting settings. Comparing and writing share one test, holds(), so a set just
 * recalled counts as matching and recalling it again writes nothing.
 */
#include "presets/SoundSettings.h"

#include "dsp/FreeEq.h"
#include "params/Gesture.h"
#include "params/ParamIds.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace sound
{
namespace
{
juce::StringArray listIds()
{
    juce::StringArray list {
        ids::subFilter,      ids::lowLock,        ids::lowGain,        ids::lowAutoGain,    ids::compressor,
        ids::mode,           ids::style,          ids::threshold,      ids::ratio,          ids::attack,
        ids::release,        ids::mix,            ids::sideChainHpf,   ids::harmonicsMix,   ids::drive,
        ids::harmonicSplit1, ids::harmonicSplit2, ids::harmonicSplit3, ids::harmonicZone1,  ids::harmonicZone2,
        ids::harmonicZone3,  ids::harmonicZone4,  ids::driveLowLimit,  ids::driveHighLimit, ids::limiter,
        ids::ceiling,        ids::output,         ids::lowLockBypass,  ids::harmonicsBypass, ids::driveBypass,
    };
    list.add (juce::String (ids::eqPrefix) + ids::eqBypassSuffix);
    for (const auto* field : ids::band::fields)
        for (int band = 0; band < ids::numBands; ++band)
            list.add (qm::FreeEq::pid (band, field, ids::eqPrefix));
    return list;
}

// The parameter's value in its own units, as it would hold it once set to `value`.
float onGrid (const juce::RangedAudioParameter& parameter, float value)
{
    // The trip through 0 to 1 snaps to a legal value: with a step of 0.1, 2.53 comes back as about
    // 2.5.
    return parameter.convertFrom0to1 (parameter.convertTo0to1 (value));
}

// Both values lie on the parameter's grid, so they are one value or a step apart; a
// hundred-thousandth of the value (or of 1, near 0) is far below any step and far above the
// rounding of a conversion.
bool holds (const juce::RangedAudioParameter& parameter, float value)
{
    const float target = onGrid (parameter, value);
    const float present = parameter.convertFrom0to1 (parameter.getValue());
    // For a target of 3500 the tolerance is 0.035; for 0.2 it is 0.00001.
    return std::abs (present - target) <= 1.0e-5f * std::max (1.0f, std::abs (target));
}
const juce::Identifier paramType ("PARAM"), idProperty ("id"), valueProperty ("value");

// A value as the state writes it: a number and nothing else, finite.
std::optional<float> numberIn (const juce::var& value)
{
    const auto text = value.toString().trim();
    const auto* start = text.toRawUTF8();
    char* end = nullptr;
    const double number = std::strtod (start, &end);
    // The end pointer must reach the end of the text, so "12 dB" is refused; "nan" and "inf" parse
    // but are not finite.
    if (text.isEmpty() || end != start + std::strlen (start) || ! std::isfinite ((float) number))
        return std::nullopt;
    return (float) number;
}
} // namespace

const juce::StringArray& ids()
{
    static const juce::StringArray list = listIds();
    return list;
}

Settings current (const juce::AudioProcessorValueTreeState& tree)
{
    Settings settings;
    for (const auto& id : ids())
        if (const auto* parameter = tree.getParameter (id))
            settings.push_back ({ id, parameter->convertFrom0to1 (parameter->getValue()) });
    return settings;
}

Settings completed (const juce::AudioProcessorValueTreeState& tree, const Settings& named)
{
    Settings settings;
    for (const auto& id : ids())
    {
        const auto* parameter = tree.getParameter (id);
        if (parameter == nullptr)
            continue;
        const auto given = std::find_if (named.begin(), named.end(), [&id] (const Setting& s) { return s.id == id; });
        settings.push_back ({ id, given != named.end() ? given->value : parameter->convertFrom0to1 (parameter->getDefaultValue()) });
    }
    return settings;
}

bool matches (const juce::AudioProcessorValueTreeState& tree, const Settings& settings)
{
    return ! settings.empty() && std::all_of (settings.begin(), settings.end(), [&tree] (const Setting& s)
    {
        const auto* parameter = tree.getParameter (s.id);
        // A parameter the tree lacks counts as matching, because write() could not set it either.
        return parameter == nullptr || holds (*parameter, s.value);
    });
}
void append (juce::ValueTree& parent, const Settings& settings)
{
    for (const auto& s : settings)
        parent.appendChild (juce::ValueTree (paramType, { { idProperty, s.id }, { valueProperty, s.value } }), nullptr);
}

std::optional<Settings> read (const juce::ValueTree& parent)
{
    Settings settings;
    for (const auto& child : parent)
    {
        const auto id = child.getProperty (idProperty).toString();
        // Skipped before its value is looked at, so a bad value on an unlisted parameter does not
        // refuse the set.
        if (! child.hasType (paramType) || ! ids().contains (id))
            continue;
        const auto value = numberIn (child.getProperty (valueProperty));
        if (! value)
            return std::nullopt;
        // Sound parameters without a child are simply absent from the result, and recalling it
        // leaves them alone. A repeated identifier is kept twice, and write() then ends on the
        // last.
        settings.push_back ({ id, *value });
    }
    return settings;
}
} // namespace sound

void Recall::write (const Settings& settings)
{
    for (const auto& setting : settings)
        if (auto* parameter = tree.getParameter (setting.id); parameter != nullptr && ! sound::holds (*parameter, setting.value))
            qm::writeAsGesture (parameter, setting.value);
    // Listeners hear of it after the last write, so they see the whole set in place, and even when
    // no parameter changed. The loop runs over the list itself, so adding or removing a listener
    // from the callback would invalidate it.
    for (auto* listener : listeners)
        listener->settingsRecalled();
}
