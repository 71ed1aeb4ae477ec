/*
 * Checks the presets as the host sees them, as numbered programs, and how a choice of program
 * interacts with threads, saved states and the modified mark. The test's own thread acts as the
 * message thread: a choice made on it is written at once, while one made on another thread waits
 * until the test dispatches messages. Most checks compare a snapshot of one processor with that of
 * another, or with one taken earlier.
 */
#include "PresetFixtures.h"

#include "presets/FactoryPresets.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
// A state as the plug-in wrote it before it had presets: no program, no preset name, no A/B slot.
juce::MemoryBlock withoutPresets (const juce::MemoryBlock& block)
{
    // Edits the XML and wraps it again rather than cutting bytes, so the length in the binary
    // header fits the shorter text.
    auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    for (const char* attribute : { "program", "userPreset", "abSlot" })
        xml->removeAttribute (attribute);
    xml->deleteAllChildElementsWithTagName ("SLOT");
    juce::MemoryBlock old;
    juce::AudioProcessor::copyXmlToBinary (*xml, old);
    return old;
}

// When this returns, the call has finished but the message it posted is still waiting, since the
// joining thread has dispatched nothing. Tests rely on this gap to look at the processor before
// the parameters are written.
void chooseOnAnotherThread (BassProcessor& p, int program)
{
    std::thread host ([&p, program] { p.setCurrentProgram (program); });
    host.join();
}

// Records whether the host was told that the program changed.
struct HostDisplay : juce::AudioProcessorListener
{
    int programChanges = 0;
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    // Counts only notices flagged as a program change; other changes of the processor's details
    // arrive here too.
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override { programChanges += details.programChanged ? 1 : 0; }
};
} // namespace

TEST (Programs, AreTheFactoryPresetsByNameAndIndex)
{
    BassProcessor processor;
    ASSERT_EQ (processor.getNumPrograms(), (int) factoryPresets().size());
    for (int i = 0; i < processor.getNumPrograms(); ++i)
        EXPECT_EQ (processor.getProgramName (i), factoryPresets()[(size_t) i].name);
    EXPECT_TRUE (processor.getProgramName (-1).isEmpty());
    EXPECT_TRUE (processor.getProgramName (processor.getNumPrograms()).isEmpty());
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_TRUE (test::snapshot (processor) == test::snapshot (*std::make_unique<BassProcessor>()))
        << "a new instance is on the first program with every parameter at its default";
}

TEST (Programs, AnIndexOutOfRangeChangesNothing)
{
    BassProcessor processor;
    // Starts away from program 0, so that falling back to the first program would be noticed.
    processor.setCurrentProgram (3);
    const auto before = test::snapshot (processor);
    // One below the first, one past the last, and one far beyond.
    for (const int index : { -1, processor.getNumPrograms(), 1000 })
    {
        processor.setCurrentProgram (index);
        EXPECT_EQ (processor.getCurrentProgram(), 3) << index;
        EXPECT_TRUE (test::snapshot (processor) == before) << index;
    }
}

TEST (Programs, AChoiceTellsTheHostThatTheProgramChanged)
{
    BassProcessor processor;
    HostDisplay host;
    processor.addListener (&host);
    processor.setCurrentProgram (2);
    // The listener is a local that is destroyed before the processor, so it has to be taken off
    // first. The count is read without dispatching messages, so the notice must come within the
    // call itself.
    processor.removeListener (&host);
    EXPECT_EQ (host.programChanges, 1);
}

// A host's thread posts the choice to the message thread, which writes the parameters as it does
// for a choice made there: the same values in the end, and none written on the host's thread.
TEST (Programs, AChoiceFromAHostThreadGivesWhatOneFromTheMessageThreadGives)
{
    // Program 0 is left out, as a new instance is already on it and its arrival would change
    // nothing.
    for (const int program : { 1, 4, (int) factoryPresets().size() - 1 })
    {
        BassProcessor onMessageThread, fromHostThread;
        onMessageThread.setCurrentProgram (program);
        const auto before = test::snapshot (fromHostThread);

        chooseOnAnotherThread (fromHostThread, program);
        EXPECT_EQ (fromHostThread.getCurrentProgram(), program) << "current at once";
        EXPECT_TRUE (test::snapshot (fromHostThread) == before) << "nothing written on the host's thread";

        const auto expected = test::snapshot (onMessageThread);
        // Polled, because the write happens only once the posted message is dispatched here; the
        // wait ends as soon as the two snapshots agree.
        EXPECT_TRUE (test::dispatchMessagesUntil ([&] { return test::snapshot (fromHostThread) == expected; })) << program;
    }
}

TEST (Programs, ARestoreWinsOverAChoiceStillOnItsWay)
{
    BassProcessor source, target;
    test::randomiseSound (source, 5);
    const auto state = test::saved (source);

    // Leaves program 6 chosen but not yet written, so the restore overtakes it.
    chooseOnAnotherThread (target, 6);
    test::restore (target, state);
    // Lets the overtaken choice arrive. Without this the message would stay in the queue and the
    // checks below would pass even if it still overwrote the restored sound.
    test::dispatchPendingMessages();

    EXPECT_TRUE (test::soundOf (target) == test::soundOf (source));
    // The source was randomised but never left program 0, so that is the program its state names.
    EXPECT_EQ (target.getCurrentProgram(), 0);
}

TEST (Programs, TheSavedStateKeepsTheCurrentProgram)
{
    BassProcessor source, target;
    source.setCurrentProgram (5);
    // Edited after the choice, so the state holds program 5 together with a sound that is not
    // program 5's. Restoring must keep both, and not load the program afresh over the edit.
    test::setParam (source, ids::threshold, -33.0f);
    ASSERT_TRUE (source.presets().modified());

    test::restore (target, test::saved (source));

    EXPECT_EQ (target.getCurrentProgram(), 5);
    EXPECT_EQ (target.presets().currentName(), factoryPresets()[5].name);
    EXPECT_TRUE (target.presets().modified()) << "the restored settings differ from the program";
    EXPECT_TRUE (test::snapshot (target) == test::snapshot (source));
}

TEST (Programs, AStateFromBeforePresetsLoadsAsItAlwaysDid)
{
    BassProcessor source, target;
    test::randomiseSound (source, 9);
    test::setParam (source, ids::bypass, 1.0f);
    source.eqDrawerOpen() = false;
    // Puts the target on another program and on slot B, so the load has to reset both when the
    // state says nothing of them, rather than leave them as they were.
    target.setCurrentProgram (7);
    target.abSlots().swap();

    test::restore (target, withoutPresets (test::saved (source)));

    EXPECT_TRUE (test::snapshot (target) == test::snapshot (source)) << "every parameter and the drawer flag";
    EXPECT_EQ (target.getCurrentProgram(), 0);
    EXPECT_FALSE (target.presets().isUserPreset());
    EXPECT_FALSE (target.abSlots().onB());
}

// The mark on the preset's name: shown once a sound parameter differs from the preset, gone when
// it is back; parameters that are not sound settings do not count.
TEST (Programs, ModifiedWhileASoundParameterDiffersFromTheProgram)
{
    BassProcessor processor;
    for (int program = 0; program < processor.getNumPrograms(); ++program)
    {
        processor.setCurrentProgram (program);
        EXPECT_FALSE (processor.presets().modified()) << program;

        const float ratio = test::getParam (processor, ids::ratio);
        test::setParam (processor, ids::ratio, ratio + 1.0f);
        EXPECT_TRUE (processor.presets().modified()) << program;
        // Writes back the value read before, so the mark has to come from comparing values; a flag
        // set by the edit would stay on.
        test::setParam (processor, ids::ratio, ratio);
        EXPECT_FALSE (processor.presets().modified()) << program;

        test::setParam (processor, ids::bypass, 1.0f);
        EXPECT_FALSE (processor.presets().modified()) << program;
        // Undone by hand, because choosing the next program leaves bypass as it is.
        test::setParam (processor, ids::bypass, 0.0f);
    }
}
