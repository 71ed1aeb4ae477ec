/*
 * Draws the bar's three kinds of button, each as the framework's button background with its own
 * content over it. The name and A/B buttons keep a copy of what they last showed: the bar passes
 * the present state to show() on its ticks, and paintButton() draws from that copy alone. The step
 * buttons have a fixed direction and no such state.
 */
#include "window/PresetBarButtons.h"

#include "widgets/Fonts.h"
#include "widgets/Look.h"
#include "widgets/Palette.h"

namespace
{
constexpr juce::uint8 quietText = 0xb2; // the size button's text

void paintBackground (juce::Button& button, juce::Graphics& g, bool highlighted, bool down)
{
    button.getLookAndFeel().drawButtonBackground (g, button, button.findColour (juce::TextButton::buttonColourId), highlighted, down);
}

} // namespace

StepButton::StepButton (bool toNext) : juce::Button (toNext ? "Next preset" : "Previous preset"), forward (toNext)
{
    qm::colourButton (*this);
    setTooltip (getName());
}

void StepButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    paintBackground (*this, g, highlighted, down);
    const auto centre = getLocalBounds().toFloat().getCentre();
    const float side = forward ? 1.0f : -1.0f;
    juce::Path arrow;
    // `side` mirrors the triangle about the centre: forwards its base is 2.5 pixels left and its
    // tip 3 right, backwards the base is 2.5 right and the tip 3 left.
    arrow.addTriangle (centre.x - 2.5f * side, centre.y - 4.0f, centre.x - 2.5f * side, centre.y + 4.0f, centre.x + 3.0f * side, centre.y);
    g.setColour (qm::colour (qm::kCream, quietText));
    g.fillPath (arrow);
}

PresetNameButton::PresetNameButton() : juce::Button ("Presets")
{
    qm::colourButton (*this);
    setTooltip ("Choose a preset, or save or delete your own");
}

void PresetNameButton::show (const juce::String& name, bool modified)
{
    // Called on every tick, mostly with nothing new, so equal values must return before the
    // repaint.
    if (name == shown && modified == modifiedMark)
        return;
    shown = name;
    modifiedMark = modified;
    repaint();
}

void PresetNameButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    paintBackground (*this, g, highlighted, down);

    const float h = (float) getHeight();
    const float arrowX = (float) getWidth() - 15.0f;
    juce::Path arrow;
    arrow.startNewSubPath (arrowX, h / 2.0f - 2.0f);
    arrow.lineTo (arrowX + 4.0f, h / 2.0f + 2.0f);
    arrow.lineTo (arrowX + 8.0f, h / 2.0f - 2.0f);
    g.setColour (qm::colour (qm::kCyan, 0xe6));
    g.strokePath (arrow, juce::PathStrokeType (1.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    // The dot keeps its place beside the name, or at the end of the room when the name is cut short.
    const auto textFont = qm::font (12.0f);
    // The 20 pixels hold the left margin of 8 and the dot with its gaps. In a button 220 wide the
    // arrow starts at 205 and the room is 185, so even a cut name ends by 193 and its dot spans
    // 197 to 202, clear of the arrow.
    const float room = arrowX - 20.0f;
    const float textWidth = std::min (room, qm::textWidth (textFont, shown));
    g.setFont (textFont);
    g.setColour (qm::colour (qm::kCream));
    g.drawText (shown, juce::Rectangle<float> (8.0f, 0.0f, room, h), juce::Justification::centredLeft, true);
    if (modifiedMark)
    {
        g.setColour (qm::colour (qm::kCyan));
        g.fillEllipse (8.0f + textWidth + 4.0f, h / 2.0f - 2.5f, 5.0f, 5.0f);
    }
}

AbButton::AbButton() : juce::Button ("A/B")
{
    qm::colourButton (*this);
    setTooltip ("Two settings to compare: click to switch between A and B");
}

void AbButton::show (bool slotB)
{
    if (slotB == onB)
        return;
    onB = slotB;
    repaint();
}

void AbButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    paintBackground (*this, g, highlighted, down);

    auto area = getLocalBounds().toFloat().reduced (2.0f);
    // removeFromLeft() also shrinks `area`, so from here on `area` is the right half, B's. A
    // button of 44 by 18 leaves 40 by 14 after the margin, 20 for each letter.
    const auto a = area.removeFromLeft (area.getWidth() / 2.0f);
    const auto& lit = onB ? area : a;
    g.setColour (qm::colour (qm::kCyan));
    g.fillRoundedRectangle (lit, 4.0f);

    g.setFont (qm::font (11.0f, true));
    const auto letter = [&g] (juce::Rectangle<float> half, const char* letterText, bool isLit)
    {
        // The lit letter takes the ground colour to stand out from the cyan beneath it.
        g.setColour (isLit ? qm::colour (qm::kBg) : qm::colour (qm::kCream, 0x80));
        g.drawText (letterText, half, juce::Justification::centred, false);
    };
    letter (a, "A", ! onB);
    letter (area, "B", onB);
}
