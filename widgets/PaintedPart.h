#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace qm
{
// A part of a component's picture that moves on its own, such as a meter's display: an opaque
// child laid over that part, so that repainting the part paints nothing beneath it, neither its
// owner nor the window's ground. The owner paints it in its own coordinates, covering the part's
// rectangle whole and exactly as the rest of its picture would be painted there, so that the
// picture comes out the same whether the owner or the part paints a pixel. A part lets the mouse
// through to whatever lies beneath.
class PaintedPart : public juce::Component
{
public:
    // Paints the part's rectangle in the owner's coordinates, clipped to it.
    using Painter = std::function<void (juce::Graphics&)>;

    explicit PaintedPart (Painter painter) : paintInOwner (std::move (painter))
    {
        setOpaque (true);
        setInterceptsMouseClicks (false, false);
    }

    void paint (juce::Graphics& g) override
    {
        g.setOrigin (-getPosition());
        paintInOwner (g);
    }

private:
    Painter paintInOwner;

    JUCE_DECLARE_NON_COPYABLE (PaintedPart)
};
} // namespace qm
