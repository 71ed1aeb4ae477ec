#include "BenchSupport.h"
#include "DemoBassLine.h"
#include "window/BassPanel.h"
#include "window/BassWindow.h"
#include "processor/BassProcessor.h"

#include <memory>

namespace
{
constexpr int frameMs = 33;

// The window as a screen keeps it: redrawn only where its parts asked for a repaint, frame after
// frame while the demo bass line plays through the processor at its default settings. A frame is
// one tick of every part that moves, as the window's timer gives them while they move, and the
// repaint of what they asked for; the audio between frames is not timed.
struct PlayingWindow
{
    BassProcessor processor;
    juce::AudioBuffer<float> bass = demo::synthesise (demo::bassLine(), demo::sampleRate, demo::lengthSeconds);
    juce::AudioBuffer<float> block { 2, bench::blockSize };
    juce::MidiBuffer midi;
    int at = 0;
    std::unique_ptr<BassWindow> window;
    juce::Component screen;
    // The screen's pixels are its cached image's: a frame paints them there and copies one pixel.
    juce::Image target { juce::Image::ARGB, 1, 1, true };

    PlayingWindow()
    {
        processor.prepareToPlay (bench::sampleRate, bench::blockSize);
        window = std::make_unique<BassWindow> (processor, makeBassPanel (processor));
        screen.setSize (window->getWidth(), window->getHeight());
        screen.addAndMakeVisible (*window);
        window->setBufferedToImage (true);
        // Past the first seconds, in which the meters fill from nothing.
        for (int i = 0; i < 90; ++i)
        {
            play();
            frame();
        }
    }

    void play()
    {
        for (int done = 0; done < frameMs * (int) bench::sampleRate / 1000; done += bench::blockSize)
        {
            for (int i = 0; i < bench::blockSize; ++i, at = (at + 1) % bass.getNumSamples())
                for (int c = 0; c < 2; ++c)
                    block.setSample (c, i, bass.getSample (0, at));
            processor.processBlock (block, midi);
        }
    }

    void frame()
    {
        window->knobPanel().timerCallback();
        window->eqGraph().compute();
        window->lockMeter().timerCallback();
        window->compMeter().timerCallback();
        window->harmonicZones().timerCallback();
        window->driveRange().timerCallback();
        if (auto* band = window->bandPanel())
            band->timerCallback();
        window->place();
        juce::Graphics g (target);
        screen.paintEntireComponent (g, false);
    }
};

// A frame's cost; at 30 frames a second, 0.33 ms is 1 % of a core.
void PlayingWindowFrame (benchmark::State& state)
{
    PlayingWindow playing;
    for (auto _ : state)
    {
        state.PauseTiming();
        playing.play();
        state.ResumeTiming();
        playing.frame();
    }
}
} // namespace

BENCHMARK (PlayingWindowFrame)->Unit (benchmark::kMillisecond)->MinTime (3.0);
