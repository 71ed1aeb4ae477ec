#include "eqgraph/FreeEqGraph.h"

namespace qm
{
namespace
{
juce::MouseCursor cursorFor (GraphInteraction::Target target)
{
    using Target = GraphInteraction::Target;
    switch (target)
    {
        case Target::band:
        case Target::soloPill:
        case Target::onPill:
            return juce::MouseCursor::PointingHandCursor;
        case Target::curve:
        case Target::edge:
            return juce::MouseCursor::CrosshairCursor;
        case Target::selection:
        case Target::nothing:
            break;
    }
    return juce::MouseCursor::NormalCursor;
}
} // namespace

// What the user does repaints at once, and the timer keeps its pace for what follows from it (a
// held solo that ends with the button, a wheel movement that comes to rest, the band shown).
void FreeEqGraph::edited()
{
    repaint();
    wakeUp();
}

void FreeEqGraph::mouseMove (const juce::MouseEvent& e)
{
    if (interaction.move (e.position))
        repaint();
    setMouseCursor (cursorFor (interaction.targetAt (e.position)));
}

void FreeEqGraph::mouseExit (const juce::MouseEvent&)
{
    if (interaction.exit())
        repaint();
}

void FreeEqGraph::mouseDown (const juce::MouseEvent& e)
{
    if (isShowing())
        grabKeyboardFocus();
    interaction.press (e.position, e.mods, e.getNumberOfClicks());
    reportShownBand();
    edited();
}

void FreeEqGraph::mouseDrag (const juce::MouseEvent& e)
{
    interaction.drag (e.position);
    edited();
}

void FreeEqGraph::mouseUp (const juce::MouseEvent&)
{
    interaction.release();
    edited();
}

void FreeEqGraph::mouseDoubleClick (const juce::MouseEvent& e)
{
    interaction.doubleClick (e.position);
    edited();
}

void FreeEqGraph::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    interaction.wheel (e.position, wheel.deltaY);
    edited();
}

bool FreeEqGraph::keyPressed (const juce::KeyPress& key)
{
    if (! interaction.key (key))
        return false;
    edited();
    return true;
}
} // namespace qm
