#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// Saved states come from project files that may be corrupted or written by someone else. The
// framework's XML parser recurses once per nesting level, expands the entities a document type
// declares and never finishes text that follows a processing instruction inside an element, so a
// state's text reaches it only when it is plain XML of the kind states are written in: elements
// with quoted attributes, the predefined and numeric character references, comments, processing
// instructions (inside an element, only where no text follows) and CDATA sections, in valid
// UTF-8, without a document type declaration and nested no deeper than a state can be. Such text
// the parser reads exactly as it is read here.
namespace stateXml
{
// The XML of a binary state block (the framework's "VC2!", a little-endian length, the text), or
// null when the block is not one or its text is refused. The stored length is limited to the bytes
// that are actually there.
std::unique_ptr<juce::XmlElement> fromBinary (const void* data, int sizeInBytes);

// Whether text of this length (up to its first zero byte) may be given to the parser.
bool isSafe (const char* text, size_t length);
} // namespace stateXml
