#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace qm
{
// The file that remembers the window size, as a percentage ("100", "85" or "75").
juce::File uiScaleFile();

// What the host receives: the real editor, scaled by 100, 85 or 75 %, under a thin top bar whose
// button steps through the sizes. The size is kept for every instance in uiScaleFile(), and the
// wrapper follows when the inner editor changes its own size. Another bar, given or not, fills the
// top bar left of the button, unscaled.
class ScaledEditor : public juce::AudioProcessorEditor
{
public:
    ScaledEditor (juce::AudioProcessor& owner, std::unique_ptr<juce::AudioProcessorEditor> inner,
                  std::unique_ptr<juce::Component> leftBar = nullptr);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void childBoundsChanged (juce::Component* child) override;

    float factor() const noexcept { return scale; }
    juce::TextButton& scaleButton() noexcept { return button; }

    static constexpr int barHeight = 26;
    static constexpr int tooltipDelayMs = 700;

private:
    void apply();
    void stepScale();

    std::unique_ptr<juce::AudioProcessorEditor> inner;
    juce::TextButton button;
    // Shows the tip of whatever the mouse rests on, inside the window.
    juce::TooltipWindow tooltips { this, tooltipDelayMs };
    std::unique_ptr<juce::Component> bar;
    float scale = 1.0f;
    bool busy = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScaledEditor)
};
} // namespace qm
