#include "processor/BassProcessor.h"

#include <cmath>

namespace
{
constexpr const char* eqOpenProperty = "eqOpen";

// A saved state is two elements deep. The framework's XML parser recurses once per level, so a
// block nested many thousands deep would exhaust the host's stack; such text is refused unread.
bool nestsTooDeep (const char* text, size_t length)
{
    constexpr int maxDepth = 64;
    int depth = 0;
    for (size_t i = 0; i + 1 < length; ++i)
    {
        if (text[i] == '<' && text[i + 1] != '/' && text[i + 1] != '?' && text[i + 1] != '!')
        {
            if (++depth > maxDepth)
                return true;
        }
        else if ((text[i] == '<' && text[i + 1] == '/') || (text[i] == '/' && text[i + 1] == '>'))
        {
            --depth;
        }
    }
    return false;
}

// The framework's binary wrapping of XML: "VC2!", a little-endian length, the text, a zero byte.
// The stored length is unsigned and limited to the bytes that are actually there.
std::unique_ptr<juce::XmlElement> parseBinaryXml (const void* data, int sizeInBytes)
{
    constexpr juce::uint32 magic = 0x21324356;
    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != magic)
        return {};

    const auto* text = static_cast<const char*> (data) + 8;
    const auto stored = (size_t) juce::ByteOrder::littleEndianInt (text - 4);
    const auto length = std::min (stored, (size_t) sizeInBytes - 8);
    if (nestsTooDeep (text, length))
        return {};
    return juce::XmlDocument::parse (juce::String::fromUTF8 (text, (int) length));
}

// Left alone, the framework resets a parameter that the block does not mention to its default, and
// hands a "value" of "nan" straight to the parameter and on to the audio thread. Entries without a
// numeric value are dropped, and every parameter that then has no entry keeps its current value.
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
                state.appendChild (juce::ValueTree (paramType, { { idProperty, ranged->paramID },
                                                                 { valueProperty, tree.getRawParameterValue (ranged->paramID)->load() } }),
                                   nullptr);
}
} // namespace

void BassProcessor::getStateInformation (juce::MemoryBlock& destination)
{
    auto state = tree.copyState();
    state.setProperty (eqOpenProperty, eqOpen.load(), nullptr);
    if (const auto xml = state.createXml())
        copyXmlToBinary (*xml, destination);
}

void BassProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto xml = parseBinaryXml (data, sizeInBytes);
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (tree.state.getType().toString()))
        return;

    // Rebuilt under the tree's own type, so a tag that differs only in case is not carried over.
    juce::ValueTree restored (tree.state.getType());
    restored.copyPropertiesAndChildrenFrom (juce::ValueTree::fromXml (*xml), nullptr);

    keepUnmentionedParameters (restored, tree);

    eqOpen.store (restored.getProperty (eqOpenProperty, true));
    tree.replaceState (restored);
    lastMode = -1;
}
