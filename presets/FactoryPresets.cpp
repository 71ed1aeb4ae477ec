/*
 * Holds the factory presets as one constant table, built on the first call and shared by every
 * caller. A row is sparse: it gives a name and the few values that make the sound, and
 * sound::completed fills in the rest when Presets recalls the row or compares the parameters with
 * it. Presets addresses a row by its index alone, both as the host's program number and as the
 * number kept in the saved state. Moving or removing a row therefore changes which preset existing
 * sessions name, while a row added at the end leaves them as they were.
 */
#include "presets/FactoryPresets.h"

#include "dsp/FreeEq.h"
#include "params/ParamIds.h"
#include "stages/Compressor.h"

// Tuned by rendering the render tool's demo bass line and synthesised synth and slap lines: the
// output's RMS within 1 dB of the demo's, the limiter taking at most 3 dB off it. The compressor's
// make-up follows its threshold, so `out` brings each preset back to the input's level. A pass
// band's q is its slope: 1 for 12 dB per octave, 2 for 24.
const std::vector<FactoryPreset>& factoryPresets()
{
    // The table's own short names, kept inside it: this file is compiled in one unit with others.
    using namespace ids;
    using qm::FreeEq::bell;
    using qm::FreeEq::highShelf;
    using qm::FreeEq::lowPass;
    using qm::FreeEq::lowShelf;
    // Choice items by index, as the parameters list them.
    enum Mode { steadyMode = 0, punchMode, roundMode, parallelMode };
    // A Setting holds a float, and a choice is stored in it as its index, so the style constants
    // are taken as floats to stand in the rows beside decibels and milliseconds. They are read
    // from Compressor rather than written as numbers, so the rows follow if the numbering there
    // changes. The mode indices above have no such tie: they must be kept in step with the
    // parameter's list by hand.
    constexpr float clean = Compressor::clean, vox = Compressor::vox, opto = Compressor::opto, fet = Compressor::fet;
    constexpr float on = 1.0f; // "Off", "On": a band's on and dyn

    // Each pair is an identifier and a value in the parameter's own units. "Start Here" names
    // three, so recalling it sets lowLock to 50, attack to 6 and output to -2.5, and every other
    // sound parameter to its default. An identifier must be spelled exactly as sound::ids() has
    // it: completed looks up the listed ones in the row, so a misspelt one is passed over without
    // an error. If a row names one twice, the first counts. Band 1 of "Pick Attack" turns dyn on
    // and gives rng but no g, so its g is the default.
    static const std::vector<FactoryPreset> table {
        { "Default", {} },
        { "Start Here",
          { { lowLock, 50.0f }, { attack, 6.0f }, { output, -2.5f } } },
        { "Fingerstyle Round",
          { { lowLock, 45.0f }, { mode, roundMode }, { style, opto }, { threshold, -20.0f }, { ratio, 3.0f }, { attack, 10.0f },
            { release, 300.0f }, { sideChainHpf, 80.0f }, { harmonicZone1, 20.0f }, { output, -1.1f },
            { "fq1on", on }, { "fq1t", lowShelf }, { "fq1f", 90.0f }, { "fq1g", 1.5f },
            { "fq2on", on }, { "fq2t", bell }, { "fq2f", 420.0f }, { "fq2g", -2.0f },
            { "fq3on", on }, { "fq3t", highShelf }, { "fq3f", 3500.0f }, { "fq3g", -3.0f } } },
        { "Pick Attack",
          { { subFilter, 35.0f }, { lowLock, 35.0f }, { mode, punchMode }, { style, fet }, { threshold, -20.0f }, { ratio, 4.0f },
            { attack, 6.0f }, { release, 80.0f }, { harmonicZone3, 25.0f }, { output, -1.0f },
            { "fq1on", on }, { "fq1t", bell }, { "fq1f", 180.0f }, { "fq1q", 1.4f }, { "fq1dyn", on }, { "fq1rng", -3.0f },
            { "fq2on", on }, { "fq2t", bell }, { "fq2f", 260.0f }, { "fq2g", -2.0f }, { "fq2q", 1.2f },
            { "fq3on", on }, { "fq3t", bell }, { "fq3f", 2200.0f }, { "fq3g", 2.5f }, { "fq3q", 1.2f } } },
        { "Slap Control",
          { { subFilter, 35.0f }, { lowLock, 60.0f }, { mode, punchMode }, { style, fet }, { threshold, -22.0f }, { ratio, 5.0f },
            { attack, 0.5f }, { release, 60.0f }, { sideChainHpf, 120.0f }, { output, -0.6f },
            { "fq1on", on }, { "fq1t", bell }, { "fq1f", 500.0f }, { "fq1g", -3.0f }, { "fq1q", 0.9f },
            { "fq2on", on }, { "fq2t", highShelf }, { "fq2f", 4000.0f }, { "fq2g", 2.0f },
            { "fq3on", on }, { "fq3t", bell }, { "fq3f", 2500.0f }, { "fq3q", 1.5f }, { "fq3dyn", on }, { "fq3rng", -5.0f } } },
        { "Fretless Voice",
          { { subFilter, 35.0f }, { mode, steadyMode }, { style, vox }, { threshold, -20.0f }, { ratio, 3.0f }, { attack, 5.0f },
            { release, 200.0f }, { harmonicZone2, 15.0f }, { harmonicZone3, 15.0f }, { output, -2.0f },
            { "fq1on", on }, { "fq1t", lowShelf }, { "fq1f", 100.0f }, { "fq1g", 1.0f },
            { "fq2on", on }, { "fq2t", bell }, { "fq2f", 1100.0f }, { "fq2g", 2.5f }, { "fq2q", 1.4f } } },
        { "Upright Wood",
          { { subFilter, 40.0f }, { lowLock, 55.0f }, { mode, roundMode }, { style, opto }, { threshold, -22.0f }, { ratio, 3.0f },
            { attack, 10.0f }, { release, 250.0f }, { sideChainHpf, 80.0f }, { harmonicZone1, 10.0f }, { output, 0.8f },
            { "fq1on", on }, { "fq1t", bell }, { "fq1f", 100.0f }, { "fq1q", 2.5f }, { "fq1dyn", on }, { "fq1rng", -4.0f },
            { "fq2on", on }, { "fq2t", bell }, { "fq2f", 250.0f }, { "fq2g", -2.0f }, { "fq2q", 1.2f },
            { "fq3on", on }, { "fq3t", bell }, { "fq3f", 1500.0f }, { "fq3g", 2.0f },
            { "fq4on", on }, { "fq4t", lowPass }, { "fq4f", 8000.0f }, { "fq4q", 2.0f } } },
        { "Synth Sub",
          { { subFilter, 20.0f }, { lowLock, 25.0f }, { mode, steadyMode }, { style, clean }, { threshold, -16.0f }, { ratio, 2.0f },
            { attack, 5.0f }, { release, 120.0f }, { harmonicZone1, 40.0f }, { harmonicZone2, 15.0f }, { output, -1.5f },
            { "fq1on", on }, { "fq1t", lowShelf }, { "fq1f", 60.0f }, { "fq1g", 1.5f } } },
        { "Rock Grit",
          { { subFilter, 35.0f }, { mode, punchMode }, { style, fet }, { threshold, -22.0f }, { ratio, 5.0f }, { attack, 10.0f },
            { release, 80.0f }, { drive, 35.0f }, { driveLowLimit, 300.0f }, { driveHighLimit, 5000.0f },
            { harmonicZone2, 20.0f }, { harmonicZone3, 25.0f }, { output, -2.0f },
            { "fq1on", on }, { "fq1t", bell }, { "fq1f", 800.0f }, { "fq1g", 2.0f },
            { "fq2on", on }, { "fq2t", lowPass }, { "fq2f", 7000.0f }, { "fq2q", 2.0f } } },
        { "Dub Weight",
          { { subFilter, 25.0f }, { lowLock, 50.0f }, { mode, roundMode }, { style, opto }, { threshold, -20.0f }, { ratio, 4.0f },
            { attack, 15.0f }, { release, 400.0f }, { sideChainHpf, 80.0f }, { harmonicZone1, 20.0f }, { output, -1.9f },
            { "fq1on", on }, { "fq1t", lowShelf }, { "fq1f", 80.0f }, { "fq1g", 3.0f },
            { "fq2on", on }, { "fq2t", lowPass }, { "fq2f", 1800.0f },
            { "fq3on", on }, { "fq3t", bell }, { "fq3f", 400.0f }, { "fq3g", -2.0f } } },
        { "DI Cleanup",
          { { subFilter, 40.0f }, { mode, steadyMode }, { style, clean }, { ratio, 2.5f }, { attack, 10.0f }, { output, -0.4f },
            { "fq1on", on }, { "fq1t", bell }, { "fq1f", 250.0f }, { "fq1g", -3.0f }, { "fq1q", 1.2f },
            { "fq2on", on }, { "fq2t", bell }, { "fq2f", 3500.0f }, { "fq2q", 1.2f }, { "fq2dyn", on }, { "fq2rng", -4.0f },
            { "fq3on", on }, { "fq3t", lowPass }, { "fq3f", 10000.0f } } },
        { "Mix Glue",
          { { lowLock, 30.0f }, { mode, parallelMode }, { style, fet }, { threshold, -26.0f }, { ratio, 10.0f }, { attack, 5.0f },
            { release, 120.0f }, { mix, 35.0f }, { harmonicZone2, 10.0f }, { output, 0.4f },
            { "fq1on", on }, { "fq1t", bell }, { "fq1f", 300.0f }, { "fq1g", -1.5f } } },
        { "Gentle Leveller",
          { { lowLock, 65.0f }, { mode, roundMode }, { style, opto }, { threshold, -16.0f }, { ratio, 2.5f }, { attack, 10.0f },
            { release, 400.0f }, { sideChainHpf, 80.0f }, { output, -0.7f } } },
        { "Flatwound Thump",
          { { subFilter, 35.0f }, { lowLock, 50.0f }, { mode, roundMode }, { style, opto }, { threshold, -20.0f }, { ratio, 4.0f },
            { attack, 10.0f }, { release, 300.0f }, { sideChainHpf, 80.0f }, { harmonicZone1, 15.0f }, { output, -1.6f },
            { "fq1on", on }, { "fq1t", bell }, { "fq1f", 100.0f }, { "fq1g", 2.5f },
            { "fq2on", on }, { "fq2t", bell }, { "fq2f", 800.0f }, { "fq2g", -2.0f },
            { "fq3on", on }, { "fq3t", lowPass }, { "fq3f", 2500.0f } } },
    };
    // The reference stays valid until the program ends, since the table is a static local, and the
    // language makes its first construction happen once even if two threads arrive together. That
    // matters because hosts may choose a program from threads other than the message thread. The
    // table is const and not changed afterwards, so reading it needs no lock. It must keep at
    // least one row: Presets starts at index 0 and falls back to it without checking that the row
    // exists.
    return table;
}
