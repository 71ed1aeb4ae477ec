#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <optional>
#include <vector>

// What presets and the A/B slots hold: values of the parameters that shape the sound, in each
// parameter's own units (a choice as its index). The sound parameters are a fixed list, every
// parameter of the chain except the master bypass and the learn trigger. A parameter outside it,
// such as one added after the list was written, is never read or written here, so recalling a
// preset or a slot leaves it as it is.
struct Setting
{
    juce::String id;
    float value = 0.0f;
};

using Settings = std::vector<Setting>;

namespace sound
{
// The identifiers of the sound parameters, in the order of the parameter layout.
const juce::StringArray& ids();

// Every sound parameter the tree has, at its present value.
Settings current (const juce::AudioProcessorValueTreeState& tree);

// Every sound parameter the tree has: the value `named` gives it, else its default.
Settings completed (const juce::AudioProcessorValueTreeState& tree, const Settings& named);

// Whether every setting is what its parameter holds now, to within the parameter's own grid.
// Empty settings match nothing: they stand for a preset that could not be read.
bool matches (const juce::AudioProcessorValueTreeState& tree, const Settings& settings);

// Settings as the saved state writes parameters: one "PARAM" child per setting, with the
// attributes "id" and "value".
void append (juce::ValueTree& parent, const Settings& settings);

// The sound settings among the "PARAM" children of `parent`, or nothing when any of them has a
// value that is not a finite number: such a set is refused whole, never recalled in part.
// Children of other parameters and of other types are passed over.
std::optional<Settings> read (const juce::ValueTree& parent);
} // namespace sound

// Writes whole sets of settings, a preset or an A/B slot, on the message thread, and then tells
// whoever keeps something that such a write makes stale: the processor its last seen mode, the
// equaliser graph its undo steps.
class Recall
{
public:
    struct Listener
    {
        virtual ~Listener() = default;
        virtual void settingsRecalled() = 0;
    };

    explicit Recall (juce::AudioProcessorValueTreeState& parameters) noexcept : tree (parameters) {}

    // Each parameter that changes is written in a gesture of its own, as a user would; one that
    // already holds its value, or does not exist, is left alone.
    void write (const Settings& settings);

    // Message thread; not from inside settingsRecalled.
    void addListener (Listener* listener) { listeners.push_back (listener); }
    void removeListener (Listener* listener) { listeners.erase (std::remove (listeners.begin(), listeners.end(), listener), listeners.end()); }

private:
    juce::AudioProcessorValueTreeState& tree;
    std::vector<Listener*> listeners;
};
