/*
 * Draws the panel in two layers: a ground with the title, section titles and group frames, and
 * over it the logo, latency, meter and read-outs. The upper layer shows state that timerCallback
 * keeps up to date, such as meterShown, and paintLatency in turn records the latency it drew for
 * timerCallback to compare. Group frames are computed from the cells in controls with measures
 * that match those in layoutControl, so the two have to change together.
 */
#include "widgets/Editor.h"

#include "widgets/Fonts.h"
#include "widgets/Palette.h"

#include <algorithm>

namespace qm
{
namespace
{
constexpr int logoMargin = 12;
constexpr int sectionLeft = 196;
constexpr float meterCorner = 4.0f;

// Scaled to fit the box, keeping its proportions, centred, opaque.
void drawLogo (juce::Graphics& g, const juce::Image& logo, juce::Rectangle<int> box)
{
    if (logo.getWidth() <= 0 || logo.getHeight() <= 0)
        return;
    // Images are drawn with the opacity of the current colour, so a translucent one left by
    // earlier drawing would fade the logo.
    g.setOpacity (1.0f);
    // The smaller ratio fits both ways: a 200 by 100 logo in a 100 by 200 box gets 0.5 and is
    // drawn 100 by 50, starting 75 down.
    const float s = std::min ((float) box.getWidth() / (float) logo.getWidth(),
                              (float) box.getHeight() / (float) logo.getHeight());
    const float x = (float) box.getX() + ((float) box.getWidth() - (float) logo.getWidth() * s) / 2.0f;
    const float y = (float) box.getY() + ((float) box.getHeight() - (float) logo.getHeight() * s) / 2.0f;
    g.drawImageTransformed (logo, juce::AffineTransform::scale (s).translated (x, y));
}

// A frame round a knob followed by buttons: tall round the knob, narrowing to the buttons' band.
juce::Path steppedFrame (juce::Rectangle<float> f, float k, float bt, float bb)
{
    // Runs clockwise from the top left. The frame keeps its full height up to k; over the next 40
    // pixels its edges curve in to the band between bt and bb. The corners are rounded by 8.
    juce::Path p;
    p.startNewSubPath (f.getX() + 8.0f, f.getY());
    p.lineTo (k, f.getY());
    p.cubicTo (k + 20.0f, f.getY(), k + 20.0f, bt, k + 40.0f, bt);
    p.lineTo (f.getRight() - 8.0f, bt);
    p.quadraticTo (f.getRight(), bt, f.getRight(), bt + 8.0f);
    p.lineTo (f.getRight(), bb - 8.0f);
    p.quadraticTo (f.getRight(), bb, f.getRight() - 8.0f, bb);
    p.lineTo (k + 40.0f, bb);
    p.cubicTo (k + 20.0f, bb, k + 20.0f, f.getBottom(), k, f.getBottom());
    p.lineTo (f.getX() + 8.0f, f.getBottom());
    p.quadraticTo (f.getX(), f.getBottom(), f.getX(), f.getBottom() - 8.0f);
    p.lineTo (f.getX(), f.getY() + 8.0f);
    p.quadraticTo (f.getX(), f.getY(), f.getX() + 8.0f, f.getY());
    p.closeSubPath();
    return p;
}
} // namespace

juce::String Editor::latencyText (int samples, double sampleRate)
{
    if (samples < 1)
        return "ZERO LATENCY";
    // 64 samples at 48000 Hz give 1.33, read as "1.3 ms"; 960 give 20, read as "20 ms". A rate of
    // zero gives 0.0 instead of a division by zero.
    const double ms = sampleRate > 0.0 ? samples * 1000.0 / sampleRate : 0.0;
    return "LATENCY " + (ms < 10.0 ? juce::String (ms, 1) : juce::String (juce::roundToInt (ms))) + " ms";
}

// What never moves comes from the ground's image, and the logo, the latency and the meter are drawn
// over it; none of them overlaps the title, a section or a group. A scaled image comes out a little
// differently at another offset in the window, so the logo and a backdrop are never copied from
// an image drawn elsewhere: with a backdrop the ground is drawn every time.
void Editor::paint (juce::Graphics& g)
{
    if (backdrop == nullptr)
        ground.draw (g, getLocalBounds(), [this] (juce::Graphics& inGround) { paintGround (inGround); });
    else
        paintGround (g);

    const int w = getWidth();
    const int h = getHeight();
    const int l = std::min (w, Layout::logoWidth);
    drawLogo (g, logo, { logoMargin, logoMargin, std::max (0, l - 2 * logoMargin), std::max (0, h - 2 * logoMargin) });
    paintLatency (g);
    paintMeter (g);
    paintReadouts (g);
}

void Editor::paintReadouts (juce::Graphics& g)
{
    g.setFont (qm::font (11.5f, true));
    g.setColour (colour (kDynOrange));
    // The text comes from shownDb, not from a fresh call of decibels, so the screen matches what
    // updateReadouts compares against.
    for (const auto& readout : miniReadouts)
        if (readout.lit)
            g.drawText (readoutText (readout.shownDb), readout.bounds, juce::Justification::centredLeft, false);
}

void Editor::paintGround (juce::Graphics& g)
{
    g.fillAll (colour (kBg));
    if (backdrop != nullptr)
        backdrop (g, getLocalBounds());
    paintTitle (g);
    paintSections (g);
    paintGroups (g);
}

void Editor::paintTitle (juce::Graphics& g)
{
    const int w = getWidth();
    const int l = std::min (w, Layout::logoWidth);
    g.setColour (colour (kCyan));
    g.setFont (titleFont());
    g.drawText (title, l + 8, 0, std::max (0, w - l - 8), std::min (getHeight(), 44), juce::Justification::centredLeft, true);
}

// Right of the title.
void Editor::paintLatency (juce::Graphics& g)
{
    const int l = std::min (getWidth(), Layout::logoWidth);
    // Measured in the font paintTitle uses. The title starts at l + 8, so the latency follows 14
    // pixels after its end.
    const int t = juce::roundToInt (textWidth (titleFont(), title));
    lastLatency = processor.getLatencySamples();
    g.setColour (colour (kCream, 0x73));
    g.setFont (qm::font (10.5f, true));
    g.drawText (latencyText (lastLatency, processor.getSampleRate()), l + t + 22, 15, 150, 14,
                juce::Justification::centredLeft, false);
}

juce::Font Editor::titleFont() { return qm::font (22.0f, true); }

void Editor::paintSections (juce::Graphics& g)
{
    const int width = columns * Layout::cellWidth - 12;
    g.setFont (qm::font (15.0f, true));
    for (const auto& section : sections)
    {
        const int y = Layout::headerHeight + section.y;
        g.setColour (colour (kCyan));
        g.drawText (section.title.toUpperCase(), sectionLeft, y, width, 24, juce::Justification::centredLeft, false);
        g.setColour (colour (kCyan, 0x59));
        g.fillRect (sectionLeft, y + 23, width, 1);
    }
}

void Editor::paintGroups (juce::Graphics& g)
{
    // Both indices are inclusive positions in controls. The frame's top and height come from the
    // first control alone, so a group is taken to be one row.
    for (const auto& [firstIndex, lastIndex] : groups)
    {
        const auto& first = *controls[(size_t) firstIndex];
        const auto& last = *controls[(size_t) lastIndex];
        const juce::Rectangle<float> f ((float) (193 + first.cellX), (float) (47 + first.cellY),
                                        (float) (last.cellX - first.cellX + 98), (float) (first.cellHeight + 10));

        // all_of is true for an empty range, so a group of a single knob passes here; the test of
        // lastIndex below gives it the plain frame.
        const bool knobThenButtons = first.slider != nullptr
            && std::all_of (controls.begin() + firstIndex + 1, controls.begin() + lastIndex + 1,
                            [] (const auto& c) { return c->button != nullptr && c->slider == nullptr; });
        juce::Path frame;
        if (knobThenButtons && lastIndex > firstIndex)
        {
            const float k = (float) (Layout::logoWidth + first.cellX + 96);
            // The vertical centre of a button as layoutControl places it. The band reaches from 10
            // above the caption, which starts at c - 36, to 12 below the button, which ends at c +
            // 14.
            const float c = (float) (Layout::headerHeight + first.cellY + 18 + (first.cellHeight - 18) / 2);
            frame = steppedFrame (f, k, c - 46.0f, c + 26.0f);
        }
        else
        {
            frame.addRoundedRectangle (f, 8.0f);
        }
        g.setColour (colour (kCyan, 0x08));
        g.fillPath (frame);
        g.setColour (colour (kCyan, 0x2e));
        g.strokePath (frame, juce::PathStrokeType (1.0f));
    }
}

// A bar growing down from the top as the reduction deepens, with ticks, the value above and the
// caption below.
void Editor::paintMeter (juce::Graphics& g)
{
    const auto r = meterRect.toFloat();
    g.setColour (colour (kPanel));
    g.fillRoundedRectangle (r, meterCorner);
    const float f = juce::jlimit (0.0f, 1.0f, meterShown / meterMax);
    g.setColour (colour (kCyan));
    g.fillRoundedRectangle (r.withHeight (f * r.getHeight()), meterCorner);

    // A step of zero means no ticks; the loop below would never end with it.
    if (meterStep > 0.0f)
    {
        g.setFont (qm::font (9.5f));
        // A step of 6 on a scale of 24 gives ticks at 6, 12 and 18. The 0.01 keeps rounding in the
        // sum from adding one at the very bottom.
        for (float v = meterStep; v < meterMax - 0.01f; v += meterStep)
        {
            const float ty = r.getY() + juce::jlimit (0.0f, 1.0f, v / meterMax) * r.getHeight();
            g.setColour (colour (kBlack, 0x73));
            g.fillRect (r.getX(), ty - 0.5f, r.getWidth(), 1.0f);
            g.setColour (colour (kCream, 0x8c));
            g.fillRect (r.getX() - 4.0f, ty - 0.5f, 3.0f, 1.0f);
            g.drawText (juce::String ((int) v), juce::Rectangle<float> (r.getX() - 25.0f, ty - 6.0f, 19.0f, 12.0f),
                        juce::Justification::centredRight, false);
        }
    }

    // 0 − shown rather than −shown, so that an idle meter reads "0.0 dB", not "-0.0 dB".
    auto valueText = juce::String (0.0f - meterShown, 1) + " dB";
    auto caption = meterLabel;
    if (meterText != nullptr)
    {
        // The first line replaces the value, and the text after the line break replaces the
        // caption; without a break meterLabel stays.
        const auto t = meterText();
        valueText = t.upToFirstOccurrenceOf ("\n", false, false);
        if (t.containsChar ('\n'))
            caption = t.fromFirstOccurrenceOf ("\n", false, false);
    }
    g.setColour (colour (kCream));
    g.setFont (qm::font (12.0f));
    // The two texts reach 24 beyond the bar at the sides and 18 above and below. timerCallback
    // repaints a margin of 30 and 22, which has to grow with them.
    g.drawText (caption, juce::Rectangle<float> (r.getX() - 24.0f, r.getBottom() + 2.0f, r.getWidth() + 48.0f, 16.0f),
                juce::Justification::centred, false);
    g.drawText (valueText, juce::Rectangle<float> (r.getX() - 24.0f, r.getY() - 18.0f, r.getWidth() + 48.0f, 16.0f),
                juce::Justification::centred, false);
}
} // namespace qm
