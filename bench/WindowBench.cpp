#include "BandParams.h"
#include "BenchSupport.h"
#include "window/BassPanel.h"
#include "window/BassWindow.h"
#include "processor/BassProcessor.h"
#include "tests/Published.h"

namespace
{
// The whole window with the drawer open: eight bands on the graph, two of them dynamic, one shown
// in the band panel, a bass line in the capture rings and the compressor at work.
struct BusyWindow
{
    BassProcessor processor;
    std::unique_ptr<BassWindow> window;

    BusyWindow()
    {
        processor.eqDrawerOpen() = true;
        bench::setBusyBands (processor.parameters(), test::published (processor).eq);
        auto& feed = test::published (processor);
        bench::fillRingsWithBass (feed.capture, bench::sampleRate);
        feed.compGrHold = 6.0f;
        feed.compGrMax = 6.0f;
        window = std::make_unique<BassWindow> (processor, makeBassPanel (processor));
        window->setVisible (true);
        window->bandPanel()->bind (2);
    }
};

// One frame of everything the open editor does on its timers, and the paint of the whole window.
void WindowFrame (benchmark::State& state)
{
    BusyWindow busy;
    auto& window = *busy.window;
    juce::Image image (juce::Image::ARGB, window.getWidth(), window.getHeight(), true);
    for (auto _ : state)
    {
        window.knobPanel().timerCallback();
        window.lockMeter().timerCallback();
        window.compMeter().timerCallback();
        window.eqGraph().compute();
        window.bandPanel()->timerCallback();
        window.place();

        juce::Graphics g (image);
        window.paintEntireComponent (g, true);
    }
}
} // namespace

BENCHMARK (WindowFrame)->Unit (benchmark::kMillisecond);
