/*
 * Turns the command line into settings, has measureVst3 or measureJalv fill one EditorCpuRuns, and
 * derives the printed report and the exit code from it. The four vectors hold one value per run,
 * in run order, so values at the same index belong together. Limits are looked up after the
 * measurement and the report, so the figures are printed even when a limit is then exceeded.
 */
#include "CpuShare.h"
#include "DemoBassLine.h"
#include "EditorCpu.h"

#include <juce_events/juce_events.h>

#include <iostream>
#include <optional>

// Measures what the plug-in's editor costs its host: the host process's CPU share with the editor
// and without it, at rest and while the demo bass line plays, over several runs, and prints the
// medians. Given limits, it fails when the median at rest with the editor open, or what the editor
// adds while playing, goes over them.
namespace
{
constexpr int exitPassed = 0;
// Also returned when the measurement itself fails, so a script has to read the FAIL line to tell
// the two apart.
constexpr int exitOverLimit = 1;
constexpr int exitUsageError = 2;

int usage()
{
    std::cerr << "Usage: deepline-editor-cpu vst3 BUNDLE.vst3 [OPTIONS]\n"
                 "       deepline-editor-cpu jalv URI LV2_FOLDER [OPTIONS]\n"
                 "Options: --runs N (3)  --seconds S (4, of each phase)  --settle S (3)\n"
                 "         --rest-limit PERCENT  --adds-limit PERCENT\n";
    return exitUsageError;
}

juce::String percent (double value) { return juce::String (value, 1) + " %"; }

juce::String listed (const std::vector<double>& values)
{
    juce::StringArray texts;
    for (const auto value : values)
        texts.add (juce::String (value, 1));
    return "(" + texts.joinIntoString (" ") + ")";
}

// Per run, what the editor adds while playing: the same run's share with it less without it.
std::vector<double> addedWhilePlaying (const EditorCpuRuns& runs)
{
    std::vector<double> added;
    for (size_t i = 0; i < std::min (runs.openPlaying.size(), runs.closedPlaying.size()); ++i)
        added.push_back (runs.openPlaying[i] - runs.closedPlaying[i]);
    return added;
}

void report (const juce::String& host, const EditorCpuSettings& settings, const EditorCpuRuns& runs)
{
    std::cout << host << ": " << settings.runs << " runs of " << settings.seconds
              << " s per phase, medians of the process's share of one core (each run's in brackets)\n";
    const auto line = [] (const char* what, const std::vector<double>& values)
    { std::cout << "  " << what << percent (cpu::median (values)) << "  " << listed (values) << "\n"; };
    line ("no editor, playing:               ", runs.closedPlaying);
    line ("no editor, at rest:               ", runs.closedAtRest);
    line ("editor open, playing:             ", runs.openPlaying);
    line ("editor open, at rest:             ", runs.openAtRest);
    line ("what the editor adds, playing:    ", addedWhilePlaying (runs));
    std::cout << std::flush;
}

// The value is the argument after the first match of the name; a name at the very end counts as
// not given. Text that is not a number reads as 0.
std::optional<double> option (const juce::StringArray& args, const char* name)
{
    const int at = args.indexOf (name);
    if (at < 0 || at + 1 >= args.size())
        return std::nullopt;
    return args[at + 1].getDoubleValue();
}

// False and a line per limit passed.
bool withinLimits (const juce::StringArray& args, const EditorCpuRuns& runs)
{
    bool ok = true;
    const auto check = [&ok] (std::optional<double> limit, double value, const char* what)
    {
        // A limit that was not given prints nothing and cannot fail the run.
        if (! limit.has_value())
            return;
        const bool within = value <= *limit;
        std::cout << (within ? "PASS " : "FAIL ") << what << ": " << percent (value) << ", at most " << percent (*limit) << std::endl;
        // Accumulated instead of returned, so the second limit is still checked and printed after
        // the first has failed. A value equal to its limit passes.
        ok = ok && within;
    };
    check (option (args, "--rest-limit"), cpu::median (runs.openAtRest), "editor open at rest");
    check (option (args, "--adds-limit"), cpu::median (addedWhilePlaying (runs)), "what the editor adds while playing");
    return ok;
}

int run (const juce::StringArray& args)
{
    const bool vst3 = args[0] == "vst3" && args.size() >= 2;
    const bool jalv = args[0] == "jalv" && args.size() >= 3;
    if (! vst3 && ! jalv)
        return usage();

    EditorCpuSettings settings;
    // At least one run, so that --runs 0 still measures something; a fraction is cut off, 2.7
    // giving 2.
    settings.runs = juce::jmax (1, (int) option (args, "--runs").value_or (settings.runs));
    settings.seconds = option (args, "--seconds").value_or (settings.seconds);
    settings.settleSeconds = option (args, "--settle").value_or (settings.settleSeconds);

    EditorCpuRuns runs;
    juce::String error;
    const bool measured = vst3 ? measureVst3 (args[1], settings, runs, error) : measureJalv (args[1], args[2], settings, runs, error);
    if (! measured)
    {
        std::cout << "FAIL " << error << std::endl;
        return exitOverLimit;
    }
    report (vst3 ? "VST3 in the framework's host" : "LV2 in jalv", settings, runs);
    return withinLimits (args, runs) ? exitPassed : exitOverLimit;
}
} // namespace

// Both hosts play channel 0 of this buffer one sample per frame, without resampling.
juce::AudioBuffer<float> bassLineForHosts()
{
    return demo::synthesise (demo::bassLine(), demo::sampleRate, demo::lengthSeconds);
}

int main (int argc, char** argv)
{
    // Outlives run(), so the plug-in, its windows and the threads made there are gone before the
    // framework shuts down.
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));
    return args.isEmpty() ? usage() : run (args);
}
