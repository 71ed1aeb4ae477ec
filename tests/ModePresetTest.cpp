/*
 * Checks when a change of the `mode` parameter makes `applyModePreset` write the six preset
 * settings, and when it must write nothing. A listener logs the parameter events during one call
 * of that function as plain text, and the tests compare the log with a fixed list; the values
 * reached are read back separately. Each test first settles a starting mode with `adopt`, because
 * a new processor's first tick writes nothing, and then records a later tick through `select` or
 * `tick`. Each test gets its own processor, but the cases looped inside a test share one.
 */
#include "TestHelpers.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
enum Mode { steadyMode = 0, punchMode = 1, roundMode = 2, parallelMode = 3 };

// Records every value change and gesture of every parameter, in the order they happen.
class ParameterEvents : private juce::AudioProcessorParameter::Listener
{
public:
    // Listens from here until destruction, so the processor must outlive this object; the
    // destructor unregisters it, or the parameters would keep a dangling pointer.
    explicit ParameterEvents (BassProcessor& p) : parameters (p.getParameters())
    {
        for (auto* parameter : parameters)
            parameter->addListener (this);
    }

    ~ParameterEvents() override
    {
        for (auto* parameter : parameters)
            parameter->removeListener (this);
    }

    std::vector<juce::String> events;

private:
    juce::Array<juce::AudioProcessorParameter*> parameters;

    juce::String idOf (int index) const
    {
        auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameters[index]);
        // A parameter without an ID is logged by its index, so an unexpected write still shows up
        // in the comparison.
        return withId != nullptr ? withId->paramID : juce::String (index);
    }

    // The value is dropped: the log proves which writes happen and in what order, not what they
    // write.
    void parameterValueChanged (int index, float) override { events.push_back ("set " + idOf (index)); }

    void parameterGestureChanged (int index, bool starting) override
    {
        events.push_back ((starting ? "begin " : "end ") + idOf (index));
    }
};

class ModePreset : public ::testing::Test
{
protected:
    BassProcessor processor;

    // The first tick after construction adopts the current mode without applying it.
    void adopt (int mode)
    {
        test::setParam (processor, "mode", (float) mode);
        processor.applyModePreset();
    }

    // Changes the mode the way the user would and returns what the next tick writes.
    std::vector<juce::String> select (int mode)
    {
        test::setParam (processor, "mode", (float) mode);
        // Created after the mode is set, so the test's own "set mode" stays out of the log and
        // only the tick's writes are returned.
        ParameterEvents recorder (processor);
        processor.applyModePreset();
        return recorder.events;
    }

    std::vector<juce::String> tick()
    {
        ParameterEvents recorder (processor);
        processor.applyModePreset();
        return recorder.events;
    }
};

// Compared as a whole, so an extra, missing or reordered event fails: six settings with three
// events each make 18.
const std::vector<juce::String> presetWrites {
    "begin style", "set style", "end style", "begin ratio", "set ratio", "end ratio",
    "begin att",   "set att",   "end att",   "begin rel",   "set rel",   "end rel",
    "begin mix",   "set mix",   "end mix",   "begin sc",    "set sc",    "end sc",
};
} // namespace

TEST_F (ModePreset, SelectingAModeWritesItsSixSettingsEachInAGesture)
{
    struct Case
    {
        int from, to;
        float style, ratio, att, rel, mix, sc;
    };
    // The rows run on one processor. Row 2 starts in the parallel mode left by row 1, so its
    // `adopt` is a real change that writes the steady preset; the settings are therefore
    // overwritten after `adopt`, not before.
    const Case cases[] = {
        { steadyMode, parallelMode, 3.0f, 10.0f, 5.0f, 120.0f, 50.0f, 100.0f },
        { steadyMode, punchMode, 3.0f, 4.0f, 45.0f, 80.0f, 100.0f, 100.0f },
        { steadyMode, roundMode, 2.0f, 3.0f, 10.0f, 300.0f, 100.0f, 80.0f },
        { parallelMode, steadyMode, 1.0f, 4.0f, 25.0f, 150.0f, 100.0f, 100.0f },
    };
    for (const auto& c : cases)
    {
        adopt (c.from);
        // Settings unlike any preset, so each write shows.
        for (const auto* id : { "style", "ratio", "att", "rel", "mix", "sc" })
            test::setParam (processor, id, 0.0f);

        EXPECT_EQ (select (c.to), presetWrites) << "mode " << c.to;
        EXPECT_FLOAT_EQ (test::getParam (processor, "style"), c.style) << "mode " << c.to;
        EXPECT_FLOAT_EQ (test::getParam (processor, "ratio"), c.ratio) << "mode " << c.to;
        EXPECT_FLOAT_EQ (test::getParam (processor, "att"), c.att) << "mode " << c.to;
        EXPECT_FLOAT_EQ (test::getParam (processor, "rel"), c.rel) << "mode " << c.to;
        EXPECT_FLOAT_EQ (test::getParam (processor, "mix"), c.mix) << "mode " << c.to;
        EXPECT_FLOAT_EQ (test::getParam (processor, "sc"), c.sc) << "mode " << c.to;
    }
}

TEST_F (ModePreset, SameModeAgainWritesNothing)
{
    adopt (steadyMode);
    ASSERT_EQ (select (parallelMode), presetWrites);
    // Plays the part of a manual edit: applying the parallel preset again would put the ratio back
    // to 10.
    test::setParam (processor, "ratio", 7.0f);

    EXPECT_TRUE (tick().empty());
    EXPECT_TRUE (select (parallelMode).empty());
    EXPECT_FLOAT_EQ (test::getParam (processor, "ratio"), 7.0f);
}

TEST_F (ModePreset, ChangeBackAndForthWithinOneTickWritesNothing)
{
    adopt (roundMode);
    test::setParam (processor, "mode", (float) parallelMode);
    test::setParam (processor, "mode", (float) roundMode);
    EXPECT_TRUE (tick().empty());
    // 4 is the ratio the processor started with, as `adopt` wrote nothing. Applying the round
    // preset would leave 3, the parallel one 10.
    EXPECT_FLOAT_EQ (test::getParam (processor, "ratio"), 4.0f);
}

TEST_F (ModePreset, OnlyTheLastModeOfATickIsApplied)
{
    adopt (steadyMode);
    test::setParam (processor, "mode", (float) parallelMode);
    // `select` replaces the pending parallel mode before the tick runs. One set of 18 events and a
    // ratio of 3 rather than 10 show that the parallel preset was skipped.
    EXPECT_EQ (select (roundMode), presetWrites);
    EXPECT_FLOAT_EQ (test::getParam (processor, "ratio"), 3.0f);
}

TEST_F (ModePreset, RestoredStateKeepsItsCustomSettings)
{
    for (const int savedMode : { roundMode, punchMode })
    {
        juce::MemoryBlock saved;
        {
            BassProcessor source;
            test::setParam (source, "mode", (float) savedMode);
            // 7 and 33 belong to neither saved mode's preset (round has 3 and 10, punch 4 and 45),
            // so a preset applied by mistake would change them.
            test::setParam (source, "ratio", 7.0f);
            test::setParam (source, "att", 33.0f);
            source.getStateInformation (saved);
        }

        // This processor has already seen "Steady", so without the restore rule the next tick
        // would take the restored mode for a change and apply its preset.
        adopt (steadyMode);
        processor.setStateInformation (saved.getData(), (int) saved.getSize());
        // Without this check, an empty tick could simply mean that the mode was never restored.
        ASSERT_FLOAT_EQ (test::getParam (processor, "mode"), (float) savedMode);

        EXPECT_TRUE (tick().empty()) << "mode " << savedMode;
        EXPECT_FLOAT_EQ (test::getParam (processor, "ratio"), 7.0f) << "mode " << savedMode;
        EXPECT_FLOAT_EQ (test::getParam (processor, "att"), 33.0f) << "mode " << savedMode;

        // Only the restore is exempt: a later change applies its preset again.
        EXPECT_EQ (select (parallelMode), presetWrites) << "mode " << savedMode;
    }
}
