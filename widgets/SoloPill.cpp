/*
 * Draws one pill in layers, ground, outline, then centred text, each coloured by whether it is
 * lit.
 */
#include "widgets/SoloPill.h"

#include "widgets/Fonts.h"
#include "widgets/Palette.h"

namespace qm
{
void SoloPill::paint (juce::Graphics& g, juce::Rectangle<float> area, bool lit, juce::uint32 colour, const char* text)
{
    constexpr float corner = 4.0f;

    // The parameter hides the palette's function of the same name, hence the qm:: prefix.
    g.setColour (qm::colour (lit ? colour : kBg));
    g.fillRoundedRectangle (area, corner);

    g.setColour (lit ? qm::colour (colour) : qm::colour (kCream, 0xcc));
    g.drawRoundedRectangle (area, corner, 1.2f);

    g.setColour (qm::colour (lit ? kBg : kCream));
    g.setFont (qm::font (9.5f, true));
    g.drawText (text, area, juce::Justification::centred, true);
}
} // namespace qm
