#include "processor/BassProcessor.h"

#include <gtest/gtest.h>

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
} // namespace
