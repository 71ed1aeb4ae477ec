#pragma once

#include "presets/SoundSettings.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

// Which preset the sound comes from, and choosing, saving and deleting presets. The factory
// presets (FactoryPresets.h) are the processor's programs; the user's own are files
// (UserPresets.h). A preset's settings are recalled on the message thread; hosts may choose a
// program from any other thread but the audio thread, and the choice is then posted there.
// The current program and the user preset's name are kept in the saved state.
class Presets : private juce::AsyncUpdater
{
public:
    Presets (juce::AudioProcessorValueTreeState& parameters, Recall& recaller) : tree (parameters), recall (recaller) {}
    ~Presets() override { cancelPendingUpdate(); }

    static int numFactory() noexcept;
    // Empty for an index out of range.
    static juce::String factoryName (int index);

    // An index out of range is ignored. The index is current at once; the settings follow on the
    // message thread.
    void chooseFactory (int index);
    int currentProgram() const noexcept { return program.load(); }

    // The rest on the message thread only.

    // False, and nothing changes, when the preset cannot be read.
    bool chooseUser (const juce::String& name);
    // The present settings under a typed name (made safe), which becomes the current preset.
    // False when the name is unusable or the file could not be written.
    bool saveUser (const juce::String& typedName);
    // False when there was no such file to delete. The settings and the preset's name stay.
    bool deleteUser (const juce::String& name);
    juce::StringArray userNames() const;

    // The user preset's name when one is current, else the current program's.
    juce::String currentName() const;
    bool isUserPreset() const;
    // Some sound parameter differs from the current preset, or the preset could not be read.
    bool modified();

    // Saved state: attributes of the state's root, which a restore takes out again. A state
    // without them (saved before there were presets) means the first program.
    void saveTo (juce::ValueTree& state) const;
    void takeFrom (juce::ValueTree& state);

private:
    juce::AudioProcessorValueTreeState& tree;
    Recall& recall;
    std::atomic<int> program { 0 };
    // Written by restores, which hosts may make from any thread but the audio thread.
    juce::CriticalSection nameLock;
    juce::String userName;
    // What `modified` compares with: the current preset's settings, made again when stale.
    Settings reference;
    std::atomic<bool> referenceStale { true };

    void handleAsyncUpdate() override;
    void recallProgram();
    // The current user preset's name, empty while a factory preset is current.
    juce::String user() const;
    void setUserName (const juce::String& name);
};
