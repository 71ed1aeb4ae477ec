/*
 * Builds the parameter list one call at a time, in the order in which the parameters are
 * registered. Each call gives an id, a display name, a range or a list of choice texts, and a
 * default from `defaults`. The equaliser appends its own group near the end, between the fixed
 * parameters.
 */
#include "processor/BassProcessor.h"
#include "params/ParamDefaults.h"
#include "params/ParamMakers.h"

using qm::params::addChoice;
using qm::params::addFloat;

juce::AudioProcessorValueTreeState::ParameterLayout BassProcessor::layout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout l;
    // A choice's value is the index of its text: 0 means running in this list but off in offOn.
    // Swapping the lists, or reordering texts, would change what a saved value means.
    const juce::StringArray activeBypass { "Active", "Bypass" };
    const juce::StringArray offOn { "Off", "On" };

    addChoice (l, ids::bypass, "Bypass", activeBypass, defaults::bypass);
    // The four numbers are minimum, maximum, step and skew; a skew of 1 spreads the range evenly.
    addFloat (l, ids::subFilter, "Sub Filter", 20.0f, 80.0f, 1.0f, 1.0f, defaults::subFilter, "Hz");
    addFloat (l, ids::lowLock, "Low Lock", 0.0f, 100.0f, 1.0f, 1.0f, defaults::lowLock, "%");
    addFloat (l, ids::lowGain, "Low Gain", -6.0f, 12.0f, 0.1f, 1.0f, defaults::lowGain, "dB");
    addChoice (l, ids::lowAutoGain, "Low Auto Gain", offOn, defaults::lowAutoGain);
    // On comes first here, so index 0 is on, the reverse of the Limiter's offOn.
    addChoice (l, ids::compressor, "Compressor", { "On", "Off" }, defaults::compressor);
    addChoice (l, ids::mode, "Mode", { "Steady", "Punch", "Round", "Parallel" }, defaults::mode);
    addChoice (l, ids::style, "Style", { "Clean", "Vox", "Opto", "FET" }, defaults::style);
    addFloat (l, ids::threshold, "Threshold", -60.0f, 0.0f, 0.1f, 1.0f, defaults::threshold, "dB");
    // A skew below 1 gives the low end more travel: at 0.45 mid-travel is 0.5^(1/0.45) = 0.21 of
    // the range, about 5:1 instead of 10.5:1.
    addFloat (l, ids::ratio, "Ratio", 1.0f, 20.0f, 0.1f, 0.45f, defaults::ratio, ":1");
    addFloat (l, ids::attack, "Attack", 0.02f, 200.0f, 0.01f, 0.3f, defaults::attack, "ms");
    addFloat (l, ids::release, "Release", 10.0f, 2000.0f, 1.0f, 0.4f, defaults::release, "ms");
    addFloat (l, ids::mix, "Mix", 0.0f, 100.0f, 1.0f, 1.0f, defaults::mix, "%");
    addFloat (l, ids::sideChainHpf, "SC HPF", 20.0f, 400.0f, 1.0f, 0.5f, defaults::sideChainHpf, "Hz");
    addChoice (l, ids::learn, "Learn", { "Learn", "Listening" }, defaults::learn);
    addFloat (l, ids::harmonicsMix, "Harm Mix", 0.0f, 100.0f, 1.0f, 1.0f, defaults::harmonicsMix, "%");
    addFloat (l, ids::drive, "Drive", 0.0f, 100.0f, 1.0f, 1.0f, defaults::drive, "%");
    // The three splits share one range, and the layout does not keep them in ascending order.
    addFloat (l, ids::harmonicSplit1, "Harm Split 1", 120.0f, 6000.0f, 1.0f, 0.4f, defaults::harmonicSplit1, "Hz");
    addFloat (l, ids::harmonicSplit2, "Harm Split 2", 120.0f, 6000.0f, 1.0f, 0.4f, defaults::harmonicSplit2, "Hz");
    addFloat (l, ids::harmonicSplit3, "Harm Split 3", 120.0f, 6000.0f, 1.0f, 0.4f, defaults::harmonicSplit3, "Hz");
    addFloat (l, ids::harmonicZone1, "Harm Zone 1", 0.0f, 100.0f, 1.0f, 1.0f, defaults::harmonicZone1, "%");
    addFloat (l, ids::harmonicZone2, "Harm Zone 2", 0.0f, 100.0f, 1.0f, 1.0f, defaults::harmonicZone2, "%");
    addFloat (l, ids::harmonicZone3, "Harm Zone 3", 0.0f, 100.0f, 1.0f, 1.0f, defaults::harmonicZone3, "%");
    addFloat (l, ids::harmonicZone4, "Harm Zone 4", 0.0f, 100.0f, 1.0f, 1.0f, defaults::harmonicZone4, "%");
    // The two limits overlap between 200 and 2000 Hz, so the low one can be set above the high
    // one.
    addFloat (l, ids::driveLowLimit, "Drive Low Limit", 30.0f, 2000.0f, 1.0f, 0.4f, defaults::driveLowLimit, "Hz");
    addFloat (l, ids::driveHighLimit, "Drive High Limit", 200.0f, 20000.0f, 10.0f, 0.4f, defaults::driveHighLimit, "Hz");
    addChoice (l, ids::limiter, "Limiter", offOn, defaults::limiter);
    addFloat (l, ids::ceiling, "Ceiling", -18.0f, 0.0f, 0.1f, 1.0f, defaults::ceiling, "dB");
    addFloat (l, ids::output, "Output", -12.0f, 12.0f, 0.1f, 1.0f, defaults::output, "dB");
    addChoice (l, ids::lowLockBypass, "Low Lock (bypass)", activeBypass, defaults::lowLockBypass);
    addChoice (l, ids::harmonicsBypass, "Harmonics (bypass)", activeBypass, defaults::harmonicsBypass);
    addChoice (l, ids::driveBypass, "Drive (bypass)", activeBypass, defaults::driveBypass);

    // SpectrumShare::prepare builds its ids from the same prefix to look these parameters up, so
    // both sides must keep using ids::eqPrefix.
    qm::DynEq::addParams (l, ids::eqPrefix, "EQ");

    // Last, so that hosts and saved states find every older parameter at its place.
    addChoice (l, ids::sideChainKey, "SC Key", { "Internal", "External" }, defaults::sideChainKey);
    addChoice (l, ids::levelMatch, "Level Match", offOn, defaults::levelMatch);
    return l;
}
