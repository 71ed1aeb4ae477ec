#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

namespace qm
{
// A compact captioned horizontal bar with its value box on the right. In auto mode its owner hides
// the slider and the bar shows a text instead (the auto text, or "auto").
class MiniBar : public juce::Component, public juce::SettableTooltipClient
{
public:
    MiniBar (const juce::String& caption, const juce::String& unit);

    // Shown over the bar and over its slider alike, in auto mode as in manual.
    void setTooltip (const juce::String& tip) override
    {
        juce::SettableTooltipClient::setTooltip (tip);
        slider.setTooltip (tip);
    }

    void bind (juce::AudioProcessorValueTreeState& params, const juce::String& id);

    void resized() override;
    void paint (juce::Graphics&) override;

    juce::Label caption;
    juce::Slider slider;
    std::function<juce::String()> autoText;
    bool autoMode = false;
    juce::Rectangle<int> bar;

private:
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;
};
} // namespace qm
