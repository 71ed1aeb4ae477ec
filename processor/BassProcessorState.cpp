#include "processor/BassProcessor.h"

namespace
{
constexpr const char* eqOpenProperty = "eqOpen";

// The framework's binary wrapping of XML: "VC2!", a little-endian length, the text, a zero byte.
// The stored length is unsigned and limited to the bytes that are actually there.
std::unique_ptr<juce::XmlElement> parseBinaryXml (const void* data, int sizeInBytes)
{
    constexpr juce::uint32 magic = 0x21324356;
    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != magic)
        return {};

    const auto* bytes = static_cast<const char*> (data);
    const auto stored = (size_t) juce::ByteOrder::littleEndianInt (bytes + 4);
    const auto length = std::min (stored, (size_t) sizeInBytes - 8);
    return juce::XmlDocument::parse (juce::String::fromUTF8 (bytes + 8, (int) length));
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

    eqOpen.store (restored.getProperty (eqOpenProperty, true));
    tree.replaceState (restored);
    lastMode = -1;
}
