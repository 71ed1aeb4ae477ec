#pragma once

#include "widgets/PacedTimer.h"
#include "widgets/PaintCache.h"
#include "widgets/PaintedPart.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>

struct MeterFeed;

// A needle meter of the compressor's gain reduction beside the Mix knob, with a peak that holds
// for two seconds. Reads the feed and the parameters on its own timer; writes nothing. The dial
// inside the frame is a part of its own, repainted alone over its scale kept as a picture.
class CompMeter : public juce::Component, public qm::Paced
{
public:
    CompMeter (const MeterFeed& feed, juce::AudioProcessorValueTreeState& params);

    // The frame; the dial paints the rest.
    void paint (juce::Graphics& g) override;
    void resized() override;

    // One tick: move the needle and the peak, and repaint if either moved.
    void timerCallback() override;

    float needleDb() const noexcept { return needle; }
    float peakDb() const noexcept { return peak; }
    bool inactive() const noexcept { return off; }

    // The read-out at the right of the title: the held peak, or "OFF".
    juce::String valueText() const;

    // Milliseconds for the peak hold; the framework's counter unless a test sets its own.
    std::function<juce::uint32()> now = [] { return juce::Time::getMillisecondCounter(); };

    static constexpr int periodMs = 25;

private:
    struct Dial
    {
        juce::Point<float> pivot;
        float radius;
    };

    void follow();
    Dial dial() const noexcept;
    juce::Rectangle<int> textRow() const noexcept;
    // Inside the frame's rounded corners and clear of its outline, where the dial lies.
    juce::Rectangle<int> plainInside() const noexcept;

    void paintDial (juce::Graphics& g);
    void paintScale (juce::Graphics& g, juce::Point<float> pivot, float radius) const;
    void paintPeak (juce::Graphics& g, juce::Point<float> pivot, float radius) const;
    void paintNeedle (juce::Graphics& g, juce::Point<float> pivot, float radius) const;
    void paintTexts (juce::Graphics& g) const;

    const std::atomic<float>& grMax;
    const std::atomic<float>& compon;
    const std::atomic<float>& bypass;

    float needle = 0.0f;
    float peak = 0.0f;
    juce::uint32 peakTime = 0;
    bool off = false;

    qm::PaintedPart dialPart { [this] (juce::Graphics& g) { paintDial (g); } };
    // The scale, which changes only as the meter goes off or on.
    qm::PaintCache scale;
};
