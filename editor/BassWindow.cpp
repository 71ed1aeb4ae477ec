/*
 * Builds the bass plug-in's window from the inside out: a knob panel, an equaliser drawer around
 * it, and a scaling editor around both. The drawer takes ownership of the panel, so the meters are
 * added through knobPanel() and the range layers through eqGraph(). Layers and overlay hold no
 * parameter values of their own and work from the processor's.
 */
#include "editor/BassWindow.h"

#include "editor/BassPanel.h"
#include "editor/ScaledEditor.h"
#include "processor/BassProcessor.h"

namespace
{
constexpr juce::uint32 kHarmonicsColour = 0xffff9f43;
constexpr juce::uint32 kDriveColour = 0xffc77dff;

// The harmonics stage is working: on, not bypassed, and with some zone turned up.
bool harmonicsAudible (juce::AudioProcessorValueTreeState& tree)
{
    // The pointer is dereferenced unchecked, so each id read here must name a registered
    // parameter.
    const auto value = [&tree] (const char* id) { return tree.getRawParameterValue (id)->load(); };
    return value (ids::harm) > 0.5f && value (ids::harmbyp) < 0.5f && value (ids::bypass) < 0.5f
        && value (ids::ha1) + value (ids::ha2) + value (ids::ha3) + value (ids::ha4) > 0.5f;
}
} // namespace

BassWindow::BassWindow (BassProcessor& owner, std::unique_ptr<qm::Editor> knobs)
    : qm::EqDrawer (owner, std::move (knobs), owner.parameters(), owner.scope,
                    [&owner] { return owner.sampleRate; }, owner.eqOpen, &owner.dynEq.soloBand, &owner.dynEq),
      lockMeterWidget (owner, knobPanel(), owner.scope),
      compMeterWidget (owner, knobPanel()),
      rangeBars (owner, eqGraph(), ids::drvlo, ids::drvhi, ids::drive, ids::drivebyp, kDriveColour, "DRIVE",
                 0.0f, 2000.0f, 200.0f, 20000.0f),
      harmZones (owner, eqGraph())
{
    for (auto* meter : std::initializer_list<juce::Component*> { &lockMeterWidget, &compMeterWidget })
        knobPanel().addAndMakeVisible (meter);

    // The drive range lies on top of the zones; both fill the graph from the first frame on.
    for (auto* layer : std::initializer_list<GraphLayer*> { &harmZones, &rangeBars })
    {
        eqGraph().addAndMakeVisible (layer);
        // The first tick is run by hand and needs the parent set above, because the layer takes
        // its bounds from it.
        layer->timerCallback();
    }

    auto& tree = owner.parameters();
    // The capture refers to the processor's own tree, not to a constructor local, so it outlives
    // this call.
    eqGraph().overlays.push_back ({ kHarmonicsColour, [&tree] { return harmonicsAudible (tree); },
                                    [] { return juce::String ("HARMONICS"); } });
}

juce::AudioProcessorEditor* BassProcessor::createEditor()
{
    return new qm::ScaledEditor (*this, std::make_unique<BassWindow> (*this, makeBassPanel (*this)));
}
