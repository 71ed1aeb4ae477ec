#include "processor/BassProcessor.h"
#include "dsp/ParamMakers.h"

using qm::params::addChoice;
using qm::params::addFloat;

juce::AudioProcessorValueTreeState::ParameterLayout BassProcessor::layout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout l;
    const juce::StringArray activeBypass { "Active", "Bypass" };
    const juce::StringArray offOn { "Off", "On" };

    addChoice (l, ids::bypass, "Bypass", activeBypass, 0);
    addFloat (l, ids::sub, "Sub Filter", 20.0f, 80.0f, 1.0f, 1.0f, 30.0f, "Hz");
    addFloat (l, ids::lock, "Low Lock", 0.0f, 100.0f, 1.0f, 1.0f, 40.0f, "%");
    addFloat (l, ids::lowgain, "Low Gain", -6.0f, 12.0f, 0.1f, 1.0f, 0.0f, "dB");
    addChoice (l, ids::lowauto, "Low Auto Gain", offOn, 1);
    addChoice (l, ids::compon, "Compressor", { "On", "Off" }, 0);
    addChoice (l, ids::mode, "Mode", { "Steady", "Punch", "Round", "Parallel" }, 0);
    addChoice (l, ids::style, "Style", { "Clean", "Vox", "Opto", "FET" }, 1);
    addFloat (l, ids::thr, "Threshold", -60.0f, 0.0f, 0.1f, 1.0f, -18.0f, "dB");
    addFloat (l, ids::ratio, "Ratio", 1.0f, 20.0f, 0.1f, 0.45f, 4.0f, ":1");
    addFloat (l, ids::att, "Attack", 0.02f, 200.0f, 0.01f, 0.3f, 25.0f, "ms");
    addFloat (l, ids::rel, "Release", 10.0f, 2000.0f, 1.0f, 0.4f, 150.0f, "ms");
    addFloat (l, ids::mix, "Mix", 0.0f, 100.0f, 1.0f, 1.0f, 100.0f, "%");
    addFloat (l, ids::sc, "SC HPF", 20.0f, 400.0f, 1.0f, 0.5f, 100.0f, "Hz");
    addChoice (l, ids::learn, "Learn", { "Learn", "Listening" }, 0);
    addFloat (l, ids::harm, "Harm Mix", 0.0f, 100.0f, 1.0f, 1.0f, 100.0f, "%");
    addFloat (l, ids::drive, "Drive", 0.0f, 100.0f, 1.0f, 1.0f, 0.0f, "%");
    addFloat (l, ids::hz1, "Harm Split 1", 120.0f, 6000.0f, 1.0f, 0.4f, 250.0f, "Hz");
    addFloat (l, ids::hz2, "Harm Split 2", 120.0f, 6000.0f, 1.0f, 0.4f, 700.0f, "Hz");
    addFloat (l, ids::hz3, "Harm Split 3", 120.0f, 6000.0f, 1.0f, 0.4f, 2000.0f, "Hz");
    addFloat (l, ids::ha1, "Harm Zone 1", 0.0f, 100.0f, 1.0f, 1.0f, 0.0f, "%");
    addFloat (l, ids::ha2, "Harm Zone 2", 0.0f, 100.0f, 1.0f, 1.0f, 0.0f, "%");
    addFloat (l, ids::ha3, "Harm Zone 3", 0.0f, 100.0f, 1.0f, 1.0f, 0.0f, "%");
    addFloat (l, ids::ha4, "Harm Zone 4", 0.0f, 100.0f, 1.0f, 1.0f, 0.0f, "%");
    addFloat (l, ids::drvlo, "Drive Low Limit", 30.0f, 2000.0f, 1.0f, 0.4f, 30.0f, "Hz");
    addFloat (l, ids::drvhi, "Drive High Limit", 200.0f, 20000.0f, 10.0f, 0.4f, 20000.0f, "Hz");
    addChoice (l, ids::lim, "Limiter", offOn, 1);
    addFloat (l, ids::ceil, "Ceiling", -18.0f, 0.0f, 0.1f, 1.0f, -1.0f, "dB");
    addFloat (l, ids::out, "Output", -12.0f, 12.0f, 0.1f, 1.0f, 0.0f, "dB");
    addChoice (l, ids::lockbyp, "Low Lock (bypass)", activeBypass, 0);
    addChoice (l, ids::harmbyp, "Harmonics (bypass)", activeBypass, 0);
    addChoice (l, ids::drivebyp, "Drive (bypass)", activeBypass, 0);

    qm::DynEq::addParams (l, ids::eqPrefix, "EQ", true);
    return l;
}
