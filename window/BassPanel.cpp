/*
 * Builds the plug-in's knob panel from a list of strings and connects it to the processor's live
 * values. The layout goes into the editor's constructor together with a function that yields the
 * meter's value; accents, small toggles, a read-out and tooltips are then added by parameter id.
 * The functions handed to the panel keep references into the processor's meters and parameters, so
 * the processor must outlive the panel.
 */
#include "window/BassPanel.h"

#include "widgets/Palette.h"
#include "processor/BassProcessor.h"

namespace
{
// In dB: with a step of 6, the scale up to 24 divides into four equal parts.
constexpr float grFullScale = 24.0f;
constexpr float grTickStep = 6.0f;

// Gives a knob's arc and its label the same colour. An id the panel does not show, or a control
// without a slider, is passed over silently.
void accent (qm::Editor& panel, const juce::String& id, juce::uint32 argb)
{
    if (auto* control = panel.findControl (id); control != nullptr && control->slider != nullptr)
    {
        control->slider->setColour (juce::Slider::rotarySliderFillColourId, juce::Colour (argb));
        control->label.setColour (juce::Label::textColourId, juce::Colour (argb));
        control->slider->repaint();
    }
}

// What each control does, in a player's words, shown when the mouse rests on it.
const std::pair<const char*, const char*> tooltips[] = {
    { ids::bypass, "Passes the bass through untouched, to compare" },
    { ids::subFilter, "Removes the rumble below this frequency" },
    { ids::lowLock, "Evens out the low end note by note: how much of each note's excess over the normal note level it takes off" },
    { ids::lowLockBypass, "Switches Low Lock out and back in" },
    { ids::lowGain, "Lifts or cuts the low end below 150 Hz" },
    { ids::lowAutoGain, "Keeps the low end as loud on average as it came in, while Low Lock turns notes down" },
    { ids::compressor, "Switches the compressor on and off" },
    { ids::mode, "A starting point for the compressor: its style, ratio, timing and mix" },
    { ids::threshold, "The level above which the compressor turns the bass down" },
    { ids::ratio, "How strongly the compressor turns down what goes over the threshold" },
    { ids::attack, "How soon the compressor acts on a note; click to bring it in" },
    { ids::release, "How soon the compressor lets go after a note; click to bring it in" },
    { ids::mix, "Blends the compressed bass with the untouched bass" },
    { ids::sideChainHpf, "Keeps the lowest notes from pushing the compressor harder than the rest" },
    { ids::sideChainKey, "Lets the signal on the plug-in's sidechain input drive the compressor, to duck the bass under a kick" },
    { ids::learn, "Listens to five seconds of your playing and sets threshold, ratio, attack and release" },
    { ids::harmonicsMix, "How much of the harmonics shown in the zones on the graph is added" },
    { ids::harmonicsBypass, "Switches the harmonics out and back in" },
    { ids::drive, "Saturates the band of frequencies set by the purple edges on the graph" },
    { ids::driveBypass, "Switches the drive out and back in" },
    { ids::limiter, "Keeps every peak at or under the ceiling" },
    { ids::ceiling, "The highest level the output reaches while the limiter is on" },
    { ids::output, "The level of what leaves the plug-in" },
    { ids::levelMatch, "Keeps the output as loud as the input, so that bypass, A/B and presets compare the sound, not the level" },
};
} // namespace

// Each entry is a parameter id, alone, behind a one-character marker or joined to a second id by
// ">"; entries that start with "#" carry plain text instead. The order of the entries is part of
// the description.
juce::StringArray bassPanelLayout()
{
    // Two C strings cannot be added, so one side becomes a juce::String first: marker "~" and an
    // id "x" give "~x", while linked turns "x" and "y" into "x>y".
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

// The caller owns the panel returned.
std::unique_ptr<qm::Editor> makeBassPanel (BassProcessor& processor)
{
    auto& tree = processor.parameters();
    // Looked up by id once; the meter's function then only loads the atomic behind the pointer.
    const auto* bypassed = tree.getRawParameterValue (ids::bypass);
    // The compressor's gain reduction, or nothing while the whole plug-in is bypassed.
    const auto& feed = processor.meters();
    // Relaxed loading is enough for a number that is only displayed, as no other data is read on
    // the strength of it.
    auto meterValue = [&feed, bypassed] { return bypassed->load() > 0.5f ? 0.0f : feed.compGrHold.load (std::memory_order_relaxed); };

    auto panel = std::make_unique<qm::Editor> (processor, tree, bassPanelLayout(), "Bass", "GR", meterValue, grFullScale);
    panel->meterStep = grTickStep;

    // The status text is copied, not built, on every tick, so that the timer allocates nothing.
    panel->statuses.push_back ({ ids::learn, [&feed, listening = juce::String ("Listening")]
    {
        return feed.learnState.load() == LearnCapture::listening ? listening : juce::String();
    } });

    // These two override the colours of controls that the constructor has made from the layout, so
    // they must follow it.
    accent (*panel, ids::harmonicsMix, qm::kDynOrange);
    accent (*panel, ids::drive, qm::kPurple);
    // Each toggle names the knob it belongs to first and its own parameter second; those second
    // ids do not appear in the layout.
    panel->addMiniToggle (ids::lowGain, ids::lowAutoGain, "AUTO");
    panel->addMiniToggle (ids::sideChainHpf, ids::sideChainKey, "EXT");
    panel->addMiniToggle (ids::output, ids::levelMatch, "MATCH");
    panel->addMiniReadout (ids::levelMatch, [&feed] { return feed.levelMatchDb.load (std::memory_order_relaxed); });
    // The table has a row for every id in the layout, linked ones included, and for the three
    // small toggles added above. A new control needs its own row there to get a tip.
    for (const auto& [id, tip] : tooltips)
        panel->setTooltip (id, tip);
    panel->placeRings();
    return panel;
}
