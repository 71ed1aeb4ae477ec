#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Checks on a loaded plug-in instance, each printing one "PASS name: ..." or "FAIL name: ..."
// line and returning whether it passed.
// VST3 hosts list the parameters in the plug-in's order with its skewed normalised values; lilv
// lists LV2 parameters sorted by identifier over their plain ranges, so for LV2 names and linear
// defaults are checked, not positions.
bool checkParameters (juce::AudioPluginInstance& instance, bool isVst3);
bool checkBypassIsBitExact (juce::AudioPluginInstance& instance);
bool checkAudioProcesses (juce::AudioPluginInstance& instance);
bool checkStateRoundTrip (juce::AudioPluginInstance& instance);
// At least minimumProgramCount programs with distinct names, and choosing one through the host
// changes the plug-in's parameters (which may follow a moment later: a plug-in may apply a
// program on its own message thread).
bool checkPrograms (juce::AudioPluginInstance& instance);

// The plug-in's own parameter of that name (not the wrapper's bypass), or null.
juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& instance, const juce::String& name);
bool isWrapperParameter (juce::AudioPluginInstance& instance, juce::AudioProcessorParameter* parameter);

// Prepares the instance for the checks that process audio (stereo, the host's rate and block).
void prepareForChecks (juce::AudioPluginInstance& instance);

// One line per parameter of the plug-in (not the wrapper's bypass or program): index, name, normalised
// default and the host's identifier, tab-separated.
void printParameters (juce::AudioPluginInstance& instance);

// One line per program: index and name, tab-separated.
void printPrograms (juce::AudioPluginInstance& instance);
