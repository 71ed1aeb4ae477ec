/*
 * Hosts the plug-in inside this very process, so the measured share covers the host's own work as
 * well, and the editor's cost shows in the difference between phases. measureVst3 prepares the
 * plug-in, builds one list of timed steps for all the runs and then plays it through. The steps
 * create and destroy the Player and the EditorWindow, which switches audio and editor on and off,
 * and read one shared cpu::Share at the phase ends.
 */
#include "CpuShare.h"
#include "EditorCpu.h"
#include "PluginLoader.h"
#include "XErrors.h"
#include "../window/RealWindow.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>

namespace
{
// The host's audio thread: one block every block's length of the bass line while playing, nothing
// at all while not.
class Player : public juce::Thread
{
public:
    Player (juce::AudioPluginInstance& p, const juce::AudioBuffer<float>& bass) : juce::Thread ("audio"), plugin (p), source (bass) {}
    // Stops the loop while the members it uses still exist; the base class's destructor would come
    // too late. The plug-in and the bass line are held by reference and must outlive the player.
    ~Player() override { stopThread (2000); }

private:
    void run() override
    {
        // processBlock works in place, so one buffer has to hold the inputs and the outputs,
        // whichever are more.
        const int channels = std::max (plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels());
        juce::AudioBuffer<float> block (channels, hostBlockSize);
        juce::MidiBuffer midi;
        const double blockMs = 1000.0 * hostBlockSize / hostSampleRate;
        auto due = juce::Time::getMillisecondCounterHiRes();
        int at = 0;
        while (! threadShouldExit())
        {
            block.clear();
            for (int i = 0; i < hostBlockSize; ++i, at = (at + 1) % source.getNumSamples())
                for (int c = 0; c < std::min (2, channels); ++c)
                    block.setSample (c, i, source.getSample (0, at));
            plugin.processBlock (block, midi);
            // The deadline advances by exact block lengths, so sleep's whole milliseconds do not
            // add up to drift: a wait of 9.7 ms sleeps 9, and the rest goes into the next wait. A
            // late thread skips sleeping until it has caught up.
            due += blockMs;
            const auto wait = due - juce::Time::getMillisecondCounterHiRes();
            if (wait > 0.0)
                juce::Thread::sleep ((int) wait);
        }
    }

    juce::AudioPluginInstance& plugin;
    const juce::AudioBuffer<float>& source;
};

// The editor in a window of the host's, with the pointer away from it.
struct EditorWindow
{
    explicit EditorWindow (juce::AudioPluginInstance& plugin) : editor (plugin.createEditorIfNeeded())
    {
        if (editor == nullptr)
            return;
        window.setUsingNativeTitleBar (true);
        window.setContentNonOwned (editor.get(), true);
        window.setVisible (true);
        test::parkPointerOff (window);
    }

    // The window does not own the editor, so it lets go of it before the members are destroyed.
    ~EditorWindow() { window.clearContentComponent(); }

    std::unique_ptr<juce::AudioProcessorEditor> editor;
    juce::DocumentWindow window { "Deepline", juce::Colours::black, 0 };
};
} // namespace

bool measureVst3 (const juce::String& bundle, const EditorCpuSettings& settings, EditorCpuRuns& runs, juce::String& error)
{
    ignoreXErrors();
    auto plugin = loadVst3 (bundle, error);
    if (plugin == nullptr)
        return false;
    plugin->setPlayConfigDetails (2, 2, hostSampleRate, hostBlockSize);
    plugin->prepareToPlay (hostSampleRate, hostBlockSize);

    const auto bass = bassLineForHosts();
    std::unique_ptr<Player> player;
    std::unique_ptr<EditorWindow> shown;
    cpu::Share share;
    const auto ms = [] (double seconds) { return juce::roundToInt (1000.0 * seconds); };
    // The returned step refers to the vector passed in, not to the local parameter, so it stays
    // valid until the steps run.
    const auto measuredInto = [&share] (std::vector<double>& phase) { return [&share, &phase] { phase.push_back (share.share()); }; };
    const auto start = [&share] { share.start(); };

    bool noEditor = false;
    std::vector<test::Steps::Step> steps;
    for (int run = 0; run < settings.runs; ++run)
    {
        // Each number is the wait before its action. With the default settings a run takes four
        // times 3 + 4 seconds, 28 in all. The actions capture just variables declared before the
        // loop, since they run after it has ended.
        const std::vector<test::Steps::Step> oneRun {
            { 0, [&] { player = std::make_unique<Player> (*plugin, bass); player->startThread(); } },
            { ms (settings.settleSeconds), start },
            { ms (settings.seconds), measuredInto (runs.closedPlaying) },
            { 0, [&] { shown = std::make_unique<EditorWindow> (*plugin); noEditor = noEditor || shown->editor == nullptr; } },
            { ms (settings.settleSeconds), start },
            { ms (settings.seconds), measuredInto (runs.openPlaying) },
            { 0, [&] { player.reset(); } },
            { ms (settings.settleSeconds), start },
            { ms (settings.seconds), measuredInto (runs.openAtRest) },
            { 0, [&] { shown.reset(); } },
            { ms (settings.settleSeconds), start },
            { ms (settings.seconds), measuredInto (runs.closedAtRest) },
        };
        steps.insert (steps.end(), oneRun.begin(), oneRun.end());
    }
    test::Steps (steps).run();
    // The audio thread must have stopped before releaseResources().
    player.reset();
    shown.reset();
    plugin->releaseResources();
    if (noEditor)
        error = "the plug-in made no editor";
    return ! noEditor;
}
