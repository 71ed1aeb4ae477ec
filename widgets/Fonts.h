#pragma once

#include <juce_graphics/juce_graphics.h>

// The framework's default typeface at a size, plain or bold, and text widths in it: the one place
// that knows how the framework spells them.
namespace qm
{
inline juce::Font font (float height, bool bold = false)
{
#if JUCE_MAJOR_VERSION >= 8
    return juce::Font (juce::FontOptions (height, bold ? juce::Font::bold : juce::Font::plain));
#else
    return juce::Font (height, bold ? juce::Font::bold : juce::Font::plain);
#endif
}

inline float textWidth (const juce::Font& f, const juce::String& text)
{
#if JUCE_MAJOR_VERSION >= 8
    return juce::GlyphArrangement::getStringWidth (f, text);
#else
    return f.getStringWidthFloat (text);
#endif
}
} // namespace qm
