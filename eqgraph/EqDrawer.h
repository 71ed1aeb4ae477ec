#pragma once

#include "stages/DynEq.h"
#include "widgets/Editor.h"
#include "eqgraph/DynPanel.h"
#include "eqgraph/FreeEqGraph.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <memory>

namespace qm
{
// The top-level editor: the knob panel on top and, below it, a drawer that the "EQ" toggle opens
// and closes, holding the equaliser graph and the band panel of the band last pressed on it.
// Opening grows the editor and closing shrinks it; the open state lives in the processor. Every
// part of the editor that moves on its own ticks on the drawer's one timer.
class EqDrawer : public juce::AudioProcessorEditor,
                 private Paced,
                 private juce::ComponentListener
{
public:
    EqDrawer (juce::AudioProcessor& owner, std::unique_ptr<Editor> panel, juce::AudioProcessorValueTreeState& params,
              const Scope& capture, std::atomic<bool>& eqOpen, std::atomic<int>* soloBand, const DynEqMeters* dyn);

    // Applies the open or closed state to the toggle, the graph and the editor's size.
    void layout();
    // Hides the band panel once it has nothing to show, else keeps it under its band's handle;
    // true when it moved or went.
    bool place();

    void paint (juce::Graphics& g) override;
    void resized() override;

    Editor& knobPanel() noexcept { return *panel; }
    FreeEqGraph& eqGraph() noexcept { return graph; }
    DynPanel* bandPanel() noexcept { return dynPanel.get(); }
    juce::TextButton& drawerToggle() noexcept { return toggle; }
    // The editor's one timer, on which the panel, the graph and the band panel tick, and whatever
    // else the editor shows that moves.
    PacedTimer& pacedTimer() noexcept { return pacer; }

    static constexpr int graphHeight = 250;
    static constexpr int bandStripHeight = 74;
    static constexpr int minOpenWidth = 850;
    static constexpr int placeMs = 66;

private:
    // The band panel follows its handle.
    void timerCallback() override { paced (place()); }
    void select (int band);
    // The hint beside the band panel comes and goes with it, whoever shows or hides it.
    void componentVisibilityChanged (juce::Component& component) override;
    int drawerHeight() const noexcept { return dynPanel != nullptr ? graphHeight + bandStripHeight : graphHeight; }

    // First, so that it outlives every part that ticks on it.
    PacedTimer pacer;
    std::unique_ptr<Editor> panel;
    FreeEqGraph graph;
    juce::TextButton toggle;
    std::atomic<bool>& eqOpen;
    std::unique_ptr<DynPanel> dynPanel;
    // Each band's "dyn" and "rng" values for the graph's range hook, found once: a lookup by
    // identifier allocates, and the graph asks on every tick.
    const std::atomic<float>* dynamicValues[DynEq::numBands] {};
    const std::atomic<float>* rangeValues[DynEq::numBands] {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EqDrawer)
};
} // namespace qm
