#pragma once

#include "presets/SoundSettings.h"

#include <juce_audio_processors/juce_audio_processors.h>

// The user's own presets: one file per preset, named after it, in the folder "presets" of the
// user data folder (UserDataFolder.h), made on the first save. A file holds the whole parameter
// tree in the saved state's form; loading one recalls its sound settings only. Files come from
// disk and may be anything: one that is too large, unreadable, cut short, from another plug-in or
// with a value that is not a number is passed over whole.
namespace userPresets
{
inline constexpr const char* extension = ".deepline";
// A preset file is a few kilobytes; anything much larger is not one and is not read.
inline constexpr juce::int64 maxFileBytes = 256 * 1024;
inline constexpr int maxNameLength = 48;

juce::File folder();

// A typed name made fit to be a file name: no path or reserved characters, no control characters,
// no leading dots, no blanks at either end, at most maxNameLength characters. Empty when nothing
// is left.
juce::String safeName (const juce::String& typed);

// The file of a preset with this name; the name is made safe first.
juce::File fileFor (const juce::String& name);

// The names of the readable presets in the folder, sorted as people sort words.
juce::StringArray names (const juce::AudioProcessorValueTreeState& tree);

// The sound settings a preset file holds, or nothing when it cannot be read whole.
std::optional<Settings> read (const juce::File& file, const juce::AudioProcessorValueTreeState& tree);

// Writes the tree's state under the name (made safe), replacing a preset of that name only once
// the new file is complete. False when the name is unusable or the file could not be written.
bool write (const juce::String& name, juce::AudioProcessorValueTreeState& tree);
} // namespace userPresets
