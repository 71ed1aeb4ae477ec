#include "ParameterChecks.h"
#include "processor/share/SharedTables.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <random>
#include <thread>

// One processor used the way a host and its editor use it at once: the audio thread runs blocks
// without pause while a host thread automates parameters and now and then chooses a program, and
// the message thread automates too, saves and restores the state, runs the processor's timer jobs
// (its own and the sharing link's timers also fire), switches the A/B slots, plays the viewer's
// part on the shared file, opens, paints and closes the editor, and copies what the editor's
// meters and graph read. Under ThreadSanitizer every data race shows.
//
// One exception is made, for a fault of the framework (JUCE 7.0.5): a parameter notifies the
// processor's listeners under its own lock, not the processor's, so a host thread notifying while
// the framework's generic editor adds its processor listeners races inside the framework. The
// host thread therefore never notifies while an editor is built or destroyed; this plug-in's own
// editor adds no processor listeners.
namespace
{
// Every message-thread job runs this many times, for a second at least; a sanitizer build on a
// busy machine may take much longer, but not for ever.
constexpr int rounds = 60;
constexpr int numJobs = 6;
constexpr juce::uint32 minimumMs = 1000, maximumMs = 120000;

// Wrappers set a host's automation with the notifying setter; a host that records touches the
// control wraps it in a gesture.
void automate (juce::AudioProcessorParameter& param, float value, bool asGesture)
{
    if (asGesture)
        param.beginChangeGesture();
    param.setValueNotifyingHost (value);
    if (asGesture)
        param.endChangeGesture();
}

void automateOne (BassProcessor& p, std::mt19937& random, bool asGesture)
{
    const auto& params = p.getParameters();
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    automate (*params[(int) (random() % (unsigned) params.size())], unit (random), asGesture);
}

// The audio thread: blocks of any size, every sample of every output checked.
struct AudioThread
{
    BassProcessor& processor;
    std::atomic<bool> stop { false };
    std::atomic<long> blocks { 0 };
    std::atomic<long> nonFinite { 0 };
    std::thread thread { [this] { run(); } };

    void run()
    {
        juce::Random random (1);
        juce::AudioBuffer<float> buffer (2, 1024);
        juce::MidiBuffer midi;
        while (! stop.load())
        {
            juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, 1 + random.nextInt (1024));
            test::fillNoise (block, random, blocks % 50 < 40 ? 0.5f : 0.0f);
            processor.processBlock (block, midi);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < block.getNumSamples(); ++i)
                    if (! std::isfinite (block.getSample (c, i)))
                        nonFinite.fetch_add (1);
            blocks.fetch_add (1);
            std::this_thread::yield();
        }
    }
};

// A host's automation thread that is not the message thread.
struct HostThread
{
    BassProcessor& processor;
    std::atomic<bool> stop { false };
    std::thread thread { [this] { run(); } };

    void run()
    {
        std::mt19937 random (2);
        while (! stop.load())
        {
            if (random() % 50 == 0)
                processor.setCurrentProgram ((int) (random() % (unsigned) processor.getNumPrograms()));
            automateOne (processor, random, random() % 4 == 0);
            std::this_thread::sleep_for (std::chrono::microseconds (200));
        }
    }
};

// Everything the message thread does, one job per tick, until the time is up.
class MessageThreadWork : private juce::Timer
{
public:
    explicit MessageThreadWork (BassProcessor& p) : processor (p) { startTimer (2); }

    int jobsDone = 0;
    int editorsOpened = 0;
    int statesRestored = 0;
    int viewerSends = 0;
    int readSomething = 0;

private:
    BassProcessor& processor;
    std::mt19937 random { 3 };
    const juce::uint32 start = juce::Time::getMillisecondCounter();
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    juce::MemoryBlock earlierState;

    void timerCallback() override
    {
        const auto elapsed = juce::Time::getMillisecondCounter() - start;
        if ((jobsDone >= rounds * numJobs && elapsed >= minimumMs) || elapsed > maximumMs)
        {
            stopTimer();
            closeEditor();
            juce::MessageManager::getInstance()->stopDispatchLoop();
            return;
        }

        switch (jobsDone++ % numJobs)
        {
            case 0: automateOne (processor, random, true); break;
            case 1: saveAndRestore(); break;
            case 2: runTimerJobs(); break;
            case 3: openPaintOrClose(); break;
            case 4: readWhatTheEditorReads(); break;
            default: actAsViewer(); break;
        }
    }

    // Restores the state saved a few rounds ago, then keeps the current one for later.
    void saveAndRestore()
    {
        juce::MemoryBlock now;
        processor.getStateInformation (now);
        if (! earlierState.isEmpty())
        {
            processor.setStateInformation (earlierState.getData(), (int) earlierState.getSize());
            ++statesRestored;
        }
        if (random() % 3 == 0)
            earlierState = now;
    }

    // The processor's timer does these two; a learn pass now and then gives the second work. An
    // A/B switch writes every sound parameter at once.
    void runTimerJobs()
    {
        if (random() % 20 == 0)
            automate (*processor.parameters().getParameter (ids::learn), 1.0f, true);
        if (random() % 10 == 0)
            processor.abSlots().swap();
        processor.applyModePreset();
        processor.finishLearn();
    }

    void openPaintOrClose()
    {
        if (editor == nullptr)
        {
            editor.reset (processor.createEditorIfNeeded());
            ++editorsOpened;
        }
        else if (random() % 4 == 0)
        {
            closeEditor();
        }
        else
        {
            editor->createComponentSnapshot (editor->getLocalBounds());
        }
    }

    void closeEditor() { editor.reset(); }

    // The published values, the Low Lock history, the learn data, the equaliser's band values
    // and the capture rings with their sample rate, copied as the meters and the graph copy them
    // on their timers.
    void readWhatTheEditorReads()
    {
        const auto& feed = processor.meters();
        const auto sumOf = [] (const auto& values, size_t count)
        {
            float total = 0.0f;
            for (size_t i = 0; i < count; ++i)
                total += values[i].load (std::memory_order_relaxed);
            return total;
        };

        float sum = feed.compGrHold + feed.compGrMax + feed.lockCutMax + feed.limGrMax + feed.lockAutoGain
                  + (float) feed.lockHistory.pos + (float) feed.learnState + (float) feed.capture.sampleRate;
        for (int b = 0; b < qm::DynEq::numBands; ++b)
            sum += processor.meters().eq.gainChangeDb[b] + processor.meters().eq.levelDb[b] + processor.meters().eq.thresholdDb[b];

        const auto& history = feed.lockHistory;
        for (const auto* entries : { &history.in, &history.out, &history.gain, &history.ref })
            sum += sumOf (*entries, entries->size());
        sum += sumOf (feed.learnDb, (size_t) feed.learnCount.load());

        const int oldest = feed.capture.position.load();
        for (const auto* ring : { &feed.capture.input, &feed.capture.output, &feed.capture.harmonics })
            for (int i = 0; i < qm::Scope::size; ++i)
                sum += (*ring)[(size_t) ((oldest + i) & qm::Scope::mask)].load (std::memory_order_relaxed);
        readSomething += sum != 0.0f ? 1 : 0;
    }

    // What the viewer does from its own process: keeps the viewer time fresh, so that spectra are
    // computed, and sends band settings through this instance's inbox.
    void actAsViewer()
    {
        auto* table = qm::spectraTable();
        if (table == nullptr)
            return;
        table->viewerTime.store (juce::Time::getMillisecondCounter());
        for (auto& slot : table->slots)
            if (slot.identity.load() != 0)
            {
                std::memcpy (slot.inbox, slot.published, sizeof (slot.inbox));
                slot.inbox[random() % 8].g = (float) (random() % 37) - 18.0f;
                slot.inboxCounter.fetch_add (1);
                ++viewerSends;
            }
    }
};

int publishCount()
{
    int total = 0;
    if (auto* table = qm::spectraTable())
        for (auto& slot : table->slots)
            total += slot.publishCounter.load();
    return total;
}
} // namespace

TEST (Threads, AudioHostAndMessageThreadsShareOneProcessor)
{
    BassProcessor processor;
    processor.prepareToPlay (48000.0, 1024);
    const int publishedBefore = publishCount();

    AudioThread audio { processor };
    HostThread host { processor };
    MessageThreadWork work { processor };
    juce::MessageManager::getInstance()->runDispatchLoop();

    audio.stop = true;
    host.stop = true;
    audio.thread.join();
    host.thread.join();

    EXPECT_GE (work.jobsDone, rounds * numJobs) << "the message thread did not get its turns";
    EXPECT_GT (audio.blocks.load(), 100);
    EXPECT_EQ (audio.nonFinite.load(), 0);
    EXPECT_GT (work.editorsOpened, 3);
    EXPECT_GT (work.statesRestored, 10);
    EXPECT_GT (work.viewerSends, 10);
    EXPECT_GT (work.readSomething, 10);
    EXPECT_GT (publishCount(), publishedBefore) << "the sharing link's timer published settings";

    // Nothing was lost on the way: what the processor holds now survives a save and restore.
    EXPECT_TRUE (test::allValuesLegal (processor)) << test::firstIllegalParameter (processor);
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    BassProcessor restored;
    restored.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_TRUE (test::snapshot (restored) == test::snapshot (processor));
}
