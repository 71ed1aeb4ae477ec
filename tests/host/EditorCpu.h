#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

// What a host process spends with the plug-in's editor open and without it, at rest and while a
// bass line plays, run after run: each value is the process's share of one core in percent over
// one phase, from the CPU time of the process itself.
struct EditorCpuRuns
{
    std::vector<double> closedPlaying, closedAtRest, openPlaying, openAtRest;
};

struct EditorCpuSettings
{
    int runs = 3;
    double seconds = 4.0; // of each measured phase
    double settleSeconds = 3.0; // before a phase, for the meters to reach what they show there
};

// The demo bass line, which each host plays in a loop.
juce::AudioBuffer<float> bassLineForHosts();

// The VST3 in our own host (the framework's hosting): the editor in a window of the host's,
// audio from a thread of the host's at the pace of real time. At rest no audio runs, as in a host
// whose transport is stopped after it played.
bool measureVst3 (const juce::String& bundle, const EditorCpuSettings& settings, EditorCpuRuns& runs, juce::String& error);

// The LV2 in jalv on a JACK server of its own (the dummy driver): jalv.gtk3 with the plug-in's
// editor, and jalv's console front end for the plug-in without one. At rest the host runs on, with
// nothing connected to the plug-in's inputs.
bool measureJalv (const juce::String& uri, const juce::String& lv2Folder, const EditorCpuSettings& settings,
                  EditorCpuRuns& runs, juce::String& error);
