#pragma once

#include "dsp/SpectrumAnalysis.h"
#include "widgets/PacedTimer.h"
#include "widgets/PaintCache.h"
#include "widgets/PaintedPart.h"
#include "widgets/ShownValues.h"
#include "processor/MeterFeed.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

// What Low Lock does to the low end, beside its knobs: the output spectrum up to 400 Hz with the
// stage's low-end curve over it, and six seconds of input and output level against the learnt
// normal note level, with the gain applied. Reads the feed and the parameters on its own timer;
// writes nothing. The title row, the spectrum and the history are parts of their own, each
// repainted alone over the ground it keeps as a picture.
class LockMeter : public juce::Component, public qm::Paced
{
public:
    LockMeter (const MeterFeed& feed, juce::AudioProcessorValueTreeState& params);

    // The frame; the parts paint the rest.
    void paint (juce::Graphics& g) override;
    void resized() override;

    // One tick: analyse the output, copy the history, and repaint if what shows changed.
    void timerCallback() override;

    static constexpr int fftOrder = 12;
    static constexpr int fftSize = 1 << fftOrder;
    static constexpr int numBins = fftSize / 2 + 1;
    static constexpr int numPoints = 81; // of the spectrum and the low-end curve
    static constexpr int periodMs = 33;

    // Linear amplitude per bin, peaks falling by a factor per tick; a full-scale sine reads about 1.
    const std::array<float, numBins>& displaySpectrum() const noexcept { return spectrum; }
    float shownGain() const noexcept { return gainShown; }

    // The read-out at the right of the title: the smoothed gain, or "OFF" while the stage is idle.
    juce::String valueText() const;

private:
    struct History
    {
        static constexpr int size = LowLockHistory::size;
        std::array<float, size> in {}, out {}, gain {}, ref {};
        int pos = 0;

        // Entry i, oldest first.
        float at (const std::array<float, size>& values, int i) const noexcept { return values[(size_t) ((i + pos) % size)]; }
        float newest (const std::array<float, size>& values) const noexcept { return at (values, size - 1); }
    };

    // Where the meter draws its title row, its spectrum and its history.
    struct Parts
    {
        juce::Rectangle<float> title, spectrum, history;
    };
    Parts layout() const;

    void analyse();
    void copyHistory();

    // Off: the stage or the plug-in is bypassed. Idle: off, or locking nothing.
    bool off() const noexcept;
    bool idle() const noexcept;

    // Low-end gain the stage applies now, in dB (0 while it is off).
    float lowEndGainDb() const noexcept;

    // A part's ground, copied from the picture of the meter's.
    void paintGround (juce::Graphics& g);
    void paintTitle (juce::Graphics& g);
    void paintSpectrum (juce::Graphics& g);
    void paintHistory (juce::Graphics& g);
    void paintLevels (juce::Graphics& g, juce::Rectangle<float> area) const;
    void paintHistoryLines (juce::Graphics& g, juce::Rectangle<float> area) const;

    const MeterFeed& feed;
    const std::atomic<float>& bypass;
    const std::atomic<float>& lockBypass;
    const std::atomic<float>& lock;
    const std::atomic<float>& lowGain;

    qm::SpectrumAnalysis analysis { fftOrder };
    std::array<float, numBins> spectrum {};
    // The spectrum at the display's points, as shares of the display's height.
    std::array<float, numPoints> spectrumHeights {};
    float mappedRate = 0.0f; // the sample rate of the heights, 0 before the first mapping
    History history;
    float gainShown = 0.0f;
    qm::ShownValues historyShown, spectrumShown, titleShown;

    qm::PaintedPart titlePart { [this] (juce::Graphics& g) { paintTitle (g); } };
    qm::PaintedPart spectrumPart { [this] (juce::Graphics& g) { paintSpectrum (g); } };
    qm::PaintedPart historyPart { [this] (juce::Graphics& g) { paintHistory (g); } };
    // What never moves inside the frame, which the parts share.
    qm::PaintCache ground;
};
