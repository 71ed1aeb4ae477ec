/*
 * Draws knobs, buttons and combo boxes by hand from palette colours. The constructor fills the
 * look's colour table, and JUCE then calls the draw methods while painting; the button and combo
 * box ones read colours through the component, so a colour set on the component itself, as
 * colourButton does, wins over the look's. Buttons choose their style through component
 * properties: "qmFlat" for the background and "qmPower" for the text, independently of each other.
 * Shapes are layered from back to front, so the drawing order matters.
 */
#include "widgets/Look.h"

#include <algorithm>

namespace qm
{
namespace
{
// For a look's defaults and for one button alike.
template <typename Target>
void setButtonColours (Target& target, juce::uint32 lit, juce::uint8 textAlpha)
{
    target.setColour (juce::TextButton::buttonColourId, colour (kPanel));
    target.setColour (juce::TextButton::buttonOnColourId, colour (lit));
    target.setColour (juce::TextButton::textColourOffId, colour (kCream, textAlpha));
    target.setColour (juce::TextButton::textColourOnId, textOnLit (lit));
}

// Disabled buttons (or buttons inside a disabled parent) fade to half their alpha.
juce::Colour enabledOrFaded (juce::Colour colour, const juce::Component& c)
{
    if (c.isEnabled())
        return colour;
    // The cast picks the withAlpha that takes 0 to 255, not the one that takes a fraction: full
    // alpha 255 becomes 128.
    return colour.withAlpha ((juce::uint8) std::min (255, juce::roundToInt (colour.getAlpha() * 0.5f)));
}

// Angles are in radians, clockwise from twelve o'clock.
void strokeArc (juce::Graphics& g, float cx, float cy, float radius, float from, float to,
                const juce::PathStrokeType& stroke)
{
    juce::Path arc;
    arc.addCentredArc (cx, cy, radius, radius, 0.0f, from, to, true);
    g.strokePath (arc, stroke);
}

void fillCircle (juce::Graphics& g, float cx, float cy, float radius)
{
    g.fillEllipse (cx - radius, cy - radius, 2.0f * radius, 2.0f * radius);
}

void drawFlatBackground (juce::Graphics& g, juce::Button& button, juce::Colour colour, bool highlighted, bool down)
{
    // The inset keeps the outline, which straddles the edge, inside the button's bounds.
    const auto bounds = button.getLocalBounds().toFloat().reduced (0.75f);
    auto base = enabledOrFaded (colour, button);
    if (down)
        base = base.brighter (0.12f);
    else if (highlighted)
        base = base.brighter (0.06f);

    g.setColour (base);
    g.fillRoundedRectangle (bounds, 6.0f);
    // The parameter hides the palette function colour, hence the qm:: in front.
    g.setColour (button.getToggleState() ? qm::colour (kWhite, 0x59) : qm::colour (kCream, 0x52));
    g.drawRoundedRectangle (bounds, 6.0f, 0.7f);
}

// A raised button: a shadow one pixel below, a vertical gradient, a thin highlight along the top
// and, while unlit, the accent outline.
void drawNormalBackground (juce::Graphics& g, juce::Button& button, juce::Colour colour, bool highlighted, bool down)
{
    const bool on = button.getToggleState();
    // At height 30 the body is 28 high, from 0.5 to 28.5, which leaves room for the shadow down to
    // 29.5; pressed, it drops to 1.0 and loses the shadow.
    const float w = (float) std::max (0, button.getWidth() - 1);
    const float h = (float) std::max (0, button.getHeight() - 2);
    const float corner = std::min (6.0f, h / 2.0f);
    const juce::Rectangle<float> rect (0.5f, down ? 1.0f : 0.5f, w, h);

    auto base = enabledOrFaded (colour, button);
    if (highlighted && ! down)
        base = base.brighter (0.08f);

    if (! down)
    {
        g.setColour (qm::colour (kBlack, 0x61));
        g.fillRoundedRectangle (rect.withY (1.5f), corner);
    }

    auto top = base.brighter (on ? 0.14f : 0.13f);
    auto bottom = base.darker (on ? 0.14f : 0.2f);
    if (down)
        std::swap (top, bottom);
    g.setGradientFill (juce::ColourGradient::vertical (top, rect.getY(), bottom, rect.getBottom()));
    g.fillRoundedRectangle (rect, corner);

    if (! down)
    {
        // Clips to the top few pixels so that only the upper edge of the highlight shows. The
        // saved state ends with this block, so the accent outline below is drawn unclipped.
        const juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (rect.withHeight (std::max (corner, 2.0f)).toNearestInt());
        g.setColour (qm::colour (kWhite, on ? 0x38 : 0x12));
        g.drawRoundedRectangle (rect.reduced (0.6f), corner, 1.0f);
    }

    if (! on)
    {
        // Look's constructor sets this to half-transparent cyan, so unlit buttons share the combo
        // boxes' outline.
        g.setColour (button.findColour (juce::ComboBox::outlineColourId));
        g.drawRoundedRectangle (rect, corner, 1.0f);
    }
}
} // namespace

// The LookAndFeel_V4 constructor has already filled in its own scheme; these calls replace entries
// in it, and ids not named here keep the framework's values.
Look::Look()
{
    const auto transparent = juce::Colour (0x00000000u);
    setColour (juce::Slider::textBoxTextColourId, colour (kCream));
    setColour (juce::Slider::textBoxOutlineColourId, transparent);
    setColour (juce::Label::textColourId, colour (kCream));
    setColour (juce::ComboBox::backgroundColourId, colour (kPanel));
    setColour (juce::ComboBox::textColourId, colour (kCream));
    setColour (juce::ComboBox::outlineColourId, colour (kCyan, 0x80));
    setColour (juce::ComboBox::arrowColourId, colour (kCyan));
    setColour (juce::PopupMenu::backgroundColourId, colour (kPanel));
    setColour (juce::PopupMenu::textColourId, colour (kCream));
    setColour (juce::PopupMenu::highlightedBackgroundColourId, colour (kCyan, 0x4c));
    setButtonColours (*this, kCyan, 0xff);
    setColour (juce::ComboBox::buttonColourId, colour (kPanel));
}

void colourButton (juce::Button& button, juce::uint32 lit, juce::uint8 textAlpha)
{
    setButtonColours (button, lit, textAlpha);
}

// position runs from 0 to 1 between the two angles. For an 80 by 80 slider d is 68, so the body
// radius r is 23 and the value arc runs at radius 31, 5 wide, leaving a gap of 5.5 between them.
void Look::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float position,
                             float startAngle, float endAngle, juce::Slider& slider)
{
    const juce::Rectangle<float> area ((float) x + 6.0f, (float) y + 6.0f,
                                       (float) std::max (0, width - 12), (float) std::max (0, height - 12));
    const float d = std::min (area.getWidth(), area.getHeight());
    const float cx = area.getCentreX();
    const float cy = area.getCentreY();
    const float r = (d - 22.0f) / 2.0f;
    const float angle = startAngle + position * (endAngle - startAngle);

    // Drop shadow: dark under the body, fading out just beyond it.
    const float shadowY = cy + 3.5f;
    const float shadowR = r + 8.0f;
    juce::ColourGradient shadow (colour (kBlack, 0x99), cx, shadowY, colour (kBlack, 0x00), cx + shadowR, shadowY, true);
    // With r = 23 the shadow ends at radius 31 and this stop falls at 0.92 * 23 / 31, about 0.68,
    // just short of the body's radius. The limit keeps it in the 0 to 1 range that addColour
    // needs.
    shadow.addColour (juce::jlimit (0.0, 1.0, 0.92 * r / shadowR), colour (kBlack, 0x73));
    g.setGradientFill (shadow);
    fillCircle (g, cx, shadowY, shadowR);

    const juce::PathStrokeType arcStroke (5.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    const float arcRadius = d / 2.0f - 3.0f;
    g.setColour (colour (kPanel).brighter (0.25f));
    strokeArc (g, cx, cy, arcRadius, startAngle, endAngle, arcStroke);
    const auto fillId = juce::Slider::rotarySliderFillColourId;
    // Only a fill colour set on the slider itself counts; findColour alone would fall back to the
    // look's entry and not reach the cyan default.
    g.setColour (slider.isColourSpecified (fillId) ? slider.findColour (fillId) : colour (kCyan));
    strokeArc (g, cx, cy, arcRadius, startAngle, angle, arcStroke);

    g.setGradientFill (juce::ColourGradient::vertical (colour (0xff4a546c), cy - r, colour (0xff07090d), cy + r));
    fillCircle (g, cx, cy, r);

    // The rim is 11% of the radius but at least 2: r = 23 gives 2.53 and a cap radius c of 20.47,
    // r = 10 gives 2 and 8.
    const float rim = std::max (2.0f, 0.11f * r);
    const float c = std::max (0.0f, 2.0f * r - 2.0f * rim) / 2.0f;
    // The gradient starts above and left of the centre, so the cap seems lit from there.
    juce::ColourGradient cap (colour (0xff353d52), cx - 0.4f * c, cy - 0.55f * c,
                              colour (0xff10131c), cx + 0.5f * c, cy + 1.05f * c, true);
    cap.addColour (0.55, colour (0xff1c2130));
    g.setGradientFill (cap);
    fillCircle (g, cx, cy, c);

    const juce::PathStrokeType edgeStroke (1.2f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);
    const auto pi = juce::MathConstants<float>::pi;
    // Light along the top, dark along the bottom, where pi is six o'clock; 0.8 in from the edge
    // keeps the 1.2 wide line within the cap.
    g.setColour (colour (kWhite, 0x29));
    strokeArc (g, cx, cy, c - 0.8f, -1.25f, 1.25f, edgeStroke);
    g.setColour (colour (kBlack, 0x59));
    strokeArc (g, cx, cy, c - 0.8f, pi - 1.1f, pi + 1.1f, edgeStroke);

    // The pointer is built pointing up around the origin, then turned, and only after that moved
    // to the centre; the other order would swing it around the graphics origin. Its shadow sticks
    // out 1 px at each end and 1.1 px at each side.
    const auto rotation = juce::AffineTransform::rotation (angle).translated (cx, cy);
    juce::Path pointerShadow;
    pointerShadow.addRoundedRectangle (-2.6f, 2.0f - c, 5.2f, c / 2.0f + 2.0f, 2.6f);
    g.setColour (colour (kBlack, 0x73));
    g.fillPath (pointerShadow, rotation);
    juce::Path pointer;
    pointer.addRoundedRectangle (-1.5f, 3.0f - c, 3.0f, c / 2.0f, 1.5f);
    g.setColour (colour (kCream));
    g.fillPath (pointer, rotation);
}

void Look::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& colour,
                                 bool highlighted, bool down)
{
    // Only the presence of the property counts, not its value.
    if (button.getProperties().contains ("qmFlat"))
        drawFlatBackground (g, button, colour, highlighted, down);
    else
        drawNormalBackground (g, button, colour, highlighted, down);
}

// The power switch: an open ring with a bar through its gap, then the text beside it.
void Look::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool highlighted, bool down)
{
    if (! button.getProperties().contains ("qmPower"))
    {
        LookAndFeel_V4::drawButtonText (g, button, highlighted, down);
        return;
    }

    const bool on = button.getToggleState();
    const float width = (float) button.getWidth();
    const float height = (float) button.getHeight();
    // At height 30 and width 100 the ring is 13 across, from x = 9 to 22, and the text gets x = 25
    // to 95.
    const float s = std::min (height - 10.0f, 13.0f);
    const float cx = 9.0f + s / 2.0f;
    const float cy = height / 2.0f + 0.5f;
    const juce::PathStrokeType stroke (1.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

    g.setColour (on ? colour (kWhite) : colour (kCyan));
    // Runs from 0.62 to 2 pi - 0.62, leaving a gap of about 71 degrees at the top for the bar.
    strokeArc (g, cx, cy, s / 2.0f, 0.62f, 5.6631856f, stroke);
    juce::Path bar;
    bar.startNewSubPath (cx, cy - s / 2.0f - 1.5f);
    bar.lineTo (cx, cy - 0.5f);
    g.strokePath (bar, stroke);

    g.setColour (button.findColour (on ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId));
    g.setFont (getTextButtonFont (button, button.getHeight()));
    const float textWidth = std::max (0.0f, std::max (0.0f, width - s - 12.0f) - 5.0f);
    g.drawText (button.getButtonText(), juce::Rectangle<float> (s + 12.0f, 0.0f, textWidth, height),
                juce::Justification::centred, true);
}

// The arrow box passed in is ignored: the arrow sits 11 to 19 px from the right edge.
void Look::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int, juce::ComboBox& box)
{
    const juce::Rectangle<float> rect (0.75f, 0.75f, std::max (0.0f, (float) width - 1.5f),
                                       std::max (0.0f, (float) height - 1.5f));
    g.setColour (box.findColour (juce::ComboBox::backgroundColourId));
    g.fillRoundedRectangle (rect, 5.0f);
    g.setColour (box.findColour (juce::ComboBox::outlineColourId));
    g.drawRoundedRectangle (rect, 5.0f, 0.7f);

    const float w = (float) width;
    const float midY = (float) height / 2.0f;
    juce::Path arrow;
    arrow.startNewSubPath (w - 19.0f, midY - 2.0f);
    arrow.lineTo (w - 15.0f, midY + 2.0f);
    arrow.lineTo (w - 11.0f, midY - 2.0f);
    // Being disabled dims only the arrow, not the face or the outline.
    g.setColour (box.findColour (juce::ComboBox::arrowColourId).withAlpha ((juce::uint8) (box.isEnabled() ? 0xe6 : 0x33)));
    g.strokePath (arrow, juce::PathStrokeType (1.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}
} // namespace qm
