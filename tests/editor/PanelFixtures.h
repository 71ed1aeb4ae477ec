/*
 * Gives the editor tests a panel without a host or a window. A test creates a PanelProcessor,
 * hands it to makePanel with a description made of its parameter ids, changes parameters with
 * setValue and looks at the result through snapshot and close. The processor has to outlive the
 * panel, which keeps referring to it and its parameters.
 */
#pragma once

#include "window/BassPanel.h"
#include "widgets/Editor.h"
#include "processor/BassProcessor.h"
#include "Mouse.h"
#include "../Published.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdlib>
#include <memory>

namespace test
{
// A processor with one parameter of every kind the panel can show, for descriptions made up by
// the tests. It processes nothing.
class PanelProcessor : public juce::AudioProcessor
{
public:
    // layout() is static because it runs while the tree is still being built. No undo manager is
    // given, so parameter changes cannot be undone.
    PanelProcessor() : tree (*this, nullptr, "PanelTest", layout()) {}

    static juce::AudioProcessorValueTreeState::ParameterLayout layout()
    {
        juce::AudioProcessorValueTreeState::ParameterLayout l;
        const auto choice = [&l] (const char* id, const juce::StringArray& items, int defaultIndex = 0)
        {
            l.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { id, 1 }, juce::String (id) + " name", items, defaultIndex));
        };
        // The range is 0 to 10 in steps of 0.1, so the defaults 2 and 7 are 0.2 and 0.7 in the
        // host's terms. They differ, so a test can notice two knobs being mixed up.
        const auto knob = [&l] (const char* id, float defaultValue)
        {
            l.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, 1 }, juce::String (id) + " name",
                                                                 juce::NormalisableRange<float> (0.0f, 10.0f, 0.1f), defaultValue));
        };
        knob ("knob", 2.0f);
        knob ("knob2", 7.0f);
        // The choices differ in their number of items and in where "Off" stands: first, in the
        // middle, last or absent. "four" starts at index 2, so its default is not the first item.
        choice ("offon", { "Off", "On" });
        choice ("onoff", { "On", "Off" });
        choice ("abc", { "A", "B", "C" });
        choice ("offFirst", { "Off", "Low", "High" });
        choice ("offMiddle", { "Low", "Off", "High" });
        choice ("offLast", { "Low", "High", "Off" });
        choice ("four", { "W", "X", "Y", "Z" }, 2);
        choice ("link", { "Active", "Bypass" });
        choice ("linkoff", { "On", "Off" });
        return l;
    }

    const juce::String getName() const override { return "PanelTest"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    juce::AudioProcessorValueTreeState tree;
};

inline std::unique_ptr<qm::Editor> makePanel (PanelProcessor& p, const juce::StringArray& description,
                                              std::function<float()> meterValue = [] { return 0.0f; })
{
    auto panel = std::make_unique<qm::Editor> (p, p.tree, description, "Test", "GR", std::move (meterValue), 24.0f);
    panel->setVisible (true); // hit tests and repaints only reach visible components
    return panel;
}

// A choice parameter's index, or a float parameter's value.
inline float valueOf (juce::AudioProcessorValueTreeState& tree, const juce::String& id)
{
    // The id has to exist in the tree, since an unknown one gives a null pointer. The stored value
    // runs from 0 to 1: 0.5 on a choice of three items comes back as index 1.
    auto* p = tree.getParameter (id);
    return p->convertFrom0to1 (p->getValue());
}

inline void setValue (juce::AudioProcessorValueTreeState& tree, const juce::String& id, float value)
{
    // Takes the value in the parameter's own units, so index 3 of "four" is sent as 1.0. Listeners
    // are told, as they are when a control moves.
    auto* p = tree.getParameter (id);
    p->setValueNotifyingHost (p->convertTo0to1 (value));
}

// Blending rounds differently in the renderer and in Colour: allow a step or two per channel.
inline bool close (juce::Colour a, juce::Colour b, int tolerance = 2)
{
    // The channels are 8-bit unsigned but are widened to int before subtracting, so 3 - 5 gives -2
    // and does not wrap round.
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
        && std::abs (a.getBlue() - b.getBlue()) <= tolerance && std::abs (a.getAlpha() - b.getAlpha()) <= tolerance;
}

inline juce::Image snapshot (juce::Component& c)
{
    // At scale 1 a pixel in the image has the same coordinates as in the component. This runs the
    // real paint code, so whatever painting stores or caches is up to date afterwards.
    return c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
}
} // namespace test
