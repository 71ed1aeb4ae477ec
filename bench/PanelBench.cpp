#include "window/BassPanel.h"
#include "processor/BassProcessor.h"
#include "tests/Published.h"

#include <benchmark/benchmark.h>

namespace
{
struct Panel
{
    BassProcessor processor;
    std::unique_ptr<qm::Editor> panel = makeBassPanel (processor);

    Panel()
    {
        panel->setVisible (true);
        test::published (processor).compGrHold = 9.0f;
        panel->timerCallback();
    }
};

// The whole 884 × 670 panel with every child, as a window's first paint draws it.
void panelPaint (benchmark::State& state)
{
    Panel p;
    juce::Image image (juce::Image::ARGB, p.panel->getWidth(), p.panel->getHeight(), true);
    for (auto _ : state)
    {
        juce::Graphics g (image);
        p.panel->paintEntireComponent (g, true);
        benchmark::DoNotOptimize (image.getPixelAt (0, 0));
    }
}
BENCHMARK (panelPaint)->Unit (benchmark::kMillisecond);

// One 33 ms tick: latency check, mini toggle placement, button statuses, meter smoothing and the
// meter's repaint request.
void panelTick (benchmark::State& state)
{
    Panel p;
    int i = 0;
    for (auto _ : state)
    {
        test::published (p.processor).compGrHold = (float) (++i % 25);
        p.panel->timerCallback();
    }
}
BENCHMARK (panelTick)->Unit (benchmark::kMicrosecond);
} // namespace
