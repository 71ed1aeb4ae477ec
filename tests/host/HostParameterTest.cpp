#include "processor/BassProcessor.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
struct SeenParameter
{
    juce::String name;
    float normalisedDefault = 0.0f;
};

// The plug-in's parameters as a host sees them, from `deepline-testhost params`.
std::vector<SeenParameter> hostedParameters (const juce::StringArray& target)
{
    juce::StringArray command { DEEPLINE_TESTHOST_BINARY, "params" };
    command.addArray (target);
    juce::ChildProcess host;
    if (! host.start (command, juce::ChildProcess::wantStdOut))
        return {};

    std::vector<SeenParameter> result;
    for (const auto& line : juce::StringArray::fromLines (host.readAllProcessOutput()))
    {
        const auto fields = juce::StringArray::fromTokens (line, "\t", "");
        if (fields.size() >= 3 && fields[0].containsOnly ("0123456789"))
            result.push_back ({ fields[1], fields[2].getFloatValue() });
    }
    host.waitForProcessToFinish (60000);
    return result;
}

// VST3 carries the plug-in's skewed normalised values; an LV2 host normalises the plain range linearly.
std::vector<SeenParameter> ownParameters (BassProcessor& processor, bool skewed)
{
    std::vector<SeenParameter> result;
    for (auto* parameter : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        const auto& range = ranged->getNormalisableRange();
        const auto plain = ranged->convertFrom0to1 (ranged->getDefaultValue());
        result.push_back ({ parameter->getName (256), skewed ? ranged->getDefaultValue() : (plain - range.start) / (range.end - range.start) });
    }
    return result;
}

void expectSameParameters (const std::vector<SeenParameter>& hosted, const std::vector<SeenParameter>& own)
{
    ASSERT_EQ (hosted.size(), own.size());
    for (size_t i = 0; i < own.size(); ++i)
    {
        EXPECT_EQ (hosted[i].name, own[i].name) << "parameter " << i;
        EXPECT_NEAR (hosted[i].normalisedDefault, own[i].normalisedDefault, 1.0e-5f) << own[i].name;
    }
}

// Every parameter's value as the plug-in told jalv after running for a moment, by identifier.
std::map<juce::String, float> jalvControls (const juce::File& stateFolder = {})
{
    juce::StringArray command { DEEPLINE_JALV_SCRIPT, DEEPLINE_LV2_URI_TEXT, DEEPLINE_LV2_FOLDER };
    if (stateFolder != juce::File())
        command.add (stateFolder.getFullPathName());
    juce::ChildProcess host;
    if (! host.start (command, juce::ChildProcess::wantStdOut))
        return {};

    std::map<juce::String, float> controls;
    for (const auto& line : juce::StringArray::fromLines (host.readAllProcessOutput()))
        if (line.contains (" = "))
            controls[line.upToFirstOccurrenceOf (" = ", false, false)] = line.fromFirstOccurrenceOf (" = ", false, false).getFloatValue();
    host.waitForProcessToFinish (60000);
    return controls;
}

// Every parameter of the processor has its control in jalv, at the processor's value.
void expectJalvHolds (const std::map<juce::String, float>& controls, BassProcessor& processor)
{
    ASSERT_EQ (controls.size(), processor.getParameters().size());
    for (auto* parameter : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        const auto found = controls.find (ranged->paramID);
        ASSERT_NE (found, controls.end()) << ranged->paramID;
        EXPECT_NEAR (found->second, ranged->convertFrom0to1 (ranged->getValue()), 1.0e-4f) << ranged->paramID;
    }
}

// A state folder as jalv saves one: its manifest and the state, the processor's state as the
// framework's LV2 wrapper stores it. In the test program's private temporary folder.
juce::File jalvStateFolder (BassProcessor& processor)
{
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    const juce::String uri (DEEPLINE_LV2_URI_TEXT);
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("jalv-state");
    folder.createDirectory();
    folder.getChildFile ("manifest.ttl").replaceWithText (
        "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
        "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
        "<state.ttl> a pset:Preset ; lv2:appliesTo <" + uri + "> ; rdfs:seeAlso <state.ttl> .\n");
    folder.getChildFile ("state.ttl").replaceWithText (
        "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
        "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
        "<> a pset:Preset ; lv2:appliesTo <" + uri + "> ;\n"
        "  state:state [ <" + uri + ":StateString> \"" + state.toBase64Encoding() + "\" ] .\n");
    return folder;
}

TEST (HostedParameters, Vst3MatchesTheLayoutInOrderNameAndDefault)
{
    BassProcessor processor;
    expectSameParameters (hostedParameters ({ "vst3", DEEPLINE_VST3_BUNDLE }), ownParameters (processor, true));
}

TEST (HostedParameters, Lv2HasEveryParameterWithItsNameAndDefault)
{
    // lilv lists parameters sorted by identifier, so both lists are compared in name order.
    const auto byName = [] (std::vector<SeenParameter> list)
    {
        std::stable_sort (list.begin(), list.end(), [] (const auto& a, const auto& b) { return a.name < b.name; });
        return list;
    };
    BassProcessor processor;
    expectSameParameters (byName (hostedParameters ({ "lv2", DEEPLINE_LV2_URI_TEXT, DEEPLINE_LV2_FOLDER })),
                          byName (ownParameters (processor, false)));
}

// An LV2 host learns a value only from the plug-in: without being told, it shows, automates and
// stores zeros.
TEST (HostedParameters, Lv2HostHoldsEveryDefaultOnceThePluginRuns)
{
    BassProcessor processor;
    expectJalvHolds (jalvControls(), processor);
}

TEST (HostedParameters, Lv2HostHoldsTheRestoredValuesAfterARestore)
{
    BassProcessor processor;
    const std::pair<const char*, float> changes[] = { { ids::threshold, -31.5f }, { ids::ratio, 7.0f },
                                                      { ids::subFilter, 45.0f }, { ids::style, 3.0f },
                                                      { "fq2f", 440.0f }, { "fq2on", 1.0f } };
    for (const auto& [id, value] : changes)
    {
        auto* parameter = processor.parameters().getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }
    expectJalvHolds (jalvControls (jalvStateFolder (processor)), processor);
}
} // namespace
