/*
 * Runs the command-line renderer from arguments to exit code. run() checks the targets, opens the
 * input and key, configures a processor, optionally lets it learn from the start of the input,
 * then renders into a pending file and commits it. Failures travel as exceptions to main(), which
 * prints them and picks the exit code.
 */
#include "AudioFiles.h"
#include "DemoBassLine.h"
#include "OfflineRender.h"
#include "ParameterSettings.h"
#include "RenderFailure.h"
#include "RenderOptions.h"

#include "processor/BassProcessor.h"

#include <iostream>

namespace
{
// Exit code for a RenderFailure; other standard exceptions end with 1.
constexpr int badInput = 2;

juce::File writeDemoInput (const juce::File& output)
{
    // The demo input lands beside the output, so /tmp/out.wav gives /tmp/demo-in.wav, replacing a
    // file of that name.
    const auto file = output.getSiblingFile ("demo-in.wav");
    writeAudioFile (file, demo::synthesise (demo::bassLine(), demo::sampleRate, demo::lengthSeconds), demo::sampleRate);
    std::cout << "Demo input " << file.getFullPathName() << "\n";
    return file;
}

// Everything that can be checked is checked before the first byte is written.
void checkTargets (const RenderOptions& options)
{
    checkOutputTarget (options.output);
    // A default-constructed File stands for an option that was not given, here and in the checks
    // below.
    if (options.stateToSave != juce::File() && ! options.stateToSave.getParentDirectory().isDirectory())
        throw RenderFailure ("cannot write " + options.stateToSave.getFullPathName().toStdString()
                             + ": its folder does not exist");
}

// The order sets the precedence: the saved state is the base, a preset is chosen on top of it, and
// single settings are applied last.
void configure (BassProcessor& processor, const RenderOptions& options)
{
    if (options.stateToLoad != juce::File())
        loadState (processor, options.stateToLoad);
    if (options.preset.isNotEmpty())
        choosePreset (processor, options.preset);
    // A key is given to be heard: it keys the compressor unless a --set says otherwise.
    auto settings = options.settings;
    // Goes to the front of a copied list, so that the user's own entries come after it.
    if (options.key != juce::File())
        settings.insert (settings.begin(), { ids::sideChainKey, "External" });
    applySettings (processor, settings);
}

void learnFromStart (OfflineRender& render, BassProcessor& processor, juce::AudioFormatReader& reader)
{
    if (render.learn (reader))
        printLearnedSettings (std::cout, processor);
    else
        std::cout << "Learn: the input ended before the listening pass was complete; settings unchanged\n";
}

int run (const RenderOptions& options)
{
    if (options.help)
    {
        std::cout << usageText();
        return 0;
    }

    checkTargets (options);
    // The demo input is checked through the same path as a user's file once it is written.
    const auto inputFile = options.demo ? writeDemoInput (options.output) : options.input;
    const auto reader = openInput (inputFile);
    // The key is opened against the input's rate, so a mismatch ends the run before any rendering.
    // OfflineRender gets a raw pointer to this reader, which is declared earlier and so outlives
    // it.
    const auto key = options.key != juce::File() ? openKey (options.key, reader->sampleRate) : nullptr;

    BassProcessor processor;
    configure (processor, options);

    OfflineRender render (processor, options.blockSize, key.get());
    const auto channels = (int) reader->numChannels;
    render.prepare (reader->sampleRate, channels);
    if (options.learn)
    {
        learnFromStart (render, processor, *reader);
        // The listening pass has already run audio through the processor, so it is prepared afresh
        // before the render reads the input again from sample 0.
        render.prepare (reader->sampleRate, channels);
    }

    // If the render throws, this object removes the partial file and an earlier output keeps its
    // bytes.
    PendingFile pending (options.output);
    RenderStats stats;
    {
        // The writer must be destroyed before commit(), hence the inner scope.
        const auto writer = createWriter (pending, options.output, reader->sampleRate, channels);
        stats = render.render (*reader, *writer);
    }
    pending.commit();

    // Saved only once the audio is in place: a failed render writes no state file, and a failure
    // here leaves the finished output standing.
    if (options.stateToSave != juce::File())
        saveState (processor, options.stateToSave);

    std::cout << "Output " << options.output.getFullPathName() << "\n";
    printSummary (std::cout, stats);
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    // Declared outside the try block so that it outlives the processor, which lives and dies
    // inside run().
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    try
    {
        juce::StringArray args;
        for (int i = 1; i < argc; ++i)
            args.add (juce::String::fromUTF8 (argv[i]));
        return run (parseArguments (args));
    }
    catch (const RenderFailure& failure)
    {
        std::cerr << "deepline-render: " << failure.what() << std::endl;
        return badInput;
    }
    catch (const std::exception& e)
    {
        std::cerr << "deepline-render: unexpected failure: " << e.what() << std::endl;
        return 1;
    }
}
