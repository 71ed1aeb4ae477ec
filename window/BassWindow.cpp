#include "window/BassWindow.h"

#include "window/BassPanel.h"
#include "window/PresetBar.h"
#include "window/ScaledEditor.h"
#include "processor/BassProcessor.h"

namespace
{
// Whether the harmonics stage is working: on, not bypassed, and with some zone turned up. Asked on
// every tick of the graph, so its parameters are found once.
struct HarmonicsAudible
{
    explicit HarmonicsAudible (juce::AudioProcessorValueTreeState& tree)
        : mix (tree.getRawParameterValue (ids::harmonicsMix)),
          bypassed (tree.getRawParameterValue (ids::harmonicsBypass)),
          pluginBypassed (tree.getRawParameterValue (ids::bypass)),
          zones { tree.getRawParameterValue (ids::harmonicZone1), tree.getRawParameterValue (ids::harmonicZone2),
                  tree.getRawParameterValue (ids::harmonicZone3), tree.getRawParameterValue (ids::harmonicZone4) }
    {
    }

    bool operator()() const
    {
        float zoneTotal = 0.0f;
        for (const auto* zone : zones)
            zoneTotal += zone->load();
        return mix->load() > 0.5f && bypassed->load() < 0.5f && pluginBypassed->load() < 0.5f && zoneTotal > 0.5f;
    }

    const std::atomic<float>* mix;
    const std::atomic<float>* bypassed;
    const std::atomic<float>* pluginBypassed;
    const std::atomic<float>* zones[HarmonicZones::numZones];
};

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
    : qm::EqDrawer (owner, std::move (knobs), owner.parameters(), owner.meters().capture, owner.eqDrawerOpen(),
                    &owner.auditionedBand(), &owner.meters().eq),
      lockMeterWidget (owner.meters(), owner.parameters()),
      compMeterWidget (owner.meters(), owner.parameters()),
      rangeBars (owner.parameters(), eqGraph(), ids::driveLowLimit, ids::driveHighLimit, ids::drive, ids::driveBypass, qm::kPurple, "DRIVE"),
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
    for (auto* part : std::initializer_list<qm::Paced*> { &lockMeterWidget, &compMeterWidget, &harmZones, &rangeBars })
        pacedTimer().add (*part);

    eqGraph().overlays.push_back ({ qm::kDynOrange, HarmonicsAudible (owner.parameters()),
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
    auto window = std::make_unique<BassWindow> (*this, makeBassPanel (*this));
    auto presetBar = std::make_unique<PresetBar> (*this);
    window->pacedTimer().add (*presetBar);
    return new qm::ScaledEditor (*this, std::move (window), std::move (presetBar));
}
