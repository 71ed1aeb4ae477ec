#include "processor/BassProcessor.h"

#include "params/Gesture.h"
#include "stages/LearnAnalysis.h"

#include <algorithm>
#include <cmath>

namespace
{
struct ModePreset
{
    Compressor::Style style;
    float ratio;
    float attackMs;
    float releaseMs;
    float mixPercent;
    float sideChainHz;
};

// Indexed by `mode`: Steady, Punch, Round, Parallel.
constexpr ModePreset modePresets[] = {
    { Compressor::vox, 4.0f, 25.0f, 150.0f, 100.0f, 100.0f },
    { Compressor::fet, 4.0f, 45.0f, 80.0f, 100.0f, 100.0f },
    { Compressor::opto, 3.0f, 10.0f, 300.0f, 100.0f, 80.0f },
    { Compressor::fet, 10.0f, 5.0f, 120.0f, 50.0f, 100.0f },
};
constexpr int lastPreset = (int) std::size (modePresets) - 1;

// Changes a parameter the way a user would, so the host records it. A parameter that does not
// exist is left alone.
void write (juce::AudioProcessorValueTreeState& tree, const char* id, float value)
{
    qm::writeAsGesture (tree.getParameter (id), value);
}
} // namespace

void BassProcessor::timerCallback()
{
    if (! valuesAnnounced)
    {
        valuesAnnounced = true;
        announceValuesToLv2Host();
    }
    applyModePreset();
    finishLearn();
}

void BassProcessor::applyModePreset()
{
    const int mode = (int) std::lround (params.mode->load());

    // The first mode seen (fresh or just restored) is adopted as it stands, so restored
    // compressor settings are not overwritten by the preset.
    const bool changed = lastMode >= 0 && mode != lastMode;
    lastMode = mode;
    if (! changed)
        return;

    const auto& preset = modePresets[std::clamp (mode, 0, lastPreset)];
    write (tree, ids::style, (float) preset.style);
    write (tree, ids::ratio, preset.ratio);
    write (tree, ids::attack, preset.attackMs);
    write (tree, ids::release, preset.releaseMs);
    write (tree, ids::mix, preset.mixPercent);
    write (tree, ids::sideChainHpf, preset.sideChainHz);
}

// Recalled settings bring their own compressor values: their mode is adopted as it stands, as a
// restored one is, so that the mode's preset does not overwrite them.
void BassProcessor::settingsRecalled() { lastMode = (int) std::lround (params.mode->load()); }

void BassProcessor::finishLearn()
{
    if (feed.learnState.load() != LearnCapture::ready)
        return;

    const auto style = Compressor::styleOf (params.style->load());
    float db[LearnCapture::capacity];
    std::transform (feed.learnDb.begin(), feed.learnDb.end(), std::begin (db),
                    [] (const std::atomic<float>& value) { return value.load (std::memory_order_relaxed); });

    const auto outcome = analyseLearn (db, style);
    if (outcome.write)
    {
        write (tree, ids::threshold, outcome.result.thresholdDb);
        write (tree, ids::ratio, outcome.result.ratio);
        write (tree, ids::attack, outcome.result.attackMs);
        write (tree, ids::release, outcome.result.releaseMs);
    }

    // "Learn" goes back before idle, so the audio side cannot take the old request for a new one.
    write (tree, ids::learn, 0.0f);
    feed.learnState.store (LearnCapture::idle);
}

void BassProcessor::abandonLearn()
{
    feed.learnState.store (LearnCapture::idle);
}
