/*
 * Opens and closes the editor 200 times on the test's thread while a second thread keeps calling
 * processBlock, then checks that the saved state is byte for byte what it was. The processor is
 * prepared before the audio thread starts, and that thread is joined before the state is read
 * again.
 */
#include "PanelFixtures.h"
#include "Snapshots.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

// Hosts open and close the editor whenever the user does, while the audio thread goes on.
TEST (EditorLifetime, OpeningAndClosingTwoHundredTimesWhileAudioRunsLeavesTheProcessorAsItWas)
{
    BassProcessor processor;
    test::setValue (processor.parameters(), ids::threshold, -27.0f);
    test::setValue (processor.parameters(), "fq2on", 1.0f);
    test::setValue (processor.parameters(), "fq2dyn", 1.0f);
    processor.prepareToPlay (48000.0, 512);

    juce::MemoryBlock before;
    // Taken after the parameters are set, so the comparison covers those values too.
    processor.getStateInformation (before);

    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        juce::Random random (7);
        while (running.load())
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    buffer.setSample (c, i, 0.3f * (random.nextFloat() * 2.0f - 1.0f));
            processor.processBlock (buffer, midi);
            blocks.fetch_add (1);
        }
    });

    for (int i = 0; i < 200; ++i)
    {
        // Owned by the loop body: each pass destroys its editor before the next
        // createEditorIfNeeded, which would otherwise return the one still active.
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (processor.getActiveEditor(), editor.get());
        if (i % 50 == 0)
            test::snapshot (*editor); // paints every widget while the audio thread writes what they show
    }

    running.store (false);
    audio.join();

    EXPECT_EQ (processor.getActiveEditor(), nullptr);
    // Without a processed block the run would have tested no overlap.
    EXPECT_GT (blocks.load(), 0);
    juce::MemoryBlock after;
    processor.getStateInformation (after);
    EXPECT_EQ (before, after) << "opening and closing the editor changes no parameter and not the drawer flag";
}
