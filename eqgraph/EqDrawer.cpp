/*
 * Stacks the knob panel, the equaliser graph and the band panel, and sizes the editor to what is
 * open. The toggle stores the open state and calls layout(), which sets the size and leads through
 * resized() to place(). A band reported by the graph goes through select() to the band panel,
 * whose own changes of size come back to place() by the relayout hook. A timer repeats place(), so
 * the panel follows a moving handle and goes when its band is switched off.
 */
#include "eqgraph/EqDrawer.h"

#include "dsp/FreeEq.h"
#include "widgets/Fonts.h"
#include "widgets/Look.h"
#include "widgets/Palette.h"
#include "params/ParamIds.h"

namespace qm
{
namespace
{
constexpr int bandPanelMargin = 10;
constexpr int bandPanelGap = 4; // between the graph and the band panel
constexpr int spectrumWarmUp = 12; // analyses, so the spectrum starts near its settled level

const juce::String openText = juce::String::fromUTF8 ("EQ \xe2\x96\xb4");
const juce::String closedText = juce::String::fromUTF8 ("EQ \xe2\x96\xbe");
} // namespace

EqDrawer::EqDrawer (juce::AudioProcessor& owner, std::unique_ptr<Editor> knobPanel,
                    juce::AudioProcessorValueTreeState& params, const Scope& capture, std::atomic<bool>& open,
                    std::atomic<int>* soloBand, const DynEqMeters* dyn)
    : juce::AudioProcessorEditor (owner),
      panel (std::move (knobPanel)),
      graph (params, capture, ids::eqPrefix),
      eqOpen (open)
{
    setOpaque (true); // the ground fills the whole drawer first
    addAndMakeVisible (*panel);
    addChildComponent (graph);
    graph.solo = soloBand;
    pacer.add (*panel);
    pacer.add (graph);

    // Without dynamic meters there is no band panel: the drawer holds the graph alone and place()
    // has nothing to do.
    if (dyn != nullptr)
    {
        dynPanel = std::make_unique<DynPanel> (params, *dyn);
        addChildComponent (*dynPanel);
        for (int b = 0; b < DynEq::numBands; ++b)
        {
            dynamicValues[b] = params.getRawParameterValue (FreeEq::pid (b, ids::band::dynamic, ids::eqPrefix));
            rangeValues[b] = params.getRawParameterValue (FreeEq::pid (b, ids::band::range, ids::eqPrefix));
        }
        graph.liveDynGain = [dyn] (int b) { return dyn->gainChangeDb[b].load(); };
        graph.dynRange = [this] (int b)
        {
            const auto* isDynamic = dynamicValues[b];
            const auto* range = rangeValues[b];
            // A missing parameter counts as switched off, and 0 is what EqCurve takes as not
            // dynamic.
            return isDynamic != nullptr && range != nullptr && isDynamic->load() > 0.5f ? range->load() : 0.0f;
        };
        // Set just when the band panel exists, which is why select() uses it without a null check.
        graph.onSelect = [this] (int band) { select (band); };
        dynPanel->relayout = [this] { place(); };
        dynPanel->addComponentListener (this);
        pacer.add (*dynPanel);
        pacer.add (*this);
        startPaced (placeMs);
    }

    colourButton (toggle, kCyan, 0xe6);
    toggle.setClickingTogglesState (true);
    toggle.setTooltip ("Opens and closes the equaliser");
    toggle.setToggleState (eqOpen.load(), juce::dontSendNotification);
    toggle.onClick = [this]
    {
        eqOpen.store (toggle.getToggleState());
        layout();
    };
    addAndMakeVisible (toggle);

    layout();
    // Each pass leaves 40% of a rise, so after 12 about 0.002 dB remains of a 100 dB climb from
    // the floor.
    for (int i = 0; i < spectrumWarmUp; ++i)
        graph.compute();
}

void EqDrawer::layout()
{
    const bool open = eqOpen.load();
    toggle.setButtonText (open ? openText : closedText);
    graph.setVisible (open);

    // The minimum of 850 is the expanded band panel's 830 plus a margin of 10 on either side.
    const int width = open && dynPanel != nullptr ? std::max (panel->getWidth(), minOpenWidth) : panel->getWidth();
    setSize (width, panel->getHeight() + (open ? drawerHeight() : 0));
    // Needed when the size stays the same, as setSize() then does not call it.
    resized();
    toggle.toFront (false);
}

void EqDrawer::resized()
{
    const int panelHeight = panel->getHeight();
    panel->setTopLeftPosition (0, 0);
    toggle.setBounds (60, panelHeight - 26, 70, 20);
    graph.setBounds (0, panelHeight, getWidth(), graphHeight);
    place();
}

bool EqDrawer::place()
{
    if (dynPanel == nullptr)
        return false;

    const int band = dynPanel->band();
    // Tested before the handle is looked up, since band may be -1 here.
    if (dynPanel->isVisible() && (! eqOpen.load() || band < 0 || ! graph.isBandOn (band)))
    {
        dynPanel->unbind();
        dynPanel->setVisible (false);
        return true;
    }

    if (dynPanel->isVisible())
    {
        // Centred under its band's handle, kept inside the editor.
        const int handleX = juce::roundToInt (graph.centre (band).x) + graph.getX();
        // The outer max keeps the upper limit from falling below the lower one in a narrow editor.
        // At a width of 850 a collapsed panel of 226 may lie from 10 to 614, so a handle at 50
        // asks for -63 and gets 10.
        const int x = juce::jlimit (bandPanelMargin, std::max (getWidth() - dynPanel->getWidth() - bandPanelMargin, bandPanelMargin),
                                    handleX - dynPanel->getWidth() / 2);
        const juce::Point<int> position (x, panel->getHeight() + graphHeight + bandPanelGap);
        // Moves and reports true just on a real difference, so that the timer learns when the
        // panel has come to rest.
        if (dynPanel->getPosition() != position)
        {
            dynPanel->setTopLeftPosition (position);
            return true;
        }
    }
    return false;
}

void EqDrawer::select (int band)
{
    // A selection made while the drawer is closed counts as no band, so the panel cannot appear
    // below a hidden graph.
    const int shown = eqOpen.load() ? band : -1;
    if (shown < 0)
    {
        dynPanel->unbind();
        dynPanel->setVisible (false);
    }
    else
    {
        dynPanel->bind (shown);
    }
    place();
}

void EqDrawer::componentVisibilityChanged (juce::Component&)
{
    // Repaints the whole band strip, as the hint is wider than a collapsed panel and would
    // otherwise leave parts behind.
    repaint (0, panel->getHeight() + graphHeight, getWidth(), bandStripHeight);
}

void EqDrawer::paint (juce::Graphics& g)
{
    g.fillAll (colour (kBg));
    // The hint shares its place with the band panel, so it is drawn just while the drawer is open
    // and that panel hidden.
    if (dynPanel == nullptr || ! eqOpen.load() || dynPanel->isVisible())
        return;

    g.setColour (colour (kCream, 0x59));
    g.setFont (qm::font (11.5f));
    g.drawText ("Click a band to see its controls here  -  DYN makes it dynamic",
                juce::Rectangle<int> (0, panel->getHeight() + graphHeight, getWidth(), 66), juce::Justification::centred, false);
}
} // namespace qm
