/*
 * Builds the bass plug-in's knob panel: a list of strings defines its controls, and the finished
 * panel is then given its gain-reduction meter, learn status, accent colours and two small
 * toggles. The panel has to be constructed first, since the later steps find their controls by id.
 */
#include "editor/window/BassPanel.h"

#include "processor/BassProcessor.h"

namespace
{
// BassWindow.cpp repeats both colours for the graph's harmonics overlay and drive range, so change
// them together to keep knobs and graph matching.
constexpr juce::uint32 kHarmAccent = 0xffff9f43;
constexpr juce::uint32 kDriveAccent = 0xffc77dff;
constexpr float grFullScale = 24.0f;
constexpr float grTickStep = 6.0f;

void accent (qm::Editor& panel, const juce::String& id, juce::uint32 argb)
{
    if (auto* control = panel.findControl (id); control != nullptr && control->slider != nullptr)
    {
        control->slider->setColour (juce::Slider::rotarySliderFillColourId, juce::Colour (argb));
        control->label.setColour (juce::Label::textColourId, juce::Colour (argb));
        control->slider->repaint();
    }
}
} // namespace

// Other code relies on these ids: BassWindow.cpp places its meters from the lowGain, subFilter and
// mix knobs, and the toggles and accents below are skipped if their control is absent.
juce::StringArray bassPanelLayout()
{
    const auto marked = [] (const char* marker, const char* id) { return juce::String (marker) + id; };
    const auto linked = [] (const char* id, const char* link) { return juce::String (id) + ">" + link; };
    return {
        marked ("!", ids::bypass),
        "#Low end",
        ids::subFilter, linked (ids::lowLock, ids::lowLockBypass), ids::lowGain,
        "#Compressor",
        marked ("~", ids::compressor), marked ("=", ids::mode), ids::threshold, ids::ratio, marked ("?", ids::attack), marked ("?", ids::release),
        ids::mix, ids::sideChainHpf, ids::learn,
        "#Tone and output",
        linked (ids::harmonicsMix, ids::harmonicsBypass), linked (ids::drive, ids::driveBypass), ids::limiter, ids::ceiling, ids::output,
    };
}

std::unique_ptr<qm::Editor> makeBassPanel (BassProcessor& processor)
{
    auto& tree = processor.parameters();
    // Looked up once, so that reading the meter needs no search by id. The meter function keeps
    // this pointer and a reference to the processor's meters, so the processor must outlive the
    // panel.
    const auto* bypassed = tree.getRawParameterValue (ids::bypass);
    // The compressor's gain reduction, or nothing while the whole plug-in is bypassed.
    const auto& feed = processor.meters();
    auto meterValue = [&feed, bypassed] { return bypassed->load() > 0.5f ? 0.0f : feed.compGrHold.load (std::memory_order_relaxed); };

    auto panel = std::make_unique<qm::Editor> (processor, tree, bassPanelLayout(), "Bass", "GR", meterValue, grFullScale);
    panel->meterStep = grTickStep;

    // The status text is copied, not built, on every tick, so that the timer allocates nothing.
    panel->statuses.push_back ({ ids::learn, [&feed, listening = juce::String ("Listening")]
    {
        return feed.learnState.load() == LearnCapture::listening ? listening : juce::String();
    } });

    accent (*panel, ids::harmonicsMix, kHarmAccent);
    accent (*panel, ids::drive, kDriveAccent);
    // Each is its control's first toggle, so both sit right of their captions.
    panel->addMiniToggle (ids::lowGain, ids::lowAutoGain, "AUTO");
    panel->addMiniToggle (ids::sideChainHpf, ids::sideChainKey, "EXT");
    panel->placeRings();
    return panel;
}
