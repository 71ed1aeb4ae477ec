#pragma once

#include "params/Gesture.h"
#include "params/ParamIds.h"
#include "widgets/MiniBar.h"
#include "widgets/PacedTimer.h"
#include "widgets/ShownValues.h"
#include "eqgraph/ParamAccess.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>

namespace qm
{
struct DynEqMeters;

// The strip under the equaliser graph for the band last pressed on it: its name, frequency and
// type, and the DYN switch; while the band is dynamic also its range, threshold, attack and
// release, each set by hand or automatically (AUTO), with the band's detector level against its
// threshold and the share of its range in effect right now.
class DynPanel : public juce::Component, public Paced
{
public:
    DynPanel (juce::AudioProcessorValueTreeState& params, const DynEqMeters& dyn);

    // Called at the end of layout(), once the panel has taken its size.
    std::function<void()> relayout;

    // Shows a band's controls: type box, DYN switch and the four bars bound to its parameters.
    void bind (int band);
    // Shows no band: the type box and the DYN switch let go of their parameters.
    void unbind();
    int band() const noexcept { return shown; }

    // Collapsed (name, frequency, type, DYN) or expanded with the dynamic controls.
    void layout();

    // Switches the band's automatic settings to manual, starting from their automatic values.
    void goManual (bool withThreshold);

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;

    static constexpr int collapsedWidth = 226;
    static constexpr int expandedWidth = 830;
    static constexpr int stripHeight = 62;
    static constexpr int periodMs = 50;

    juce::TextButton dynButton { "DYN" };
    juce::TextButton autoButton { "AUTO" };
    MiniBar rangeBar { "Range", "dB" };
    MiniBar thresholdBar { "Threshold", "dB" };
    MiniBar attackBar { "Attack", "ms" };
    MiniBar releaseBar { "Release", "ms" };
    juce::ComboBox typeBox;

    // The strip under the threshold bar that shows the detector level and takes drags.
    juce::Rectangle<int> thresholdStrip() const noexcept { return strip; }
    // Beside the band's name: its frequency, and its Q where its type has one. A pass band's q is
    // its slope, which the graph's label shows.
    juce::String detailText() const;

private:
    enum class Field { on, f, q, t, dyn, rng, thr, athr, att, rel, arel, aatt };
    static constexpr int numFields = 12;

    const juce::String& idOf (Field field) const noexcept { return fieldIds[shown][(int) field]; }

    // The shown band's field in its own units (0 when there is no such parameter).
    float par (Field field) const;
    // A write of the shown band's field as one gesture; nothing if it is missing.
    void setPar (Field field, float value);
    bool isSet (Field field) const { return par (field) > 0.5f; }
    int type() const { return (int) std::lround (par (Field::t)); }

    bool dynamicShown() const noexcept { return dynAllowed && dynButton.getToggleState(); }
    bool allAutomatic() const;
    void clickAuto();
    bool inStrip (juce::Point<int> p) const noexcept;
    // The threshold a point of the strip stands for, across the threshold's range.
    float thresholdAt (float x) const;
    void followAutoModes();
    bool shownChanged();

    // The automatic settings of the band at its frequency, as the equaliser derives them.
    float automaticAttackMs() const;
    float automaticReleaseMs() const;

    void paintName (juce::Graphics& g) const;
    void paintMeters (juce::Graphics& g) const;

    juce::AudioProcessorValueTreeState& params;
    const ParamAccess access;
    const DynEqMeters& dyn;
    ShownValues values;
    int shown = -1;
    // The threshold's gesture while the strip is dragged, from press to release.
    std::optional<Gesture> stripDrag;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> typeAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> dynAttachment;
    juce::Rectangle<int> strip;
    bool dynAllowed = true;
    juce::String fieldIds[ids::numBands][numFields];
    // Found once: the tick and the paint read them every time.
    FoundValue fieldValues[ids::numBands][numFields];
    juce::Range<float> thresholdRanges[ids::numBands];

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DynPanel)
};
} // namespace qm
