/*
 * Holds the processor's parameter list to a written table. Small functions build the expected rows
 * as plain data, one test joins them in host order, and each row is compared with the parameter at
 * the same index of a new processor, so contents and order are both fixed. The other tests check
 * that values read back as plain numbers, how band identifiers are spelled and how a skewed range
 * maps. Tests that need a processor build their own, so no setting carries over.
 */
#include "TestHelpers.h"
#include "dsp/FreeEq.h"

#include <gtest/gtest.h>

namespace
{
// One row serves both kinds of parameter, and an empty `items` is what marks a float, so a choice
// row needs at least one item or expectParameter would check it as a float.
struct Expected
{
    juce::String id;
    juce::String name;
    float start, end, step, skew, defaultValue; // choices: start 0, end items - 1, default index
    juce::String label;
    juce::StringArray items;                    // empty for float parameters
};

Expected flt (juce::String id, juce::String name, float start, float end, float step, float skew,
              float def, juce::String label = {})
{
    return { std::move (id), std::move (name), start, end, step, skew, def, std::move (label), {} };
}

Expected choice (juce::String id, juce::String name, juce::StringArray items, int def)
{
    // The end follows from the items: the four of "mode" give a range of 0 to 3. For a choice,
    // expectParameter compares the items and the default index, not these range numbers.
    return { std::move (id), std::move (name), 0.0f, (float) (items.size() - 1), 1.0f, 1.0f, (float) def, {},
             std::move (items) };
}

const juce::StringArray activeBypass { "Active", "Bypass" };
const juce::StringArray offOn { "Off", "On" };
const juce::StringArray manualAuto { "Manual", "Auto" };

std::vector<Expected> mainTable()
{
    // Rows are matched by index, so one put in or moved here shifts the place of those after it.
    // "compon" lists On first: its index 0 means the compressor runs and 1 turns it off, the
    // reverse of the rows built on offOn.
    return {
        choice ("bypass", "Bypass", activeBypass, 0),
        flt ("sub", "Sub Filter", 20, 80, 1, 1, 30, "Hz"),
        flt ("lock", "Low Lock", 0, 100, 1, 1, 40, "%"),
        flt ("lowgain", "Low Gain", -6, 12, 0.1f, 1, 0, "dB"),
        choice ("lowauto", "Low Auto Gain", offOn, 1),
        choice ("compon", "Compressor", { "On", "Off" }, 0),
        choice ("mode", "Mode", { "Steady", "Punch", "Round", "Parallel" }, 0),
        choice ("style", "Style", { "Clean", "Vox", "Opto", "FET" }, 1),
        flt ("thr", "Threshold", -60, 0, 0.1f, 1, -18, "dB"),
        flt ("ratio", "Ratio", 1, 20, 0.1f, 0.45f, 4, ":1"),
        flt ("att", "Attack", 0.02f, 200, 0.01f, 0.3f, 25, "ms"),
        flt ("rel", "Release", 10, 2000, 1, 0.4f, 150, "ms"),
        flt ("mix", "Mix", 0, 100, 1, 1, 100, "%"),
        flt ("sc", "SC HPF", 20, 400, 1, 0.5f, 100, "Hz"),
        choice ("learn", "Learn", { "Learn", "Listening" }, 0),
        flt ("harm", "Harm Mix", 0, 100, 1, 1, 100, "%"),
        flt ("drive", "Drive", 0, 100, 1, 1, 0, "%"),
        flt ("hz1", "Harm Split 1", 120, 6000, 1, 0.4f, 250, "Hz"),
        flt ("hz2", "Harm Split 2", 120, 6000, 1, 0.4f, 700, "Hz"),
        flt ("hz3", "Harm Split 3", 120, 6000, 1, 0.4f, 2000, "Hz"),
        flt ("ha1", "Harm Zone 1", 0, 100, 1, 1, 0, "%"),
        flt ("ha2", "Harm Zone 2", 0, 100, 1, 1, 0, "%"),
        flt ("ha3", "Harm Zone 3", 0, 100, 1, 1, 0, "%"),
        flt ("ha4", "Harm Zone 4", 0, 100, 1, 1, 0, "%"),
        flt ("drvlo", "Drive Low Limit", 30, 2000, 1, 0.4f, 30, "Hz"),
        flt ("drvhi", "Drive High Limit", 200, 20000, 10, 0.4f, 20000, "Hz"),
        choice ("lim", "Limiter", offOn, 1),
        flt ("ceil", "Ceiling", -18, 0, 0.1f, 1, -1, "dB"),
        flt ("out", "Output", -12, 12, 0.1f, 1, 0, "dB"),
        choice ("lockbyp", "Low Lock (bypass)", activeBypass, 0),
        choice ("harmbyp", "Harmonics (bypass)", activeBypass, 0),
        choice ("drivebyp", "Drive (bypass)", activeBypass, 0),
    };
}

std::vector<Expected> equaliserTable()
{
    std::vector<Expected> rows { choice ("fqbyp", "EQ Bypass", activeBypass, 0) };

    for (int b = 1; b <= 8; ++b)
    {
        const juce::String id = "fq" + juce::String (b), name = "EQ " + juce::String (b) + " ";
        rows.push_back (choice (id + "on", name + "On", offOn, 0));
        rows.push_back (flt (id + "f", name + "Freq", 20, 20000, 1, 0.25f, 1000, "Hz"));
        rows.push_back (flt (id + "g", name + "Gain", -18, 18, 0.1f, 1, 0, "dB"));
        rows.push_back (flt (id + "q", name + "Q", 0.3f, 30, 0.01f, 0.4f, 1));
        rows.push_back (choice (id + "byp", name + "Bypass", activeBypass, 0));
        rows.push_back (choice (id + "t", name + "Type",
                                { "Bell", "Low Shelf", "High Shelf", "High Pass", "Low Pass", "Air" }, 0));
    }

    // A second pass, because the dynamic fields stand after the plain fields of all eight bands:
    // "fq1dyn" follows "fq8t", not "fq1t". Joining the two loops would change the host order.
    for (int b = 1; b <= 8; ++b)
    {
        const juce::String id = "fq" + juce::String (b), name = "EQ " + juce::String (b) + " ";
        rows.push_back (choice (id + "dyn", name + "Dynamic", offOn, 0));
        rows.push_back (flt (id + "rng", name + "Range", -18, 18, 0.1f, 1, -6, "dB"));
        rows.push_back (flt (id + "thr", name + "Threshold", -70, 0, 0.1f, 1, -30, "dB"));
        rows.push_back (choice (id + "athr", name + "Auto Threshold", manualAuto, 1));
        rows.push_back (flt (id + "att", name + "Attack", 0.1f, 200, 0.1f, 0.35f, 10, "ms"));
        rows.push_back (flt (id + "rel", name + "Release", 10, 2000, 1, 0.4f, 150, "ms"));
        rows.push_back (choice (id + "arel", name + "Auto Release", manualAuto, 1));
        rows.push_back (choice (id + "aatt", name + "Auto Attack", manualAuto, 1));
    }
    return rows;
}

// Added after the equaliser, so that the older parameters keep their places.
std::vector<Expected> laterTable()
{
    return { choice ("sckey", "SC Key", { "Internal", "External" }, 0), choice ("match", "Level Match", { "Off", "On" }, 0) };
}

// A failed ASSERT leaves only this function, so the caller's loop still goes on to the remaining
// parameters.
void expectParameter (juce::AudioProcessorParameter& param, const Expected& e)
{
    SCOPED_TRACE (e.id.toStdString());
    auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (&param);
    ASSERT_NE (withId, nullptr);
    EXPECT_EQ (withId->paramID, e.id);
    EXPECT_EQ (withId->getVersionHint(), 1);
    EXPECT_EQ (param.getName (100), e.name);
    EXPECT_TRUE (param.isAutomatable());
    EXPECT_FALSE (param.isMetaParameter());
    EXPECT_FALSE (param.isOrientationInverted());
    EXPECT_EQ (param.getCategory(), juce::AudioProcessorParameter::genericParameter);

    if (e.items.isEmpty())
    {
        auto* f = dynamic_cast<juce::AudioParameterFloat*> (&param);
        ASSERT_NE (f, nullptr) << "expected a float parameter";
        const auto& r = f->getNormalisableRange();
        EXPECT_FLOAT_EQ (r.start, e.start);
        EXPECT_FLOAT_EQ (r.end, e.end);
        EXPECT_FLOAT_EQ (r.interval, e.step);
        EXPECT_FLOAT_EQ (r.skew, e.skew);
        EXPECT_FALSE (r.symmetricSkew);
        EXPECT_FLOAT_EQ (f->get(), e.defaultValue);
        // The default is read in two ways: get() above is the value a new processor starts with,
        // while getDefaultValue() is the normalised default, turned back into plain units by the
        // range.
        EXPECT_FLOAT_EQ (r.convertFrom0to1 (param.getDefaultValue()), e.defaultValue);
        EXPECT_EQ (param.getLabel(), e.label);
        return;
    }

    auto* c = dynamic_cast<juce::AudioParameterChoice*> (&param);
    ASSERT_NE (c, nullptr) << "expected a choice parameter";
    EXPECT_EQ (c->choices, e.items);
    EXPECT_EQ (c->getIndex(), (int) e.defaultValue);
}
} // namespace

TEST (Parameters, MatchTheTablesInHostOrder)
{
    BassProcessor processor;
    auto expected = mainTable();
    for (const auto& table : { equaliserTable(), laterTable() })
        expected.insert (expected.end(), table.begin(), table.end());

    const auto& params = processor.getParameters();
    // Both sizes are settled before the loop, which uses one index for both lists: 32 main rows, 1
    // + 8 * 6 + 8 * 8 = 113 for the equaliser and 2 later ones make 147.
    ASSERT_EQ (params.size(), 147);
    ASSERT_EQ (expected.size(), 147u);
    for (size_t i = 0; i < expected.size(); ++i)
        expectParameter (*params[(int) i], expected[i]);
}

// Reads must give the item's index, not the normalised value: "style" at its default is 1, where
// the normalised value would be 1/3.
TEST (Parameters, AudioThreadReadsChoicesAsIndices)
{
    BassProcessor processor;
    const std::pair<const char*, float> defaults[] = {
        { "compon", 0.0f }, { "lim", 1.0f }, { "lowauto", 1.0f }, { "style", 1.0f }, { "fq3t", 0.0f },
    };
    for (const auto& [id, value] : defaults)
        EXPECT_EQ (test::getParam (processor, id), value) << id;

    test::setParam (processor, "fq3t", 5.0f);
    EXPECT_EQ (test::getParam (processor, "fq3t"), 5.0f);
}

TEST (Parameters, BandIdentifiers)
{
    // Bands count from 0 in the call and from 1 in the identifier, so band 7 gives "fq8".
    const std::tuple<int, const char*, const char*> cases[] = {
        { 0, "on", "fq1on" }, { 7, "t", "fq8t" }, { 0, "f", "fq1f" }, { 7, "aatt", "fq8aatt" },
    };
    for (const auto& [band, field, id] : cases)
        EXPECT_EQ (qm::FreeEq::pid (band, field, "fq"), juce::String (id));
}

TEST (Parameters, RatioSkewGivesLowEndMoreTravel)
{
    BassProcessor processor;
    auto* ratio = processor.parameters().getParameter ("ratio");
    // With a skew of 0.45, half the travel is 0.5 ^ (1 / 0.45), about 0.214 of the range: 1 + 19 *
    // 0.214 is about 5.07, which the 0.1 step rounds to 5.1. An unskewed range would give 10.5.
    ratio->setValueNotifyingHost (0.5f);
    EXPECT_NEAR (test::getParam (processor, "ratio"), 5.1f, 1.0e-5f);
}
