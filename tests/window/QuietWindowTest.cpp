#include "DemoBassLine.h"
#include "RealWindow.h"
#include "XErrors.h"
#include "processor/BassProcessor.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <functional>
#include <iostream>
#include <vector>

// The plug-in's window on a real screen (an X server), while a host's audio thread plays silence
// and then a bass line into the processor: what reaches the screen, and what the process spends.
namespace
{
constexpr int blockSize = 512;

// Counts the paints that reach the window and the pixels they cover. Drawn over the children, so
// that no opaque child can hide a paint from it.
class PaintCounter : public juce::Component
{
public:
    explicit PaintCounter (juce::Component& content)
    {
        // Covered whole by the content, as a host's wrapper is by an opaque editor.
        setOpaque (content.isOpaque());
        addAndMakeVisible (content);
        setSize (content.getWidth(), content.getHeight());
    }

    void paintOverChildren (juce::Graphics& g) override
    {
        ++paints;
        const auto area = g.getClipBounds();
        pixels += (juce::int64) area.getWidth() * area.getHeight();
    }

    int paints = 0;
    juce::int64 pixels = 0;
};

// The host's audio thread: one block every block's length, from a looped source (silence when it
// is empty).
class Player : public juce::Thread
{
public:
    explicit Player (BassProcessor& p) : juce::Thread ("audio"), processor (p) {}
    ~Player() override { stopThread (2000); }

    std::atomic<const juce::AudioBuffer<float>*> source { nullptr };

private:
    void run() override
    {
        juce::AudioBuffer<float> block (2, blockSize);
        juce::MidiBuffer midi;
        const double blockMs = 1000.0 * blockSize / demo::sampleRate;
        auto due = juce::Time::getMillisecondCounterHiRes();
        int at = 0;
        while (! threadShouldExit())
        {
            block.clear();
            if (const auto* from = source.load(); from != nullptr)
                for (int i = 0; i < blockSize; ++i, at = (at + 1) % from->getNumSamples())
                    block.setSample (0, i, from->getSample (0, at)), block.setSample (1, i, from->getSample (0, at));
            processor.processBlock (block, midi);
            due += blockMs;
            const auto wait = due - juce::Time::getMillisecondCounterHiRes();
            if (wait > 0.0)
                juce::Thread::sleep ((int) wait);
        }
    }

    BassProcessor& processor;
};

double cpuSeconds()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    const auto seconds = [] (const timeval& t) { return (double) t.tv_sec + (double) t.tv_usec / 1.0e6; };
    return seconds (usage.ru_utime) + seconds (usage.ru_stime);
}

// What one stretch of time cost and showed.
struct Phase
{
    int paints = 0;
    juce::int64 pixels = 0;
    double cpuShare = 0.0; // of one core
};

} // namespace

// At rest the window paints nothing once its meters and spectra have settled, whether the host's
// transport is stopped or plays silence; while a bass line plays it keeps painting what moves. The
// process's CPU share is printed for the stopped host and for the bass line.
TEST (QuietWindow, PaintsNothingAtRestAndWhatMovesWhilePlaying)
{
    ignoreXErrors();
    BassProcessor processor;
    processor.prepareToPlay (demo::sampleRate, blockSize);
    const auto bassLine = demo::synthesise (demo::bassLine(), demo::sampleRate, demo::lengthSeconds);

    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    PaintCounter counter (*editor);
    juce::DocumentWindow window ("Deepline", juce::Colours::black, 0);
    window.setUsingNativeTitleBar (true);
    window.setContentNonOwned (&counter, true);
    window.setVisible (true);
    ASSERT_TRUE (test::parkPointerOff (window)) << "no mouse over the window at rest";
    Player player (processor);

    Phase stopped, silence, playing;
    double cpuAtStart = 0.0, wallAtStart = 0.0;
    const auto startMeasuring = [&]
    {
        counter.paints = 0;
        counter.pixels = 0;
        cpuAtStart = cpuSeconds();
        wallAtStart = juce::Time::getMillisecondCounterHiRes() / 1000.0;
    };
    const auto measured = [&]
    {
        return Phase { counter.paints, counter.pixels,
                       (cpuSeconds() - cpuAtStart) / (juce::Time::getMillisecondCounterHiRes() / 1000.0 - wallAtStart) };
    };

    test::Steps ({ { 3000, startMeasuring }, // the window opens and settles with the transport stopped
             { 10000, [&] { stopped = measured(); player.startThread(); } },
             { 4000, startMeasuring }, // the meters settle on silence
             { 2000, [&] { silence = measured(); player.source = &bassLine; } },
             { 2000, startMeasuring },
             { 10000, [&] { playing = measured(); } } })
        .run();
    player.stopThread (2000);
    window.clearContentComponent();

    const auto report = [] (const char* what, const Phase& phase)
    {
        std::cout << what << ": " << phase.paints << " paints, " << phase.pixels << " pixels, CPU "
                  << juce::String (100.0 * phase.cpuShare, 1) << " % of one core" << std::endl;
    };
    report ("host stopped", stopped);
    report ("host playing silence", silence);
    report ("host playing the bass line", playing);
    EXPECT_EQ (stopped.paints, 0) << stopped.pixels << " pixels repainted with the host stopped";
    EXPECT_EQ (silence.paints, 0) << silence.pixels << " pixels repainted in silence";
    EXPECT_GT (playing.paints, 100) << "the meters and spectra move while the bass line plays";
}
