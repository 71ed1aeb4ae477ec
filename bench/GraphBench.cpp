/*
 * Times painting the equaliser graph and computing its content as two separate costs. Both
 * benchmarks build the same fixture, which sets the bands, connects the graph to the processor's
 * parameters and meters, fills the rings and computes several times, all before timing starts. The
 * paint benchmark never computes again, so it redraws the state the fixture left.
 */
#include "BandParams.h"
#include "BenchSupport.h"
#include "eqgraph/FreeEqGraph.h"
#include "processor/BassProcessor.h"
#include "tests/Published.h"

namespace
{
namespace field = ids::band;

constexpr int graphWidth = 884;
constexpr int graphHeight = 250;

// The drawer's graph at its usual size with all eight bands active, two of them dynamic so the
// range curve is drawn too, the harmonics overlay showing and a bass-like signal in the rings.
struct BusyGraph
{
    // Must stay the first member: the tree reference and the graph are initialised from it, and
    // reverse destruction removes the graph before it.
    BassProcessor processor;
    juce::AudioProcessorValueTreeState& tree = processor.parameters();
    qm::Scope capture;
    qm::FreeEqGraph graph { tree, capture, ids::eqPrefix };

    BusyGraph()
    {
        bench::setBusyBands (tree, test::published (processor).eq);

        graph.setSize (graphWidth, graphHeight);
        graph.solo = &processor.auditionedBand();
        graph.liveDynGain = [this] (int b) { return processor.meters().eq.gainChangeDb[b].load(); };
        graph.dynRange = [this] (int b)
        {
            // Raw values are in the parameter's own units, so a switch reads 0 or 1 and 0.5
            // separates them.
            const auto raw = [&] (const char* name) { return tree.getRawParameterValue (qm::FreeEq::pid (b, name, ids::eqPrefix))->load(); };
            return raw (field::dynamic) > 0.5f ? raw (field::range) : 0.0f;
        };
        graph.overlays.push_back ({ qm::kDynOrange, [] { return true; }, [] { return juce::String ("HARMONICS"); } });

        bench::fillRingsWithBass (capture, bench::sampleRate);
        for (int i = 0; i < 12; ++i)
            graph.compute();
    }
};

void GraphPaint (benchmark::State& state)
{
    BusyGraph busy;
    juce::Image image (juce::Image::ARGB, graphWidth, graphHeight, true);
    for (auto _ : state)
    {
        juce::Graphics g (image);
        busy.graph.paintEntireComponent (g, true);
    }
}

void GraphCompute (benchmark::State& state)
{
    BusyGraph busy;
    for (auto _ : state)
        busy.graph.compute();
}
} // namespace

BENCHMARK (GraphPaint)->Unit (benchmark::kMillisecond);
BENCHMARK (GraphCompute)->Unit (benchmark::kMillisecond);
