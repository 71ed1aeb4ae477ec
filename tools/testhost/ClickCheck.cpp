/*
 * Plays a tone through a loaded plug-in instance, changes settings between blocks and judges how
 * much of the output above 1 kHz each change causes. checkClicks walks the rows of ClickRig, which
 * replays each row from the same stored state for every move and phase, and hands each reading to
 * report. The rig must be built while the instance still has its default settings, and
 * missingParameter must come back empty before anything is measured, because later calls use the
 * parameters without checking them.
 */
#include "ClickCheck.h"
#include "ExpectedParameters.h"
#include "HostChecks.h"
#include "PluginLoader.h"
#include "tests/ClickMeasure.h"

#include <iostream>
#include <vector>

namespace
{
namespace c = test::clicks;

// A change the host makes between two blocks.
struct HostStep
{
    // The kind decides which fields count: name is used for parameter steps only, and label serves
    // the printed result.
    enum Kind
    {
        parameter,     // one of the plug-in's parameters, by name
        hostBypass,    // the wrapper's bypass parameter
        hostBypassCall // processBlockBypassed instead of processBlock from the next block on, or back
    };

    Kind kind;
    juce::String label;
    juce::String name;
    // For hostBypassCall this is a switch: above 0.5 means bypassed.
    float normalised; // the parameter's value as the host sets it; 1 for bypassed
};

// Setup steps are in force before the recording starts and so are not measured; each move gets its
// own reading.
struct HostRow
{
    juce::String name;
    std::vector<HostStep> setup; // before the audio starts
    std::vector<HostStep> moves; // while the tone plays, one after the other
};

// The parameters the rows move, with their ranges as the plug-in declares them.
struct Ranged
{
    // These ranges turn plain values into the host's 0 to 1 values, so they must match the
    // plug-in's. A wrong range would not fail; it would quietly move the parameter to another
    // value.
    const char* name;
    float start, end, skew;
};
constexpr Ranged output { "Output", -12.0f, 12.0f, 1.0f };
constexpr Ranged mix { "Mix", 0.0f, 100.0f, 1.0f };
constexpr Ranged threshold { "Threshold", -60.0f, 0.0f, 1.0f };
constexpr Ranged drive { "Drive", 0.0f, 100.0f, 1.0f };
constexpr Ranged bandFrequency { "EQ 1 Freq", 20.0f, 20000.0f, 0.25f };
constexpr Ranged bandGain { "EQ 1 Gain", -18.0f, 18.0f, 1.0f };
// Choices of two items: the second is 1.
constexpr const char* compressor = "Compressor"; // On, Off
constexpr const char* bypass = "Bypass";         // Active, Bypass
constexpr const char* eqBypass = "EQ Bypass";
constexpr const char* bandOn = "EQ 1 On"; // Off, On
constexpr const char* bandType = "EQ 1 Type"; // Bell first

// Holds the instance by reference, so the instance must outlive the rig. Every run starts by
// undoing what the run before it changed.
class ClickRig
{
public:
    explicit ClickRig (juce::AudioPluginInstance& pluginInstance) : instance (pluginInstance)
    {
        // The state at this moment becomes the starting point of every run, whatever the instance
        // is set to.
        instance.getStateInformation (defaults);
    }

    // As VST3 carries it: the plug-in's own, skewed, normalised value.
    static HostStep to (const Ranged& p, float plain)
    {
        // Output runs from -12 to 12 with no skew, so -12 dB becomes 0.0 and 0 dB becomes 0.5.
        // With a skew of 0.25, 60 Hz on the band's frequency becomes about 0.21.
        return { HostStep::parameter, juce::String (p.name) + " -> " + juce::String (plain), p.name,
                 hostNormalised (plain, p.start, p.end, p.skew, true) };
    }

    static HostStep toChoice (const char* name, float normalised)
    {
        return { HostStep::parameter, juce::String (name) + " -> " + juce::String (normalised), name, normalised };
    }

    std::vector<HostRow> rows() const
    {
        // The band sits at 60 Hz, near the test tone, so that a change of its gain really changes
        // the tone's level.
        const std::vector<HostStep> band { toChoice (bandOn, 1.0f), toChoice (bandType, 0.0f), to (bandFrequency, 60.0f) };
        // EQ Bypass needs a band that does something: with 12 dB of boost already set, switching
        // the equaliser out makes an audible step.
        auto boosted = band;
        boosted.push_back (to (bandGain, 12.0f));
        const HostStep hostBypassOn { HostStep::hostBypass, "host bypass parameter on", {}, 1.0f };
        const HostStep hostBypassOff { HostStep::hostBypass, "host bypass parameter off", {}, 0.0f };
        const HostStep callsOn { HostStep::hostBypassCall, "host calls processBlockBypassed", {}, 1.0f };
        const HostStep callsOff { HostStep::hostBypassCall, "host calls processBlock again", {}, 0.0f };
        // Each row moves a setting one way and then the other, so both directions are measured.
        // The Mix row turns the compressor on (choice 0) with a low threshold, since the tone must
        // be processed for dry and wet to differ.
        return {
            { "Output", {}, { to (output, -12.0f), to (output, 0.0f) } },
            { "Bypass", {}, { toChoice (bypass, 1.0f), toChoice (bypass, 0.0f) } },
            { "EQ band", band, { to (bandGain, 12.0f), to (bandGain, 0.0f) } },
            { "EQ Bypass", boosted, { toChoice (eqBypass, 1.0f), toChoice (eqBypass, 0.0f) } },
            { "Mix", { toChoice (compressor, 0.0f), to (threshold, -30.0f) }, { to (mix, 0.0f), to (mix, 100.0f) } },
            { "Drive", {}, { to (drive, 60.0f), to (drive, 0.0f) } },
            { "Host bypass", {}, { hostBypassOn, hostBypassOff } },
            { "Host bypass call", {}, { callsOn, callsOff } },
        };
    }

    // The name of a parameter some row needs and the instance lacks, or empty.
    juce::String missingParameter() const
    {
        if (instance.getBypassParameter() == nullptr)
            return "the host's bypass";
        for (const auto& row : rows())
            for (const auto* steps : { &row.setup, &row.moves })
                for (const auto& step : *steps)
                    if (step.kind == HostStep::parameter && findParameter (instance, step.name) == nullptr)
                        return step.name;
        // play() sets the compressor in every run, so it is required whatever the rows name.
        return findParameter (instance, compressor) == nullptr ? compressor : juce::String();
    }

    // The worst of the move's readings at the tone's phases.
    c::MoveReading measure (const HostRow& row, size_t move)
    {
        const int at = startOfMove (move);
        // Each phase is a fresh run with the tone's peak placed anew, because the size of a click
        // depends on where in the wave the change falls.
        return c::worstOverPhases (c::phasesPerMove, [&] (int phase)
        {
            const auto left = play (row.setup, [&] (int start)
            {
                // Earlier moves of the row are replayed too, so the second move starts from where
                // the first one left the setting. A move happens only if its start is exactly the
                // start of a block.
                for (size_t m = 0; m <= move; ++m)
                    if (start == startOfMove (m))
                        apply (row.moves[m]);
            }, c::recordingLength (at, hostSampleRate, hostBlockSize), c::peakFor (phase, at, hostSampleRate));
            return c::readMove (c::aboveOneKilohertz (left, hostSampleRate), at, at, hostSampleRate);
        });
    }

    c::MoveReading measureRamp()
    {
        const c::OutputRamp ramp (hostSampleRate, hostBlockSize);
        const auto left = play ({}, [&] (int blockStart)
        {
            if (ramp.stepsAt (blockStart))
                apply (to (output, ramp.dbFrom (blockStart)));
        }, c::recordingLength (ramp.lastStep(), hostSampleRate, hostBlockSize), ramp.firstStep());
        // The reading spans the first to the last step of the ramp, while a single move passes the
        // same position for both ends.
        return c::readMove (c::aboveOneKilohertz (left, hostSampleRate), ramp.firstStep(), ramp.lastStep(), hostSampleRate);
    }

private:
    juce::AudioPluginInstance& instance;
    juce::MemoryBlock defaults;
    bool bypassCalls = false;

    static int startOfMove (size_t move) { return c::moveStart (move, c::moveSeconds, hostSampleRate, hostBlockSize); }

    void apply (const HostStep& step)
    {
        switch (step.kind)
        {
            case HostStep::parameter: findParameter (instance, step.name)->setValueNotifyingHost (step.normalised); break;
            case HostStep::hostBypass: instance.getBypassParameter()->setValueNotifyingHost (step.normalised); break;
            // Nothing is sent to the plug-in here; the flag makes process() take the other call
            // from the coming block on.
            case HostStep::hostBypassCall: bypassCalls = step.normalised > 0.5f; break;
        }
    }

    void process (juce::AudioBuffer<float>& buffer)
    {
        juce::MidiBuffer midi;
        if (bypassCalls)
            instance.processBlockBypassed (buffer, midi);
        else
            instance.processBlock (buffer, midi);
    }

    // From the default settings with the compressor off, the setup made and delivered, then the
    // plug-in prepared again so that it starts from rest: the tone peaking at `peakAt` on both
    // channels, `beforeBlock` called ahead of each block. Returns the left output.
    template <typename BeforeBlock>
    std::vector<float> play (const std::vector<HostStep>& setup, BeforeBlock&& beforeBlock, int length, long long peakAt)
    {
        instance.setStateInformation (defaults.getData(), (int) defaults.getSize());
        // The stored state does not include the rig's own flag, so a run that ended in bypass
        // would otherwise carry over into this one.
        bypassCalls = false;
        apply ({ HostStep::hostBypass, {}, {}, 0.0f });
        // The second item is Off. This comes before the setup so that a row can turn the
        // compressor back on.
        apply (toChoice (compressor, 1.0f));
        for (const auto& step : setup)
            apply (step);
        // The tone is written to channels 0 and 1, so there must be at least two; further input
        // channels stay silent.
        juce::AudioBuffer<float> buffer (std::max (2, instance.getTotalNumInputChannels()), hostBlockSize);
        // Silent blocks give the plug-in time to receive the parameter changes, which a VST3 host
        // hands over with the processing calls.
        for (int b = 0; b < settleBlocks; ++b)
        {
            buffer.clear();
            process (buffer);
        }
        instance.releaseResources();
        instance.prepareToPlay (hostSampleRate, hostBlockSize);

        std::vector<float> left;
        // Whole blocks are played, so the recording may run past the length: 1000 samples in
        // blocks of 512 would give 1024.
        for (int start = 0; start < length; start += hostBlockSize)
        {
            // Runs ahead of process(), so a change made here already applies to this block.
            beforeBlock (start);
            // The buffer still holds the previous block's output, which must not be fed back in.
            buffer.clear();
            for (int i = 0; i < hostBlockSize; ++i)
            {
                const auto v = c::tone (start + i, peakAt, hostSampleRate);
                buffer.setSample (0, i, v);
                buffer.setSample (1, i, v);
            }
            process (buffer);
            left.insert (left.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + hostBlockSize);
        }
        return left;
    }
};

bool report (const juce::String& what, const c::MoveReading& reading, double limitDb)
{
    // The unrounded value decides, so -79.96 against a limit of -80 fails although it prints as
    // -80.0. A NaN reading fails too.
    const bool passed = reading.aroundDb <= limitDb;
    std::cout << (passed ? "PASS " : "FAIL ") << "clicks " << what << ": around " << juce::String (reading.aroundDb, 1)
              << " dBFS above 1 kHz (steady " << juce::String (reading.beforeDb, 1) << " before, "
              << juce::String (reading.afterDb, 1) << " after; limit " << juce::String (limitDb, 1) << ")" << std::endl;
    return passed;
}
} // namespace

bool checkClicks (juce::AudioPluginInstance& instance)
{
    // Has to come before the rig is built, since the rig's constructor stores the instance's
    // state.
    prepareForChecks (instance);
    ClickRig rig (instance);
    if (const auto missing = rig.missingParameter(); missing.isNotEmpty())
    {
        std::cout << "FAIL clicks: no parameter named " << missing << std::endl;
        return false;
    }

    bool ok = true;
    for (const auto& row : rig.rows())
        for (size_t m = 0; m < row.moves.size(); ++m)
        {
            const auto reading = rig.measure (row, m);
            // report() stands left of && so that it runs even after a failure; the other way
            // round, the first FAIL would stop all later measurements.
            ok = report (row.name + ", " + row.moves[m].label, reading, reading.limitDb()) && ok;
        }
    ok = report ("Output ramp 0 -> -12 dB over 1 s", rig.measureRamp(), c::rampDb) && ok;
    instance.releaseResources();
    return ok;
}
