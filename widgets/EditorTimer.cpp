#include "widgets/Editor.h"

#include "widgets/Fonts.h"
#include "widgets/Look.h"
#include "widgets/Palette.h"
#include "widgets/SwitchAttachment.h"

#include <algorithm>
#include <cmath>

namespace qm
{
namespace
{
constexpr float meterFall = 0.8f; // per tick, toward the current value
// Closer than this share of full scale, the falling meter settles on the value: a ten-thousandth
// of its height, which no pixel shows, where it would otherwise creep for seconds.
constexpr float meterSettles = 1.0e-4f;
// As wide as "+18.0 dB" in the read-out's font, with a little room.
constexpr int readoutWidth = 50;
} // namespace

// Repaints only what changed: the header when the latency does, a read-out when its text does,
// the meter when it moves.
void Editor::timerCallback()
{
    const bool latencyChanged = processor.getLatencySamples() != lastLatency;
    if (latencyChanged && getWidth() > 0 && getHeight() > 0)
        repaint (0, 0, getWidth(), std::min (getHeight(), Layout::headerHeight));
    const bool statusChanged = updateStatuses();
    const bool readoutChanged = updateReadouts();
    const bool meterMoved = smoothMeter();
    if (meterMoved)
        repaint (meterRect.getX() - 30, meterRect.getY() - 22,
                 std::max (0, meterRect.getWidth() + 60), std::max (0, meterRect.getHeight() + 44));
    paced (latencyChanged || statusChanged || readoutChanged || meterMoved);
}

// Rises at once, falls smoothly; true when the meter moved.
bool Editor::smoothMeter()
{
    const float v = std::max (meterValue != nullptr ? meterValue() : 0.0f, 0.0f);
    float next = meterShown < v ? v : meterFall * meterShown + (1.0f - meterFall) * v;
    if (std::abs (next - v) < meterSettles * meterMax)
        next = v;
    const bool moved = next != meterShown;
    meterShown = next;
    return moved;
}

bool Editor::updateStatuses()
{
    bool changed = false;
    for (const auto& status : statuses)
        for (const auto& control : controls)
        {
            if (control->id != status.id || control->button == nullptr)
                continue;
            const auto text = status.text();
            if (text.isNotEmpty() && text != control->button->getButtonText())
            {
                control->button->setButtonText (text);
                control->button->repaint();
                changed = true;
            }
        }
    return changed;
}

// Repaints a read-out when its toggle lights or goes out, or when its tenth of a dB changes.
bool Editor::updateReadouts()
{
    bool changed = false;
    for (auto& readout : miniReadouts)
    {
        const auto mini = std::find_if (miniToggles.begin(), miniToggles.end(), [&readout] (const MiniRef& m) { return m.id == readout.id; });
        const bool lit = mini != miniToggles.end() && mini->button->isVisible() && mini->button->getToggleState();
        const float shown = lit ? std::round (readout.decibels() * 10.0f) / 10.0f : 0.0f;
        if (lit == readout.lit && shown == readout.shownDb)
            continue;
        readout.lit = lit;
        readout.shownDb = shown;
        repaint (readout.bounds);
        changed = true;
    }
    return changed;
}

void Editor::addMiniReadout (const juce::String& paramId, std::function<float()> decibels)
{
    miniReadouts.push_back ({ paramId, std::move (decibels) });
    placeRings();
}

juce::String Editor::readoutText (float decibels)
{
    const float tenths = std::round (decibels * 10.0f) / 10.0f;
    // 0 + tenths, so that a tenth that rounds to zero reads "0.0", not "-0.0".
    return (tenths > 0.0f ? "+" : "") + juce::String (0.0f + tenths, 1) + " dB";
}

void Editor::addMiniToggle (const juce::String& controlId, const juce::String& paramId, const juce::String& text)
{
    auto* p = params.getParameter (paramId);
    auto* control = findControl (controlId);
    if (p == nullptr || control == nullptr)
        return;

    auto button = std::make_unique<juce::TextButton> (text);
    colourButton (*button, kDynOrange, 0x99);
    auto& b = *button;
    auto attachment = attachSwitch (b, *p, [&b] (float v) { b.setToggleState (v > 0.5f, juce::dontSendNotification); });
    addAndMakeVisible (b);
    miniToggles.push_back ({ std::move (button), std::move (attachment), control, paramId });
    control->label.addComponentListener (this);
    placeRings();
}

void Editor::componentMovedOrResized (juce::Component&, bool, bool) { placeRings(); }

void Editor::componentVisibilityChanged (juce::Component&) { placeRings(); }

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
        const int x = second ? std::min (c - t / 2 - w - 4, l.getX() - 4)
                             : std::max (c + t / 2 + 4, l.getRight() - w + 4);
        mini.button->setBounds (x, l.getY() + 2, w, 14);
        mini.button->setVisible (label.isVisible());
        for (auto& readout : miniReadouts)
            if (readout.id == mini.id)
                readout.bounds = { mini.button->getRight() + 5, l.getY() + 1, readoutWidth, 16 };
    }
}
} // namespace qm
