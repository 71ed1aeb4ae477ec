/*
 * Draws the equaliser graph's layers onto a juce::Graphics, with positions from the GraphPlot and
 * colours either fixed here or handed in. The spectrum and the response are each built as an open
 * path over the display grid; a copy is closed along a base line for the fill, and the open path
 * is then stroked, so the closing edges get no line. The object holds only references to the
 * graphics context and the plot, so both must outlive it. Each step sets the colour and font it
 * needs, so what the order of calls decides is which layer covers which.
 */
#include "eqgraph/GraphPainter.h"

#include "stages/EqBandRules.h"
#include "dsp/FreeEq.h"
#include "widgets/Fonts.h"
#include "widgets/Palette.h"
#include "eqgraph/FrequencyText.h"

namespace qm
{
namespace
{
constexpr int gainLines[] = { -12, -6, 0, 6, 12 };
constexpr int freqLines[] = { 50, 100, 200, 500, 1000, 2000, 5000, 10000 };

juce::String gainLabel (int db)
{
    // juce::String writes a minus but no plus, so 6 gets one here, while 0 and -6 stay as they
    // are.
    return db > 0 ? "+" + juce::String (db) : juce::String (db);
}

juce::String freqLabel (int hz)
{
    // The integer division drops any remainder: 2000 gives "2k", but a line at 1500 would be
    // labelled "1k".
    return hz < 1000 ? juce::String (hz) : juce::String (hz / 1000) + "k";
}
} // namespace

void GraphPainter::panel (juce::Rectangle<int> graphBounds) const
{
    g.setColour (colour (kPanel, 0x99));
    g.fillRoundedRectangle (graphBounds.reduced (10, 4).toFloat(), 8.0f);
}

void GraphPainter::grid() const
{
    const auto left = (int) plot.left();
    const auto top = (int) plot.top();
    const auto width = (int) plot.width();
    const auto height = (int) plot.height();
    g.setFont (font (10.0f));

    for (const int db : gainLines)
    {
        const auto y = (int) plot.yOfGain (db);
        if (plot.right() > plot.left())
        {
            g.setColour (colour (kCream, db == 0 ? 0x38 : 0x12));
            g.fillRect (left, y, width, 1);
        }
        g.setColour (colour (kCream, 0x73));
        // The box is 12 high and starts 6 above the line, which centres the text on it; its right
        // edge lies at x = 42.
        g.drawText (gainLabel (db), juce::Rectangle<float> (18.0f, (float) y - 6.0f, 24.0f, 12.0f),
                    juce::Justification::centredRight, false);
    }

    for (const int hz : freqLines)
    {
        const float x = plot.xOf (hz);
        if (height > 0)
        {
            g.setColour (colour (kCream, 0x12));
            g.fillRect ((int) x, top, 1, height);
        }
        g.setColour (colour (kCream, 0x73));
        g.drawText (freqLabel (hz), juce::Rectangle<float> (x - 20.0f, plot.bottom() + 3.0f, 40.0f, 12.0f),
                    juce::Justification::centred, false);
    }
}

// The path comes by value, so closing it leaves the caller's copy open for the stroke. The corners
// go right first and then left, so the path must run from left to right across the plot. With
// zeroY as the base, boosts fill downwards and cuts upwards.
void GraphPainter::fillBelow (juce::Path path, float baseY, juce::Colour fill) const
{
    path.lineTo (plot.right(), baseY);
    path.lineTo (plot.left(), baseY);
    path.closeSubPath();
    g.setColour (fill);
    g.fillPath (path);
}

juce::Path GraphPainter::spectrumPath (const DisplaySpectrum& levels) const
{
    juce::Path path;
    // Point 0 goes straight onto the left edge, the x at which fillBelow closes the shape, so the
    // loop starts at 1.
    path.startNewSubPath (plot.left(), plot.yOfLevel (levels[0]));
    for (int i = 1; i < GraphPlot::gridPoints; ++i)
        path.lineTo (plot.xOf (GraphPlot::gridFreq (i)), plot.yOfLevel (levels[(size_t) i]));
    return path;
}

void GraphPainter::spectrum (const DisplaySpectrum& levels, juce::Colour fill, juce::Colour line, float lineWidth) const
{
    const auto path = spectrumPath (levels);
    fillBelow (path, plot.bottom(), fill);
    g.setColour (line);
    g.strokePath (path, juce::PathStrokeType (lineWidth));
}

void GraphPainter::caption (const juce::String& text, juce::Colour colour, int stackIndex) const
{
    g.setColour (colour);
    g.setFont (font (10.5f, true));
    // Rows are 15 apart and 13 high: index 0 starts 18 above the plot's bottom, index 1 starts 33
    // above it.
    g.drawText (text, juce::Rectangle<float> (54.0f, plot.bottom() - 18.0f - 15.0f * (float) stackIndex, 260.0f, 13.0f),
                juce::Justification::centredLeft, true);
}

// Evaluates the response afresh at every grid point on each call. The line may leave the plot, and
// no clip is set here, so the caller has to set one.
juce::Path GraphPainter::curvePath (const EqCurve& response) const
{
    juce::Path path;
    for (int i = 0; i < GraphPlot::gridPoints; ++i)
    {
        const double hz = GraphPlot::gridFreq (i);
        const juce::Point<float> p { plot.xOf (hz), plot.curveY (response.db (hz)) };
        if (i == 0)
            path.startNewSubPath (p);
        else
            path.lineTo (p);
    }
    return path;
}

void GraphPainter::curve (const EqCurve& response, juce::Colour fill, juce::Colour line) const
{
    const auto path = curvePath (response);
    fillBelow (path, plot.zeroY(), fill);
    g.setColour (line);
    g.strokePath (path, juce::PathStrokeType (1.8f));
}

void GraphPainter::rangeCurve (const EqCurve& response, juce::Colour colour) const
{
    const float dashes[] = { 4.0f, 4.0f };
    juce::Path dashed;
    // The dashed stroke comes back as the outline of the dashes, already 1.2 wide, so it is filled
    // and not stroked. The 2 is the number of entries in dashes: 4 drawn, 4 left out.
    juce::PathStrokeType (1.2f).createDashedStroke (dashed, curvePath (response), dashes, 2);
    g.setColour (colour);
    g.fillPath (dashed);
}

void GraphPainter::handle (juce::Point<float> centre, juce::Colour ring, bool pressed, bool grouped) const
{
    const auto circle = [centre] (float radius) { return juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre (centre); };
    g.setColour (colour (kBg));
    // The disc hides the curve behind the handle; the ring, 2 wide around radius 7, ends exactly
    // at the disc's edge of 8.
    g.fillEllipse (circle (8.0f));
    g.setColour (ring);
    g.drawEllipse (circle (7.0f), 2.0f);
    // The dot relies on the ring colour still being set, so it has to come before the grouped
    // outline changes it.
    if (pressed)
        g.fillEllipse (circle (4.0f));
    if (grouped)
    {
        g.setColour (colour (kCream, 0xe6));
        g.drawEllipse (circle (11.0f), 1.5f);
    }
}

void GraphPainter::valueLabel (juce::Point<float> handle, const juce::String& text) const
{
    constexpr float width = 300.0f;
    // The box is centred on the handle, then pushed back inside the plot. With the left edge at 40
    // and a handle at 100, x would be -50 and becomes 40, so the text is centred at 190.
    float x = handle.x - width / 2.0f;
    if (x < plot.left())
        x = plot.left();
    else if (x > plot.right() - width)
        x = plot.right() - width;
    // Near the top there is no room above the handle.
    const float y = handle.y < plot.top() + 30.0f ? handle.y + 12.0f : handle.y - 28.0f;

    g.setColour (colour (kCream, 0xf2));
    g.setFont (font (13.5f, true));
    g.drawText (text, juce::Rectangle<float> (x, y, width, 16.0f), juce::Justification::centred, true);
}

void GraphPainter::marquee (juce::Rectangle<float> area) const
{
    g.setColour (colour (kCream, 0x14));
    g.fillRect (area);
    g.setColour (colour (kCream, 0x99));
    g.drawRect (area, 1.0f);
}

// Where the framework's font runs wider than the area, the text takes a second line, narrowed a
// little before it is shortened.
void GraphPainter::help (juce::Rectangle<int> area) const
{
    g.setColour (colour (kCream, 0x73));
    g.setFont (font (11.0f));
    g.drawFittedText ("Click on a line to add a band on that line (shelf near the ends)  -  click the left or right edge for "
                      "High Pass / Low Pass  -  wheel for Q or slope  -  double-click a band to remove it",
                      area, juce::Justification::centred, 2, 0.8f);
}

juce::String GraphPainter::labelText (const BandSettings& band)
{
    // The type indexes bandTypeNames below, so a value outside the list is taken as the first or
    // last type.
    const int type = juce::jlimit (0, (int) FreeEq::numBandTypes - 1, band.type);

    // A bell, the usual band, goes without its name.
    juce::String text = type == FreeEq::bell ? juce::String() : juce::String (FreeEq::bandTypeNames[type]) + "   ";
    text << frequencyText (band.freq, FrequencyForm::full);
    if (! eqBand::isPassType (type))
        text << "   " << (band.gain > 0.0 ? "+" : "") << juce::String (band.gain, 1) << " dB";
    // A pass band's q field holds its slope, at 12 dB/oct per section: two sections read "24
    // dB/oct".
    if (eqBand::isPassType (type))
        text << "   " << 12 * FreeEq::slopeSections (band.q) << " dB/oct";
    else if (FreeEq::usesQ (type))
        text << "   Q " << juce::String (band.q, 2);
    return text;
}
} // namespace qm
