#pragma once

#include "eqgraph/FreeEqGraph.h"
#include "processor/BassProcessor.h"
#include "params/ParamIds.h"
#include "../GestureAudit.h"
#include "../editor/Mouse.h"
#include "../Published.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace graphtest
{
namespace field = ids::band;

inline constexpr int width = 884;
inline constexpr int height = 250;

using test::GestureAudit;
using test::GestureLog;

// Band parameters of a real processor's tree, a millisecond clock that the test moves by hand, and
// the plot of a graph of the drawer's size.
class BandsFixture : public ::testing::Test
{
protected:
    BassProcessor processor;
    juce::AudioProcessorValueTreeState& tree = processor.parameters();
    qm::Scope& capture = test::published (processor).capture;
    juce::uint32 nowMs = 1000000;
    const qm::GraphPlot plot { width, height };

    int indexOf (int band, const char* name) const { return param (band, name).getParameterIndex(); }

    juce::RangedAudioParameter& param (int band, const char* name) const
    {
        return *tree.getParameter (qm::FreeEq::pid (band, name, ids::eqPrefix));
    }

    float get (int band, const char* name) const
    {
        auto& p = param (band, name);
        return p.convertFrom0to1 (p.getValue());
    }

    void set (int band, const char* name, float value) const
    {
        auto& p = param (band, name);
        p.setValueNotifyingHost (p.convertTo0to1 (value));
    }

    // Switches a band on with the given shape; q is the slope for High and Low Pass.
    void addBand (int band, int type, float freq, float gain, float q = 1.0f) const
    {
        set (band, field::type, (float) type);
        set (band, field::frequency, freq);
        set (band, field::gain, gain);
        set (band, field::q, q);
        set (band, field::bypass, 0.0f);
        set (band, field::on, 1.0f);
    }

    int bandsOn() const
    {
        int count = 0;
        for (int b = 0; b < ids::numBands; ++b)
            count += get (b, field::on) > 0.5f ? 1 : 0;
        return count;
    }

    // A point on the flat response curve (the 0 dB line) at a frequency.
    juce::Point<float> onCurveAt (double hz) const { return { plot.xOf (hz), plot.zeroY() }; }

    static juce::ModifierKeys left() { return juce::ModifierKeys::leftButtonModifier; }
    static juce::ModifierKeys right() { return juce::ModifierKeys::rightButtonModifier; }
    static juce::ModifierKeys altLeft() { return juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier; }

    // One gesture begun and ended on each of a band's given fields, and on nothing else.
    void expectOneGestureEach (const GestureLog& log, int band, std::initializer_list<const char*> fields) const
    {
        std::map<int, int> once;
        for (const auto* name : fields)
            once[indexOf (band, name)] = 1;
        EXPECT_EQ (log.begun, once);
        EXPECT_EQ (log.ended, once);
    }
};

// A graph on a real processor's parameter tree, capture rings and dynamic equaliser, hooked up
// the way the drawer hooks it.
class GraphFixture : public BandsFixture
{
protected:
    qm::FreeEqGraph graph { tree, capture, ids::eqPrefix };
    const std::atomic<float>* dynamic[ids::numBands] {};
    const std::atomic<float>* range[ids::numBands] {};

    GraphFixture()
    {
        graph.setSize (width, height);
        graph.setVisible (true);
        graph.solo = &processor.auditionedBand();
        graph.liveDynGain = [this] (int b) { return processor.meters().eq.gainChangeDb[b].load(); };
        for (int b = 0; b < ids::numBands; ++b)
        {
            dynamic[b] = tree.getRawParameterValue (qm::FreeEq::pid (b, field::dynamic, ids::eqPrefix));
            range[b] = tree.getRawParameterValue (qm::FreeEq::pid (b, field::range, ids::eqPrefix));
        }
        graph.dynRange = [this] (int b) { return dynamic[b]->load() > 0.5f ? range[b]->load() : 0.0f; };
        graph.clock = [this] { return nowMs; };
    }

    juce::MouseEvent event (juce::Point<float> p, juce::ModifierKeys mods, int clicks = 1)
    {
        return test::mouseEvent (graph, p, p, false, mods, clicks);
    }

    void move (juce::Point<float> p) { graph.mouseMove (event (p, {})); }
    void press (juce::Point<float> p, juce::ModifierKeys mods = left(), int clicks = 1) { graph.mouseDown (event (p, mods, clicks)); }
    void drag (juce::Point<float> p) { graph.mouseDrag (event (p, left())); }
    void release (juce::Point<float> p, int clicks = 1) { graph.mouseUp (event (p, {}, clicks)); }

    void click (juce::Point<float> p, juce::ModifierKeys mods = left())
    {
        press (p, mods);
        release (p);
    }

    // Two presses and releases, then the double click, in the order the framework sends them.
    void doubleClick (juce::Point<float> p)
    {
        click (p);
        press (p, left(), 2);
        release (p, 2);
        graph.mouseDoubleClick (event (p, {}, 2));
    }

    void wheel (juce::Point<float> p, float deltaY)
    {
        juce::MouseWheelDetails details {};
        details.deltaY = deltaY;
        graph.mouseWheelMove (event (p, {}), details);
    }

    // Drags a selection rectangle over the plot's whole height between two x positions.
    void selectBetween (float leftX, float rightX)
    {
        const juce::Point<float> from { leftX, plot.top() + 2.0f }, to { rightX, plot.bottom() - 2.0f };
        press (from);
        drag (to);
        release (to);
    }

    bool key (int keyCode, juce::ModifierKeys mods = {}) { return graph.keyPressed (juce::KeyPress (keyCode, mods, 0)); }

    // The graph as it shows in the drawer, on the window's ground.
    juce::Image snapshot()
    {
        juce::Image image (juce::Image::RGB, width, height, false);
        juce::Graphics g (image);
        g.fillAll (qm::colour (qm::kBg));
        graph.paintEntireComponent (g, true);
        return image;
    }
};
} // namespace graphtest
