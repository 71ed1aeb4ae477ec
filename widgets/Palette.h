#pragma once

#include <juce_graphics/juce_graphics.h>

// The editor's colours, as ARGB. Everything is drawn on a dark blue-black ground with one cyan
// accent, cream text and a few signal colours.
namespace qm
{
inline constexpr juce::uint32 kBg = 0xff10131c;        // window ground, text on lit buttons
inline constexpr juce::uint32 kPanel = 0xff181d2a;     // panels, unlit buttons, combo boxes, menus
inline constexpr juce::uint32 kCyan = 0xff19f0d8;      // accent: value arcs, titles, lit buttons, outlines
inline constexpr juce::uint32 kCream = 0xfff7ecd2;     // text and pointers
inline constexpr juce::uint32 kBlue = 0xff3d8bff;      // lit bypass buttons
inline constexpr juce::uint32 kDynOrange = 0xffff9f43; // dynamic and harmonic accents
inline constexpr juce::uint32 kPurple = 0xffc77dff;    // drive accents
inline constexpr juce::uint32 kWhite = 0xffffffff;     // highlights, text on blue
inline constexpr juce::uint32 kBlack = 0xff000000;     // shadows
inline constexpr juce::uint32 kOffGrey = 0xff3a4050;   // lit link toggle that reads "OFF"

inline juce::Colour colour (juce::uint32 argb) noexcept { return juce::Colour (argb); }

// A palette colour with its alpha byte replaced.
inline juce::Colour colour (juce::uint32 argb, juce::uint8 alpha) noexcept
{
    return juce::Colour ((argb & 0x00ffffffu) | ((juce::uint32) alpha << 24));
}

// The text that reads on a button lit in a palette colour: white on blue, soft cream on the OFF
// grey, the ground on the bright accents.
inline juce::Colour textOnLit (juce::uint32 lit) noexcept
{
    if (lit == kBlue)
        return colour (kWhite);
    if (lit == kOffGrey)
        return colour (kCream, 0xcc);
    return colour (kBg);
}
} // namespace qm
