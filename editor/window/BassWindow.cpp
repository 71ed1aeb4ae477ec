#include "editor/window/BassWindow.h"

#include "editor/window/BassPanel.h"
#include "editor/window/ScaledEditor.h"
#include "processor/BassProcessor.h"

namespace
{
constexpr juce::uint32 kHarmonicsColour = 0xffff9f43;
constexpr juce::uint32 kDriveColour = 0xffc77dff;

// The harmonics stage is working: on, not bypassed, and with some zone turned up.
bool harmonicsAudible (juce::AudioProcessorValueTreeState& tree)
{
    const auto value = [&tree] (const char* id) { return tree.getRawParameterValue (id)->load(); };
    return value (ids::harmonicsMix) > 0.5f && value (ids::harmonicsBypass) < 0.5f && value (ids::bypass) < 0.5f
        && value (ids::harmonicZone1) + value (ids::harmonicZone2) + value (ids::harmonicZone3) + value (ids::harmonicZone4) > 0.5f;
}
} // namespace

BassWindow::BassWindow (BassProcessor& owner, std::unique_ptr<qm::Editor> knobs)
    : qm::EqDrawer (owner, std::move (knobs), owner.parameters(), owner.meters().capture, owner.eqOpen,
                    &owner.dynEq.soloBand, &owner.dynEq),
      lockMeterWidget (owner.meters(), owner.parameters(), knobPanel()),
      compMeterWidget (owner.meters(), owner.parameters(), knobPanel()),
      rangeBars (owner.parameters(), eqGraph(), ids::driveLowLimit, ids::driveHighLimit, ids::drive, ids::driveBypass, kDriveColour, "DRIVE",
                 0.0f, 2000.0f, 200.0f, 20000.0f),
      harmZones (owner.parameters(), eqGraph())
{
    for (auto* meter : std::initializer_list<juce::Component*> { &lockMeterWidget, &compMeterWidget })
        knobPanel().addAndMakeVisible (meter);

    // The drive range lies on top of the zones; both fill the graph from the first frame on.
    for (auto* layer : std::initializer_list<GraphLayer*> { &harmZones, &rangeBars })
    {
        eqGraph().addAndMakeVisible (layer);
        layer->timerCallback();
    }

    auto& tree = owner.parameters();
    eqGraph().overlays.push_back ({ kHarmonicsColour, [&tree] { return harmonicsAudible (tree); },
                                    [] { return juce::String ("HARMONICS"); } });
}

juce::AudioProcessorEditor* BassProcessor::createEditor()
{
    return new qm::ScaledEditor (*this, std::make_unique<BassWindow> (*this, makeBassPanel (*this)));
}
