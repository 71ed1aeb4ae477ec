/*
 * Positions the panel's widgets whenever the editor is resized. resized works out the areas of the
 * knobs, the meter and the master bypass, then has layoutControl place the widgets of every
 * control inside its cell. placeRings comes last, because mini toggles and their read-outs take
 * their places from the captions set just before.
 */
#include "widgets/Editor.h"

#include <algorithm>

namespace qm
{
namespace
{
constexpr int labelHeight = 18;
constexpr int linkToggleHeight = 20;
constexpr int buttonHeight = 28;
constexpr int comboHeight = 26;
} // namespace

void Editor::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    const int gridWidth = columns * Layout::cellWidth;
    knobArea = { Layout::logoWidth, Layout::headerHeight, gridWidth, h - Layout::chromeHeight };
    const int left = std::min (w, Layout::logoWidth);
    const int top = std::min (h, Layout::headerHeight);

    const int m = std::min (w - left, Layout::meterWidth);
    meterRect = { w - m + 24, top + 18, std::max (0, m - 48), std::max (0, h - top - 44) };

    if (masterBypass != nullptr)
        masterBypass->setBounds (gridWidth + 84, 11, 98, 24);

    for (const auto& control : controls)
        layoutControl (*control, left + control->cellX, top + control->cellY);
    placeRings();
}

// Caption on top; below it the knob (with its link toggle underneath), or a button or a combo box
// centred in the rest of the cell with the caption moved just above it.
void Editor::layoutControl (Control& control, int left, int top)
{
    constexpr int cellW = Layout::cellWidth;
    const int captionH = std::min (control.cellHeight, labelHeight);
    const int m = top + captionH;
    const int h = control.cellHeight - captionH;
    control.label.setBounds (left, top, cellW, captionH);

    if (control.hasLinkToggle)
    {
        // In a cell 118 high the caption takes 18 and the toggle 20, leaving 80 for the knob. With
        // less than 20 left the knob gets no height, and the toggle keeps its full height, centred
        // on what remains.
        const int s = std::min (h, linkToggleHeight);
        const int knobH = h - s;
        control.button->setBounds (left + 14, m + knobH - (linkToggleHeight - s) / 2, 76, linkToggleHeight);
        control.slider->setBounds (left, m, cellW, knobH);
        return;
    }

    if (control.slider != nullptr)
        control.slider->setBounds (left, m, cellW, h);

    if (control.button != nullptr)
    {
        const int y = m + (h - buttonHeight) / 2;
        if (control.inGroup)
            control.button->setBounds (left + 10, y, 84, buttonHeight);
        else
            control.button->setBounds (left + 6, y, 92, buttonHeight);
        // With 100 below the caption row the button starts at 36 and the caption at 14, so the
        // caption ends 4 above the button.
        if (control.slider == nullptr || control.inGroup)
            control.label.setBounds (left, m + (h - labelHeight) / 2 - 27, cellW, labelHeight);
    }

    if (control.combo != nullptr)
    {
        control.combo->setBounds (left + 6, m + (h - comboHeight) / 2, 92, comboHeight);
        control.label.setBounds (left, m + h / 2 - 36, cellW, labelHeight);
    }
}
} // namespace qm
