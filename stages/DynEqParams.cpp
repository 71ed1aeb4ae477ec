/*
 * Registers the parameters of a multi-band equaliser stage whose bands can also react to level.
 * One stage bypass comes first, then two passes over the bands: the static settings, then the
 * dynamic ones. Ids derive from the caller's prefix, so stages sharing a layout need different
 * prefixes.
 */
#include "stages/DynEq.h"
#include "dsp/FreeEq.h"
#include "params/ParamMakers.h"
#include "params/ParamIds.h"

namespace qm
{
void DynEq::addParams (juce::AudioProcessorValueTreeState::ParameterLayout& layout,
                       const juce::String& prefix, const juce::String& name)
{
    using params::addChoice;
    using params::addFloat;
    namespace f = ids::band;

    const juce::StringArray activeBypass { "Active", "Bypass" };
    const juce::StringArray offOn { "Off", "On" };
    const juce::StringArray manualAuto { "Manual", "Auto" };
    const auto id = [&] (int b, const char* field) { return FreeEq::pid (b, field, prefix); };
    // Bands count from 0 in ids but from 1 in labels: name "EQ", band 0 and "Freq" give "EQ 1
    // Freq".
    const auto label = [&] (int b, const char* word) { return name + " " + juce::String (b + 1) + " " + word; };

    addChoice (layout, prefix + ids::eqBypassSuffix, name + " Bypass", activeBypass, 0);

    for (int b = 0; b < ids::numBands; ++b)
    {
        addChoice (layout, id (b, f::on), label (b, "On"), offOn, 0);
        // The 0.25 skew gives low frequencies more travel: 1000 Hz sits at (980 / 19980)^0.25,
        // about 0.47 of the way.
        addFloat (layout, id (b, f::frequency), label (b, "Freq"), 20.0f, 20000.0f, 1.0f, 0.25f, 1000.0f, "Hz");
        addFloat (layout, id (b, f::gain), label (b, "Gain"), -18.0f, 18.0f, 0.1f, 1.0f, 0.0f, "dB");
        addFloat (layout, id (b, f::q), label (b, "Q"), FreeEq::lowestQ, FreeEq::highestQ, FreeEq::qStep, 0.4f, 1.0f);
        addChoice (layout, id (b, f::bypass), label (b, "Bypass"), activeBypass, 0);
        addChoice (layout, id (b, f::type), label (b, "Type"), FreeEq::bandTypeChoices(), 0);
    }

    // Merging this loop with the one above would interleave the fields and change the order, and
    // so the index, of the parameters in the layout.
    for (int b = 0; b < ids::numBands; ++b)
    {
        addChoice (layout, id (b, f::dynamic), label (b, "Dynamic"), offOn, 0);
        // In 0.1 dB steps only a range of 0 falls within eqBand::stillRangeDb, which keeps a band
        // static even with Dynamic on.
        addFloat (layout, id (b, f::range), label (b, "Range"), -18.0f, 18.0f, 0.1f, 1.0f, -6.0f, "dB");
        addFloat (layout, id (b, f::threshold), label (b, "Threshold"), -70.0f, 0.0f, 0.1f, 1.0f, -30.0f, "dB");
        addChoice (layout, id (b, f::autoThreshold), label (b, "Auto Threshold"), manualAuto, 1);
        addFloat (layout, id (b, f::attack), label (b, "Attack"), 0.1f, 200.0f, 0.1f, 0.35f, 10.0f, "ms");
        addFloat (layout, id (b, f::release), label (b, "Release"), 10.0f, 2000.0f, 1.0f, 0.4f, 150.0f, "ms");
        addChoice (layout, id (b, f::autoRelease), label (b, "Auto Release"), manualAuto, 1);
        addChoice (layout, id (b, f::autoAttack), label (b, "Auto Attack"), manualAuto, 1);
    }
}
} // namespace qm
