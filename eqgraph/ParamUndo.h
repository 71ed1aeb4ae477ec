#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace qm
{
// One-way undo of the equaliser graph's edits: a snapshot of the tracked parameters is taken
// before each edit, and an undo writes back the latest snapshot that differs from the present,
// through the parameter tree, so the host sees it like any other change. There is no redo.
class ParamUndo
{
public:
    static constexpr size_t depth = 40;

    // Normalised values (0..1) in the order of the tracked identifiers; 0 for a missing parameter.
    using Snapshot = std::vector<float>;

    explicit ParamUndo (juce::StringArray trackedIds);

    Snapshot now (const juce::AudioProcessorValueTreeState& params) const;

    // Stores the present values, unless they equal the latest snapshot; drops the oldest beyond depth.
    void push (const juce::AudioProcessorValueTreeState& params);

    // Something to undo: a snapshot exists, and a lone snapshot differs from the present.
    bool canUndo (const juce::AudioProcessorValueTreeState& params) const;

    // Skips snapshots equal to the present, then restores the latest one, each changed parameter in
    // its own gesture. Returns false when there was nothing to restore.
    bool undo (juce::AudioProcessorValueTreeState& params);

    // Drops every snapshot, when the settings were replaced as a whole and no step applies any more.
    void clear() noexcept { stack.clear(); }

    const juce::StringArray& identifiers() const noexcept { return ids; }
    size_t size() const noexcept { return stack.size(); }

private:
    juce::StringArray ids;
    std::vector<Snapshot> stack;
    // The tracked parameters in the order of their identifiers (null where missing), found once in
    // the tree they were last asked of: the graph asks whether it can undo on every tick.
    mutable std::vector<juce::RangedAudioParameter*> found;
    mutable const juce::AudioProcessorValueTreeState* foundIn = nullptr;

    const std::vector<juce::RangedAudioParameter*>& tracked (const juce::AudioProcessorValueTreeState& params) const;
    static float valueOf (const juce::RangedAudioParameter* p) noexcept { return p != nullptr ? p->getValue() : 0.0f; }
    bool equalsNow (const Snapshot& snapshot, const juce::AudioProcessorValueTreeState& params) const;
};
} // namespace qm
