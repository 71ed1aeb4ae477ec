#include "processor/BassProcessor.h"
#include "presets/StateXml.h"

#include <cmath>

namespace
{
constexpr const char* eqOpenProperty = "eqOpen";

// A key from another track belongs to the session at hand: a state that does not choose it (one
// saved before there was a key) listens to the bass itself, as it did when it was saved. A state
// saved before Level Match sounds as it did then, unmatched.
bool defaultsWhenUnmentioned (const juce::String& id)
{
    return id == ids::sideChainKey || id == ids::levelMatch;
}

// Left alone, the framework resets a parameter that the block does not mention to its default, and
// hands a "value" of "nan" straight to the parameter and on to the audio thread. Entries without a
// numeric value are dropped, and every parameter that then has no entry keeps its current value,
// but for those that go to their default.
void keepUnmentionedParameters (juce::ValueTree& state, juce::AudioProcessorValueTreeState& tree)
{
    static const juce::Identifier idProperty ("id"), valueProperty ("value"), paramType ("PARAM");

    for (int i = state.getNumChildren(); --i >= 0;)
    {
        const auto value = state.getChild (i).getProperty (valueProperty);
        if (value.isVoid() || std::isnan ((double) value))
            state.removeChild (i, nullptr);
    }

    for (auto* parameter : tree.processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            if (! state.getChildWithProperty (idProperty, ranged->paramID).isValid())
            {
                const float value = defaultsWhenUnmentioned (ranged->paramID) ? ranged->convertFrom0to1 (ranged->getDefaultValue())
                                                                              : tree.getRawParameterValue (ranged->paramID)->load();
                state.appendChild (juce::ValueTree (paramType, { { idProperty, ranged->paramID }, { valueProperty, value } }), nullptr);
            }
}
} // namespace

void BassProcessor::getStateInformation (juce::MemoryBlock& destination)
{
    auto state = tree.copyState();
    state.setProperty (eqOpenProperty, eqOpen.load(), nullptr);
    presetList.saveTo (state);
    slots.saveTo (state);
    if (const auto xml = state.createXml())
        copyXmlToBinary (*xml, destination);
}

void BassProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto xml = stateXml::fromBinary (data, sizeInBytes);
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (tree.state.getType().toString()))
        return;

    // Rebuilt under the tree's own type, so a tag that differs only in case is not carried over.
    juce::ValueTree restored (tree.state.getType());
    restored.copyPropertiesAndChildrenFrom (juce::ValueTree::fromXml (*xml), nullptr);

    presetList.takeFrom (restored);
    slots.takeFrom (restored);
    keepUnmentionedParameters (restored, tree);

    eqOpen.store (restored.getProperty (eqOpenProperty, true));
    tree.replaceState (restored);
    lastMode = -1;
    announceValuesToLv2Host();
}

// The framework's LV2 wrapper tells the host a parameter's value only when it changes, so a host
// would show, automate and store every parameter as zero until it sets one itself. Once the wrapper
// listens (the timer's first tick) and after every restore, every value is sent. Other formats ask
// the processor for values and see no edit from this.
void BassProcessor::announceValuesToLv2Host()
{
    if (wrapperType != wrapperType_LV2)
        return;
    for (auto* parameter : getParameters())
        parameter->sendValueChangedMessageToListeners (parameter->getValue());
}
