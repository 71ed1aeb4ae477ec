/*
 * Builds the list of rows that the click test runs through. Each add function appends the rows for
 * one part of the processor to the vector that moveTable passes along, using shared setups that
 * put the part under test to work before it is changed. Most rows move one setting and then return
 * it, so both directions are measured; the recall rows change many settings at once. The harmonic
 * rows are entered twice, once for each tone.
 */
#include "MoveTable.h"

#include "dsp/FreeEq.h"

namespace test::clicks
{
namespace
{
using Steps = std::vector<Step>;

using namespace choice;
constexpr int steadyMode = 0, punchMode = 1, roundMode = 2, parallelMode = 3;
// A name's place here is the index its row sends to the style parameter; the names themselves only
// label rows.
const char* const styleNames[] = { "Clean", "Vox", "Opto", "Fet" };

// The learn pass listens for five seconds before its values can be applied.
constexpr double afterLearning = 5.75;

// Band index 0 is the one band that the EQ rows and the A/B row change.
juce::String band1 (const char* field) { return qm::FreeEq::pid (0, field, ids::eqPrefix); }

Step setBand (const char* field, float value) { return set (band1 (field), value); }

Row bandThereAndBack (std::string name, const char* field, float from, float to, Steps setup)
{
    return thereAndBack (std::move (name), band1 (field), from, to, std::move (setup));
}

// -1, which chooses nothing (and so fails the row's move), for a name not in the table.
int programNamed (const char* name)
{
    for (int i = 0; i < Presets::numFactory(); ++i)
        if (Presets::factoryName (i) == name)
            return i;
    return -1;
}

// Unlike thereAndBack, this adds nothing to the setup. The setup must itself end in the state that
// the second move returns to, or the row would not come back to where it began.
Row recallThereAndBack (std::string name, Steps setup, Step there, Step back)
{
    return { std::move (name), std::move (setup), { std::move (there), std::move (back) } };
}

// The compressor working on the tone, some 10 dB into it.
const Steps compressing { set (ids::compressor, compressorOn), set (ids::threshold, -30.0f) };
// All four zones are up, so a row that moves one zone or split does so with the others still
// contributing.
const Steps zonesOn { set (ids::harmonicZone1, 50.0f), set (ids::harmonicZone2, 50.0f), set (ids::harmonicZone3, 50.0f),
                      set (ids::harmonicZone4, 50.0f) };
const Steps driving { set (ids::drive, 60.0f) };
// A bell at 60 Hz, 12 dB up.
const Steps bell { setBand (ids::band::on, on), setBand (ids::band::type, qm::FreeEq::bell),
                   setBand (ids::band::frequency, 60.0f), setBand (ids::band::gain, 12.0f) };

// Later steps win, because setUp applies them in order: bell followed by a gain of 3 dB starts the
// band at 3 dB, not 12.
Steps with (Steps steps, const Steps& more)
{
    steps.insert (steps.end(), more.begin(), more.end());
    return steps;
}

void addCompressorRows (std::vector<Row>& rows)
{
    // The setup gives only the threshold, as the row's own starting value leaves the compressor
    // off. The first move then switches it on with the threshold already at -30 dB.
    rows.push_back (thereAndBack ("CompressorOnOff", ids::compressor, compressorOff, compressorOn, { set (ids::threshold, -30.0f) }));
    rows.push_back (thereAndBack ("Mix", ids::mix, 100.0f, 0.0f, compressing));
    rows.push_back (thereAndBack ("Threshold", ids::threshold, -30.0f, -20.0f, compressing));
    rows.push_back (thereAndBack ("Ratio", ids::ratio, 4.0f, 8.0f, compressing));
    rows.push_back (thereAndBack ("ScHpf", ids::sideChainHpf, 100.0f, 400.0f, compressing));
    rows.push_back (thereAndBack ("ScKey", ids::sideChainKey, internalKey, externalKey, compressing));
    // Each pair of styles is taken once, which makes six rows (0-1, 0-2, 0-3, 1-2, 1-3 and 2-3).
    // The move back covers the opposite direction.
    for (int from = 0; from < 4; ++from)
        for (int to = from + 1; to < 4; ++to)
            rows.push_back (thereAndBack (std::string ("Style") + styleNames[from] + styleNames[to], ids::style, (float) from,
                                          (float) to, compressing));
}

void addHarmonicRows (std::vector<Row>& rows)
{
    const char* zones[] = { ids::harmonicZone1, ids::harmonicZone2, ids::harmonicZone3, ids::harmonicZone4 };
    const char* splits[] = { ids::harmonicSplit1, ids::harmonicSplit2, ids::harmonicSplit3 };
    // Each split moves up an octave and back: 250 to 500 Hz, 700 to 1400 Hz and 2000 to 4000 Hz.
    const float splitFrom[] = { 250.0f, 700.0f, 2000.0f };

    std::vector<Row> harmonic;
    harmonic.push_back (thereAndBack ("HarmMix", ids::harmonicsMix, 100.0f, 0.0f, zonesOn));
    for (int z = 0; z < 4; ++z)
        harmonic.push_back (thereAndBack ("Zone" + std::to_string (z + 1), zones[z], 50.0f, 0.0f, zonesOn));
    // Leaves out zonesOn, so zone 1 comes in from 0 while the other zones stay at the processor's
    // starting values.
    harmonic.push_back (thereAndBack ("ZoneFromNone", ids::harmonicZone1, 0.0f, 50.0f));
    for (int s = 0; s < 3; ++s)
        harmonic.push_back (thereAndBack ("Split" + std::to_string (s + 1), splits[s], splitFrom[s], 2.0f * splitFrom[s], zonesOn));
    harmonic.push_back (thereAndBack ("HarmonicsBypass", ids::harmonicsBypass, active, bypassed, zonesOn));
    harmonic.push_back (thereAndBack ("Drive", ids::drive, 0.0f, 60.0f));
    // The limits and the bypass are moved with the drive held at 60, unlike the row above, which
    // moves the drive itself.
    harmonic.push_back (thereAndBack ("DriveLowLimit", ids::driveLowLimit, 30.0f, 200.0f, driving));
    harmonic.push_back (thereAndBack ("DriveHighLimit", ids::driveHighLimit, 20000.0f, 2000.0f, driving));
    harmonic.push_back (thereAndBack ("DriveBypass", ids::driveBypass, active, bypassed, driving));

    // Taken by value because the copy is renamed after its first use. The 14 rows become 28, and
    // the suffix keeps the names of the two versions apart. The plucked version is measured at one
    // phase only, where the sine is tried at several.
    for (auto row : harmonic)
    {
        rows.push_back (row);
        row.name += "Plucked";
        row.tone = Tone::pluckedLine;
        rows.push_back (row);
    }
}

void addEqRows (std::vector<Row>& rows)
{
    namespace f = ids::band;
    // The starting gain of 0 dB replaces the 12 dB from bell, so the band is switched on but flat
    // when the first move comes.
    rows.push_back (bandThereAndBack ("EqGainFromZero", f::gain, 0.0f, 12.0f, bell));
    rows.push_back (bandThereAndBack ("EqGain", f::gain, 3.0f, 12.0f, bell));
    rows.push_back (bandThereAndBack ("EqFreq", f::frequency, 60.0f, 120.0f, bell));
    rows.push_back (bandThereAndBack ("EqQ", f::q, 1.0f, 4.0f, bell));
    // Starts with the band off, overriding bell, so the first move brings in the whole 12 dB at
    // once.
    rows.push_back (bandThereAndBack ("EqBandOn", f::on, off, on, bell));
    rows.push_back (bandThereAndBack ("EqBandBypass", f::bypass, active, bypassed, bell));
    rows.push_back (bandThereAndBack ("EqTypeLowShelf", f::type, qm::FreeEq::bell, qm::FreeEq::lowShelf, bell));
    rows.push_back (bandThereAndBack ("EqTypeHighPass", f::type, qm::FreeEq::bell, qm::FreeEq::highPass, bell));
    // A dynamic band 3 dB up that works 6 dB down from there on the tone, switched to static and back.
    rows.push_back (bandThereAndBack ("EqDynamicToStatic", f::dynamic, on, off,
                                      with (bell, { setBand (f::gain, 3.0f), setBand (f::range, -6.0f),
                                                    setBand (f::autoThreshold, off), setBand (f::threshold, -40.0f) })));
    // This switch belongs to the whole EQ, so its id is put together from the prefix and a suffix,
    // without a band index.
    rows.push_back (thereAndBack ("EqBypass", juce::String (ids::eqPrefix) + ids::eqBypassSuffix, active, bypassed, bell));
}

void addChainRows (std::vector<Row>& rows)
{
    // Rows without a setup run with the compressor off, as setUp leaves it.
    rows.push_back (thereAndBack ("Output", ids::output, 0.0f, -12.0f));
    rows.push_back (thereAndBack ("LowGain", ids::lowGain, 0.0f, 6.0f));
    rows.push_back (thereAndBack ("LowLock", ids::lowLock, 40.0f, 100.0f));
    rows.push_back (thereAndBack ("LowLockBypass", ids::lowLockBypass, active, bypassed));
    rows.push_back (thereAndBack ("SubFilter", ids::subFilter, 30.0f, 80.0f));
    // The limiter 3 dB into the tone.
    rows.push_back (thereAndBack ("Ceiling", ids::ceiling, -1.0f, -15.0f));
    // Uses the lower ceiling of the row above, so the limiter is holding the tone down at the
    // moment it is switched off.
    rows.push_back (thereAndBack ("LimiterOnOff", ids::limiter, on, off, { set (ids::ceiling, -15.0f) }));
    rows.push_back (thereAndBack ("Bypass", ids::bypass, active, bypassed));
}

void addRecallRows (std::vector<Row>& rows)
{
    const auto defaults = programNamed ("Default"), fingerstyle = programNamed ("Fingerstyle Round");
    const auto startHere = programNamed ("Start Here"), rockGrit = programNamed ("Rock Grit");
    // The setup loads the same preset that the second move returns to, so both moves are full
    // recalls between two known presets.
    rows.push_back (recallThereAndBack ("PresetDefaultFingerstyle", { program (defaults) }, program (fingerstyle), program (defaults)));
    rows.push_back (recallThereAndBack ("PresetStartHereRockGrit", { program (startHere) }, program (rockGrit), program (startHere)));

    // Slot B: 6 dB quieter, 3 dB more low end and a bell at 60 Hz 6 dB up.
    const Steps slotB { abSwitch(), set (ids::output, -6.0f), set (ids::lowGain, 3.0f), setBand (ids::band::on, on),
                        setBand (ids::band::frequency, 60.0f), setBand (ids::band::gain, 6.0f) };
    // The setup's own switch comes first, so the values after it are made in slot B and B is live
    // when the audio starts. The first move therefore goes to A and the second returns to B.
    rows.push_back (recallThereAndBack ("AbSwitch", slotB, abSwitch(), abSwitch()));

    // Every mode's settings in turn; Round's are applied by the timer's tick after its setup.
    rows.push_back (recallThereAndBack ("ModeSteadyPunch", with (compressing, { set (ids::mode, steadyMode) }), mode (punchMode),
                                        mode (steadyMode)));
    // A plain set is enough in the setup, because setUp calls applyModePreset after each step.
    // Nothing does that while the tone plays, so the moves use mode(), which makes the call
    // itself.
    rows.push_back (recallThereAndBack ("ModeRoundParallel", with (compressing, { set (ids::mode, roundMode) }), mode (parallelMode),
                                        mode (roundMode)));

    // A learn pass over the tone, applied mid-note with the compressor working: the steady tone
    // gives a threshold and ratio well away from -30 dB and 4:1.
    rows.push_back ({ "Learn", with (compressing, { set (ids::learn, on) }), { learnt() }, Tone::sine, afterLearning });
}
} // namespace

// The test uses the row names as gtest case names, so each must be unique and hold only letters,
// digits or underscores. Every move is measured at three sample rates and three block sizes, so a
// new row with two moves adds 18 readings.
std::vector<Row> moveTable()
{
    std::vector<Row> rows;
    addChainRows (rows);
    addCompressorRows (rows);
    addHarmonicRows (rows);
    addEqRows (rows);
    addRecallRows (rows);
    return rows;
}
} // namespace test::clicks
