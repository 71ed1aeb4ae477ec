/*
 * Turns setting texts, preset names and state files into changes on a processor, and throws
 * RenderFailure for input it cannot use. A setting goes from id to parameter and from text to
 * plain value before anything is written. applySettings resolves its whole list that way, then
 * writes it in an order that lets the mode's preset load between the mode and the other values.
 * Loading a state and choosing a preset likewise check their input before they change the
 * processor.
 */
#include "ParameterSettings.h"
#include "AudioFiles.h"
#include "RenderFailure.h"

#include "params/Gesture.h"
#include "processor/BassProcessor.h"
#include "presets/StateXml.h"

namespace
{
std::string quoted (const juce::String& text) { return "'" + text.toStdString() + "'"; }

// Succeeds only when strtod consumes the whole trimmed text, so "12" and " 1e3 " pass while "12dB"
// and an empty text fail. An overflow such as "1e999" becomes infinite and is refused, as is
// "nan". The result may be overwritten even when this returns false.
bool parseNumber (const juce::String& text, double& result)
{
    const auto raw = text.trim().toStdString();
    if (raw.empty())
        return false;
    char* end = nullptr;
    result = std::strtod (raw.c_str(), &end);
    return end == raw.c_str() + raw.size() && std::isfinite (result);
}

float choiceIndexFor (juce::AudioParameterChoice& choice, const juce::String& text)
{
    // Item texts are tried before indices, so with the items "1", "2" and "4" the text "2" picks
    // index 1, not index 2.
    const auto& items = choice.choices;
    for (int i = 0; i < items.size(); ++i)
        if (items[i].equalsIgnoreCase (text.trim()))
            return (float) i;

    // Only whole numbers count as an index: "1.0" gives 1, while "1.5" falls through to the error.
    double index = 0.0;
    if (parseNumber (text, index) && index == std::floor (index) && index >= 0.0 && index < items.size())
        return (float) index;

    throw RenderFailure ("value " + quoted (text) + " for " + choice.paramID.toStdString()
                         + " is not one of " + items.joinIntoString (", ").toStdString()
                         + " (or an index 0.." + std::to_string (items.size() - 1) + ")");
}

float rangedValueFor (juce::RangedAudioParameter& parameter, const juce::String& text)
{
    const auto& range = parameter.getNormalisableRange();
    double value = 0.0;
    if (! parseNumber (text, value))
        throw RenderFailure ("value " + quoted (text) + " for " + parameter.paramID.toStdString() + " is not a number");

    // A value outside the range is refused rather than clamped, so a typing slip cannot turn into
    // a different setting unnoticed.
    if (value < range.start || value > range.end)
        throw RenderFailure ("value " + quoted (text) + " for " + parameter.paramID.toStdString() + " is outside "
                             + juce::String (range.start).toStdString() + " to " + juce::String (range.end).toStdString()
                             + " " + parameter.getLabel().toStdString());
    return (float) value;
}

juce::RangedAudioParameter& parameterFor (BassProcessor& processor, const juce::String& id)
{
    if (auto* parameter = processor.parameters().getParameter (id))
        return *parameter;
    throw RenderFailure ("unknown parameter id " + quoted (id));
}
} // namespace

float plainValueFor (juce::RangedAudioParameter& parameter, const juce::String& text)
{
    // A choice parameter is a ranged parameter too, so it has to be tested for first; otherwise
    // its item texts would be refused as not being numbers.
    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (&parameter))
        return choiceIndexFor (*choice, text);
    return rangedValueFor (parameter, text);
}

void setParameter (juce::RangedAudioParameter& parameter, float plainValue)
{
    qm::writeAsGesture (&parameter, plainValue);
}

void loadState (BassProcessor& processor, const juce::File& file)
{
    juce::MemoryBlock data;
    if (! file.existsAsFile() || ! file.loadFileAsData (data))
        throw RenderFailure ("cannot read state file " + file.getFullPathName().toStdString());

    const auto xml = stateXml::fromBinary (data.getData(), (int) data.getSize());
    // The root tag must match the type of the processor's own state tree, apart from letter case.
    // The check comes before setStateInformation, so a wrong file leaves the processor as it was.
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (processor.parameters().state.getType().toString()))
        throw RenderFailure ("state file " + file.getFullPathName().toStdString() + " holds no Deepline state");

    processor.setStateInformation (data.getData(), (int) data.getSize());
}

void saveState (BassProcessor& processor, const juce::File& file)
{
    juce::MemoryBlock data;
    processor.getStateInformation (data);
    writeFileSafely (file, [&data] (juce::OutputStream& stream) { return stream.write (data.getData(), data.getSize()); });
}

void choosePreset (BassProcessor& processor, const juce::String& name)
{
    juce::StringArray names;
    for (int i = 0; i < processor.getNumPrograms(); ++i)
    {
        if (processor.getProgramName (i).equalsIgnoreCase (name.trim()))
        {
            processor.setCurrentProgram (i);
            return;
        }
        // Collected for the error message: by the time the loop ends without a match, this holds
        // the full list.
        names.add (processor.getProgramName (i));
    }
    throw RenderFailure ("no preset named " + quoted (name) + "; the presets are " + names.joinIntoString (", ").toStdString());
}

void applySettings (BassProcessor& processor,
                    const std::vector<std::pair<juce::String, juce::String>>& settings)
{
    // Every value is checked before any is applied, so a bad one changes nothing.
    std::vector<std::pair<juce::RangedAudioParameter*, float>> resolved;
    for (const auto& [id, text] : settings)
    {
        auto& parameter = parameterFor (processor, id);
        // List order is kept and duplicates are not merged, so when an id appears twice the later
        // value is written last and stays.
        resolved.emplace_back (&parameter, plainValueFor (parameter, text));
    }

    const auto isMode = [] (const auto& entry) { return entry.first->paramID == ids::mode; };

    processor.applyModePreset(); // adopts the current (restored or default) mode without its preset
    // The mode is written ahead of the rest wherever it stands in the list. A threshold given
    // before the mode is still written after the second applyModePreset.
    for (const auto& entry : resolved)
        if (isMode (entry))
            setParameter (*entry.first, entry.second);
    processor.applyModePreset();

    for (const auto& entry : resolved)
        if (! isMode (entry))
            setParameter (*entry.first, entry.second);
}
