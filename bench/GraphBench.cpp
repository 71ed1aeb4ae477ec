#include "BandParams.h"
#include "BenchSupport.h"
#include "eqgraph/FreeEqGraph.h"
#include "processor/BassProcessor.h"

#include <cmath>

namespace
{
namespace field = ids::band;
using qm::FreeEq::BandType;

constexpr int graphWidth = 884;
constexpr int graphHeight = 250;

// The drawer's graph at its usual size with all eight bands active, two of them dynamic so the
// range curve is drawn too, the harmonics overlay showing and a bass-like signal in the rings.
struct BusyGraph
{
    BassProcessor processor;
    juce::AudioProcessorValueTreeState& tree = processor.parameters();
    qm::FreeEqGraph graph { tree, processor.scope, [this] { return processor.sampleRate; }, ids::eqPrefix };

    BusyGraph()
    {
        const struct { int type; float freq, gain, q; } bands[] = {
            { BandType::highPass, 35.0f, 0.0f, 2.0f }, { BandType::lowShelf, 90.0f, 3.0f, 1.0f },
            { BandType::bell, 180.0f, -4.0f, 2.0f },   { BandType::bell, 400.0f, 2.5f, 1.5f },
            { BandType::bell, 900.0f, -2.0f, 3.0f },   { BandType::highShelf, 4000.0f, 2.0f, 1.0f },
            { BandType::air, 10000.0f, 3.0f, 1.0f },   { BandType::lowPass, 16000.0f, 0.0f, 1.0f },
        };
        for (int b = 0; b < qm::DynEq::numBands; ++b)
        {
            bench::setBand (tree, b, field::t, (float) bands[b].type);
            bench::setBand (tree, b, field::f, bands[b].freq);
            bench::setBand (tree, b, field::g, bands[b].gain);
            bench::setBand (tree, b, field::q, bands[b].q);
            bench::setBand (tree, b, field::on, 1.0f);
        }
        for (const int b : { 2, 4 })
        {
            bench::setBand (tree, b, field::dyn, 1.0f);
            processor.dynEq.gainChangeDb[b] = -2.0f;
        }

        graph.setSize (graphWidth, graphHeight);
        graph.solo = &processor.dynEq.soloBand;
        graph.liveDynGain = [this] (int b) { return processor.dynEq.gainChangeDb[b].load(); };
        graph.dynRange = [this] (int b)
        {
            const auto raw = [&] (const char* name) { return tree.getRawParameterValue (qm::FreeEq::pid (b, name, ids::eqPrefix))->load(); };
            return raw (field::dyn) > 0.5f ? raw (field::rng) : 0.0f;
        };
        graph.overlays.push_back ({ qm::kDynOrange, [] { return true; }, [] { return juce::String ("HARMONICS"); } });

        for (int i = 0; i < qm::Scope::size; ++i)
        {
            const double t = i / bench::sampleRate;
            processor.scope.input[i] = (float) (0.3 * std::sin (2.0 * juce::MathConstants<double>::pi * 55.0 * t)
                                              + 0.1 * std::sin (2.0 * juce::MathConstants<double>::pi * 110.0 * t));
            processor.scope.harmonics[i] = (float) (0.05 * std::sin (2.0 * juce::MathConstants<double>::pi * 165.0 * t));
        }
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
