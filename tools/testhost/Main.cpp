/*
 * Command line of the test host: turns the arguments into one command, loads the plug-in it names
 * and hands the instance to the matching check or listing. Arguments that fit no command print the
 * usage text before anything is loaded. The result becomes the exit code, so a script can tell a
 * failed check or load from a mistyped command. JUCE is initialised first and outlives the
 * instance, which is destroyed when run returns.
 */
#include "ClickCheck.h"
#include "EditorCheck.h"
#include "GainReductionQuery.h"
#include "HostBypassCheck.h"
#include "HostChecks.h"
#include "PluginLoader.h"
#include "SideChainCheck.h"

#include <iostream>

namespace
{
constexpr int exitPassed = 0;
constexpr int exitFailed = 1;
constexpr int exitUsageError = 2;

int usage()
{
    std::cerr << "Usage: deepline-testhost check vst3 BUNDLE.vst3\n"
                 "       deepline-testhost check lv2 URI [LV2_FOLDER...]\n"
                 "       deepline-testhost params vst3 BUNDLE.vst3 | params lv2 URI [LV2_FOLDER...]\n"
                 "       deepline-testhost sidechain vst3 BUNDLE.vst3 | sidechain lv2 URI [LV2_FOLDER...]\n"
                 "       deepline-testhost clicks BUNDLE.vst3\n"
                 "       deepline-testhost host-bypass vst3 BUNDLE.vst3 | host-bypass lv2 URI [LV2_FOLDER...]\n"
                 "       deepline-testhost programs vst3 BUNDLE.vst3 | programs lv2 URI [LV2_FOLDER...]\n"
                 "       deepline-testhost gain-reduction BUNDLE.vst3\n"
                 "       deepline-testhost editor WIDTHxHEIGHT vst3 BUNDLE.vst3 | editor WIDTHxHEIGHT lv2 URI [LV2_FOLDER...]\n";
    return exitUsageError;
}

// Expects the format at index 1, the bundle path or URI at 2 and LV2 folders from 3 on; index 0 is
// not read. Callers whose command line differs rearrange it to fit. Returns null after printing
// the FAIL line.
std::unique_ptr<juce::AudioPluginInstance> load (const juce::StringArray& args)
{
    juce::String error;
    std::unique_ptr<juce::AudioPluginInstance> instance;
    if (args[1] == "vst3")
        instance = loadVst3 (args[2], error);
    else
    {
        juce::FileSearchPath folders;
        // Relative folders are resolved against the working directory. With no folders the path
        // stays empty, which selects the standard LV2 locations.
        for (int i = 3; i < args.size(); ++i)
            folders.add (juce::File::getCurrentWorkingDirectory().getChildFile (args[i]));
        instance = loadLv2 (args[2], folders, error);
    }

    std::cout << (instance != nullptr ? "PASS load: " + instance->getName() + " (" + args[1] + ")"
                                      : "FAIL load: " + error)
              << std::endl;
    return instance;
}

int runChecks (juce::AudioPluginInstance& instance, bool isVst3)
{
    prepareForChecks (instance);
    // Every check runs, so one failure does not hide the others.
    bool ok = checkParameters (instance, isVst3);
    // The call stands left of && so that it runs even when ok is already false.
    ok = checkBypassIsBitExact (instance) && ok;
    ok = checkAudioProcesses (instance) && ok;
    ok = checkStateRoundTrip (instance) && ok;
    // Last, because choosing programs changes the plug-in's parameters.
    ok = checkPrograms (instance) && ok;
    instance.releaseResources();
    return ok ? exitPassed : exitFailed;
}

int run (const juce::StringArray& args)
{
    const auto command = args[0];
    // A VST3 command takes exactly three arguments, while LV2 may add folders after the URI.
    const bool pluginCommand = (command == "check" || command == "params" || command == "sidechain" || command == "programs"
                                || command == "host-bypass")
                               && args.size() >= 3
                               && (args[1] == "vst3" || args[1] == "lv2") && (args[1] == "lv2" || args.size() == 3);
    if (command == "gain-reduction" && args.size() == 2)
    {
        // This command has no format argument, so one is put in to give load the positions it
        // reads.
        const auto instance = load ({ "gain-reduction", "vst3", args[1] });
        return instance != nullptr ? queryGainReduction (*instance) : exitFailed;
    }
    if (command == "clicks" && args.size() == 2)
    {
        const auto instance = load ({ "clicks", "vst3", args[1] });
        return instance != nullptr && checkClicks (*instance) ? exitPassed : exitFailed;
    }
    if (command == "editor" && args.size() >= 4 && args[1].containsChar ('x'))
    {
        // Drops the command, so the size takes index 0: "editor 800x600 vst3 X" becomes "800x600
        // vst3 X", with the format at index 1 as load expects.
        const juce::StringArray pluginArgs (args.begin() + 1, args.size() - 1);
        const auto instance = load (pluginArgs);
        // For "800x600" the width is 800 and the height 600; a side without digits gives 0.
        const int width = args[1].upToFirstOccurrenceOf ("x", false, false).getIntValue();
        const int height = args[1].fromFirstOccurrenceOf ("x", false, false).getIntValue();
        return instance != nullptr && checkEditor (*instance, width, height) ? exitPassed : exitFailed;
    }
    if (! pluginCommand)
        return usage();

    const auto instance = load (args);
    if (instance == nullptr)
        return exitFailed;
    if (command == "params")
    {
        printParameters (*instance);
        return exitPassed;
    }
    if (command == "sidechain")
        return checkSideChain (*instance, args[1] == "vst3") ? exitPassed : exitFailed;
    if (command == "host-bypass")
        return checkHostBypass (*instance) ? exitPassed : exitFailed;
    if (command == "programs")
    {
        printPrograms (*instance);
        return exitPassed;
    }
    // Only "check" is left here, as the other commands have returned.
    return runChecks (*instance, args[1] == "vst3");
}
} // namespace

int main (int argc, char** argv)
{
    // Declared before anything that uses JUCE, so it is destroyed last.
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));
    return args.isEmpty() ? usage() : run (args);
}
