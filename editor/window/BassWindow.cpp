#include "editor/window/BassWindow.h"

#include "editor/window/BassPanel.h"
#include "editor/window/PresetBar.h"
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

// Low Lock's meter right of Low Gain's knob, reaching well past the middle of the panel; empty
// when the panel shows no Low Gain or Sub Filter knob.
juce::Rectangle<int> lockMeterBounds (const qm::Editor& panel)
{
    const auto low = panel.sliderBounds (ids::lowGain);
    const auto sub = panel.sliderBounds (ids::subFilter);
    if (low.isEmpty() || sub.isEmpty())
        return {};
    return { low.getRight() + 26, low.getY() - 30, sub.getX() + sub.getWidth() / 2 - low.getRight() + 536, low.getHeight() + 66 };
}

// The gain-reduction meter right of Mix's knob; empty when the panel shows no Mix knob.
juce::Rectangle<int> compMeterBounds (const qm::Editor& panel)
{
    const auto mix = panel.sliderBounds (ids::mix);
    if (mix.isEmpty())
        return {};
    return { mix.getX() + mix.getWidth() / 2 + 266, mix.getY() - 20, 296, mix.getHeight() + 50 };
}

// A meter whose knobs the panel does not show stays where it is.
void placeUnlessEmpty (juce::Component& meter, juce::Rectangle<int> bounds)
{
    if (! bounds.isEmpty())
        meter.setBounds (bounds);
}
} // namespace

BassWindow::BassWindow (BassProcessor& owner, std::unique_ptr<qm::Editor> knobs)
    : qm::EqDrawer (owner, std::move (knobs), owner.parameters(), owner.meters().capture, owner.eqOpen,
                    &owner.dynEq.soloBand, &owner.dynEq),
      lockMeterWidget (owner.meters(), owner.parameters()),
      compMeterWidget (owner.meters(), owner.parameters()),
      rangeBars (owner.parameters(), eqGraph(), ids::driveLowLimit, ids::driveHighLimit, ids::drive, ids::driveBypass, kDriveColour, "DRIVE"),
      harmZones (owner.parameters(), eqGraph()),
      recall (owner.recall())
{
    recall.addListener (this);

    for (auto* meter : std::initializer_list<juce::Component*> { &lockMeterWidget, &compMeterWidget })
        knobPanel().addAndMakeVisible (meter);
    // The drawer laid itself out before the meters existed: they take their places now, in time for
    // the first frame.
    placeMeters();

    // The drive range lies on top of the zones.
    for (auto* layer : std::initializer_list<GraphLayer*> { &harmZones, &rangeBars })
        eqGraph().addAndMakeVisible (layer);

    auto& tree = owner.parameters();
    eqGraph().overlays.push_back ({ kHarmonicsColour, [&tree] { return harmonicsAudible (tree); },
                                    [] { return juce::String ("HARMONICS"); } });
}

BassWindow::~BassWindow() { recall.removeListener (this); }

// The graph's undo steps were taken from settings that a preset or a slot has now replaced.
void BassWindow::settingsRecalled() { eqGraph().forgetUndo(); }

void BassWindow::resized()
{
    qm::EqDrawer::resized();
    placeMeters();
}

void BassWindow::placeMeters()
{
    placeUnlessEmpty (lockMeterWidget, lockMeterBounds (knobPanel()));
    placeUnlessEmpty (compMeterWidget, compMeterBounds (knobPanel()));
}

juce::AudioProcessorEditor* BassProcessor::createEditor()
{
    return new qm::ScaledEditor (*this, std::make_unique<BassWindow> (*this, makeBassPanel (*this)), std::make_unique<PresetBar> (*this));
}
