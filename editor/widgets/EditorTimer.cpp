/*
 * Refreshes the panel on a timer and manages the small toggles beside its captions. A tick
 * repositions the toggles, updates status captions and advances the shown meter value before
 * requesting a redraw of the meter's area. New toggles join miniToggles and go through the same
 * placement as on a tick, so they follow captions that move or hide.
 */
#include "editor/widgets/Editor.h"

#include "editor/widgets/Fonts.h"
#include "editor/widgets/Palette.h"
#include "editor/widgets/SwitchAttachment.h"

#include <algorithm>

namespace qm
{
namespace
{
constexpr float meterFall = 0.8f; // per tick, toward the current value
} // namespace

void Editor::timerCallback()
{
    // lastLatency is only compared here, so the header strip is repainted on every tick for as
    // long as the two values differ.
    if (processor.getLatencySamples() != lastLatency && getWidth() > 0 && getHeight() > 0)
        repaint (0, 0, getWidth(), std::min (getHeight(), Layout::headerHeight));
    placeRings();
    updateStatuses();
    smoothMeter();
    repaint (meterRect.getX() - 30, meterRect.getY() - 22,
             std::max (0, meterRect.getWidth() + 60), std::max (0, meterRect.getHeight() + 44));
}

// Rises at once, falls smoothly.
void Editor::smoothMeter()
{
    const float v = std::max (meterValue != nullptr ? meterValue() : 0.0f, 0.0f);
    // With 10 shown and v at 0, successive ticks give 8, 6.4 and 5.12, so the speed of the fall
    // depends on the timer's interval.
    meterShown = meterShown < v ? v : meterFall * meterShown + (1.0f - meterFall) * v;
}

void Editor::updateStatuses()
{
    for (const auto& status : statuses)
        for (const auto& control : controls)
        {
            if (control->id != status.id || control->button == nullptr)
                continue;
            const auto text = status.text();
            // An empty text leaves the caption as it is, and an unchanged one costs no repaint.
            if (text.isNotEmpty() && text != control->button->getButtonText())
            {
                control->button->setButtonText (text);
                control->button->repaint();
            }
        }
}

void Editor::addMiniToggle (const juce::String& controlId, const juce::String& paramId, const juce::String& text)
{
    auto* p = params.getParameter (paramId);
    auto* control = findControl (controlId);
    if (p == nullptr || control == nullptr)
        return;

    auto button = std::make_unique<juce::TextButton> (text);
    button->setColour (juce::TextButton::buttonOnColourId, colour (kDynOrange));
    button->setColour (juce::TextButton::textColourOnId, colour (kBg));
    button->setColour (juce::TextButton::textColourOffId, colour (kCream, 0x99));
    // The reference stays valid after the unique_ptr is moved into miniToggles, because the button
    // itself does not move.
    auto& b = *button;
    auto attachment = attachSwitch (b, *p, [&b] (float v) { b.setToggleState (v > 0.5f, juce::dontSendNotification); });
    addAndMakeVisible (b);
    miniToggles.push_back ({ std::move (button), std::move (attachment), control });
    placeRings();
}

// The first toggle of a control sits just right of its caption, a second one just left of it;
// both move outward when the caption's text would reach them.
void Editor::placeRings()
{
    for (size_t i = 0; i < miniToggles.size(); ++i)
    {
        const auto& mini = miniToggles[i];
        const auto& label = mini.control->label;
        const auto l = label.getBounds();
        const int n = mini.button->getButtonText().length();
        const int w = n < 2 ? 18 : (n < 5 ? 32 : 40);
        const int t = juce::roundToInt (textWidth (label.getFont(), label.getText()));
        const int c = l.getX() + l.getWidth() / 2;

        const bool second = std::any_of (miniToggles.begin(), miniToggles.begin() + (std::ptrdiff_t) i,
                                         [&mini] (const MiniRef& earlier) { return earlier.control == mini.control; });
        // For a caption at x 100, 80 wide with 40 of text, and toggles 32 wide, the first goes to
        // max (164, 152) = 164 and the second to min (84, 96) = 84.
        const int x = second ? std::min (c - t / 2 - w - 4, l.getX() - 4)
                             : std::max (c + t / 2 + 4, l.getRight() - w + 4);
        mini.button->setBounds (x, l.getY() + 2, w, 14);
        mini.button->setVisible (label.isVisible());
    }
}
} // namespace qm
