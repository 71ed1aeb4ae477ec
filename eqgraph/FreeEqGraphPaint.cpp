/*
 * Paints the graph from back to front: the cached ground, the spectra and curves, the handles, the
 * selection rectangle and, when no band is on, the help text. Band settings are read from the
 * parameters during each paint, while the pressed, hovered, tagged and soloed bands come from the
 * interaction object, so nothing here changes a setting. The handle pass returns how many bands it
 * drew, and that count decides whether the help appears.
 */
#include "eqgraph/FreeEqGraph.h"

#include "widgets/SoloPill.h"
#include "eqgraph/GraphPainter.h"

namespace qm
{
namespace
{
// Below this a band's handle shows a cut (blue); anything else reads as a boost.
constexpr double cutHandleBelowDb = -0.05;
} // namespace

void FreeEqGraph::paint (juce::Graphics& g)
{
    const auto area = plot();
    const GraphPainter painter (g, area);
    const bool eqBypassed = bypassButton.getToggleState();

    // The picture made here is kept and reused, so whatever moves with the spectra or the settings
    // has to be drawn after it.
    ground.draw (g, getLocalBounds(), [this, &area] (juce::Graphics& inGround)
    {
        const GraphPainter groundPainter (inGround, area);
        inGround.fillAll (colour (kBg));
        groundPainter.panel (getLocalBounds());
        groundPainter.grid();
    });
    {
        // The clip ends with this block: spectra and curves stay inside the plot, while the
        // handles, pills and labels drawn later may cross its edge.
        const juce::Graphics::ScopedSaveState unclipped (g);
        g.reduceClipRegion (area.bounds());
        painter.spectrum (spectrum, colour (kCyan, 0x21), colour (kCyan, 0x73), 1.0f);
        paintOverlays (painter);
        painter.curve (EqCurve (bands, rate(), liveDynGain, dynRange, false),
                       colour (curveColour, eqBypassed ? 0x0d : 0x29), colour (kCream, eqBypassed ? 0x59 : 0xff));
        if (! eqBypassed && showsRangeCurve())
            painter.rangeCurve (EqCurve (bands, rate(), liveDynGain, dynRange, true), colour (curveColour, 0xcc));
    }

    const int drawn = paintHandles (g, painter, area, eqBypassed);
    if (const auto selection = interaction.selection())
        painter.marquee (*selection);
    if (drawn == 0)
        painter.help (helpArea());
}

// Under the frequency labels and left of the buttons, clear of the plot and all that lies on it.
juce::Rectangle<int> FreeEqGraph::helpArea() const
{
    constexpr int belowLabels = 16;
    constexpr int buttonGap = 8;
    const auto area = plot().bounds();
    // With the plot's bottom at 300 and the undo button's left edge at 400, the text gets the
    // space from y 316 down and up to x 392.
    return juce::Rectangle<int>::leftTopRightBottom (area.getX(), area.getBottom() + belowLabels, undoButton.getX() - buttonGap,
                                                     getHeight() - 4);
}

// The last overlay in the list is drawn first, and its caption lowest.
void FreeEqGraph::paintOverlays (const GraphPainter& painter) const
{
    int drawn = 0;
    for (auto it = overlays.rbegin(); it != overlays.rend(); ++it)
    {
        if (it->active == nullptr || ! it->active())
            continue;
        painter.spectrum (harmSpectrum, colour (it->colour, 0x42), colour (it->colour, 0xe6), 1.2f);
        if (it->name != nullptr)
            painter.caption (it->name(), colour (it->colour), drawn);
        // Counts shown overlays, named or not. Of three overlays with the middle one inactive, the
        // third passes 0 to its caption and the first passes 1.
        ++drawn;
    }
}

bool FreeEqGraph::showsRangeCurve() const
{
    if (dynRange == nullptr)
        return false;
    for (int b = 0; b < ids::numBands; ++b)
    {
        const auto s = bands.read (b);
        if (s.active() && EqCurve::isDynamic (s, dynRange (b)))
            return true;
    }
    return false;
}

int FreeEqGraph::paintHandles (juce::Graphics& g, const GraphPainter& painter, const GraphPlot& area, bool eqBypassed) const
{
    const int soloed = interaction.soloedBand();
    const int pressed = interaction.pressedBand();
    const int hovered = interaction.hoveredBand();
    const int tagged = interaction.taggedBand();
    int drawn = 0;
    for (int b = 0; b < ids::numBands; ++b)
    {
        const auto s = bands.read (b);
        if (! s.on)
            continue;
        // A bypassed band counts too, so the help stays away while any band is on.
        ++drawn;

        const auto at = centre (b);
        // Bypass takes precedence over the gain colour. Otherwise -0.04 dB still gets the curve's
        // colour and -0.06 dB turns blue.
        const auto ring = s.bypassed ? colour (kCream, 0x59)
                                     : colour (s.gain < cutHandleBelowDb ? kBlue : curveColour, eqBypassed ? 0x66 : 0xff);
        painter.handle (at, ring, b == pressed || b == hovered, interaction.inGroup (b));

        // The soloed band keeps its pill even when another band is tagged, so its solo can be
        // released there.
        if (solo != nullptr && (b == tagged || b == soloed))
            SoloPill::paint (g, area.soloPill (at), soloed == b, curveColour, "S");
        if (b == tagged)
            SoloPill::paint (g, area.onPill (at), s.bypassed, kBlue, s.bypassed ? "OFF" : "ON");
        if (b == pressed || b == hovered)
            painter.valueLabel (at, GraphPainter::labelText (s));
    }
    return drawn;
}
} // namespace qm
